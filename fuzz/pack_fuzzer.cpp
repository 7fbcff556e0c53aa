// libFuzzer target for the packed image and the multi-block stream: unpacking arbitrary bytes
// (in memory and from a file) must fail cleanly, and packing must round-trip.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "packing/pack.h"

namespace {

const qk::pack::Keys kKeys{17, 201};

std::filesystem::path scratchFolder() {
    static const std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("qk-pack-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Bit 0x10 picks the local or the keyed scheme and the low two bits pick one of four cases;
    // bits 0x20 and 0x40 vary cases 2 and 3. For example, 0x13 round-trips with the local scheme.
    const std::uint8_t selector = data[0];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const qk::pack::Scheme scheme =
        (selector & 0x10) ? qk::pack::Scheme::local() : qk::pack::Scheme::keyed(kKeys);
    std::string out;
    switch (selector & 0x03) {
    case 0:
        (void)qk::pack::unpackImage(bytes, scheme, out);
        break;
    case 1:
        (void)qk::pack::unpackStream(bytes, scheme, out);
        break;
    case 2: {
        // The file path of the unpacker, with its destination handling.
        auto src = scratchFolder() / "src.pk";
        auto dst = scratchFolder() / "dst.out";
        {
            std::ofstream f(src, std::ios::binary | std::ios::trunc);
            f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::string err;
        // A negative result must always come with an error text.
        std::int64_t r = qk::pack::unpackFile(src, dst, (selector & 0x20) ? 0 : 1, bytes.size(), 0,
                                              scheme, {}, (selector & 0x40) != 0, &err);
        if (r < 0 && err.empty()) std::abort();
        std::error_code ec;
        std::filesystem::remove(dst, ec);
        // After dst is removed, no file named dst.out~1 may be left behind.
        if (std::filesystem::exists(scratchFolder() / "dst.out~1")) std::abort();
        break;
    }
    case 3: {
        // Both levels must give back exactly the input, including the empty input that a one-byte
        // buffer leaves.
        int level = (selector & 0x40) ? qk::pack::kStoredLevel : qk::pack::kDefaultLevel;
        std::string image = qk::pack::packImage(bytes, scheme, level);
        if (!qk::pack::unpackImage(image, scheme, out) || out != bytes) std::abort();
        std::string stream = qk::pack::packStream(bytes, scheme, level);
        if (!qk::pack::unpackStream(stream, scheme, out) || out != bytes) std::abort();
        break;
    }
    }
    return 0;
}
