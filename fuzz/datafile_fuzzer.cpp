// libFuzzer target for the entry data file: opening and extracting arbitrary bytes must fail
// cleanly and never write outside the target folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "store/entry_open.h"

namespace {

namespace fs = std::filesystem;

const qk::pack::Keys kKeys{17, 201};
// The fuzzed header gets this id so that the payload is reached.
const std::string kEntryId = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";

fs::path scratchFolder() {
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("qk-datafile-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d / "out");
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Keep the id field of the header pointing at this file unless the input is too short.
    if (bytes.size() >= 13 + 96 + 1 + kEntryId.size()) {
        bytes[13 + 96] = static_cast<char>(kEntryId.size());
        bytes.replace(13 + 97, kEntryId.size(), kEntryId);
    }
    const fs::path work = scratchFolder() / "work";
    const fs::path dataFile = work / kEntryId;
    fs::create_directories(work);
    {
        std::ofstream f(dataFile, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path target = scratchFolder() / "out" / "t" / "main.htm";
    qk::store::CurrentEntry current;
    qk::store::GetComResult r =
        qk::store::getcomfile(target, dataFile, qk::store::GetPurpose::extract, current, kKeys);
    if (!r.result.empty() && !fs::exists(r.result)) std::abort();
    // Nothing may appear outside the target's folder.
    for (const auto& e : fs::directory_iterator(scratchFolder() / "out"))
        if (e.path().filename() != "t") std::abort();
    for (const auto& e : fs::directory_iterator(scratchFolder()))
        if (e.path().filename() != "out" && e.path().filename() != "work") std::abort();
    std::error_code ec;
    fs::remove_all(scratchFolder() / "out" / "t", ec);
    fs::remove(dataFile, ec);
    return 0;
}
