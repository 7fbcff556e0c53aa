/*
 * Reads and writes the packed program-information file: an ini text with one section, packed with
 * the program package keys. readSoftInfo unpacks the file into ordered key/value pairs, with the
 * file version always first and normalized to four numbers. writeSoftInfo builds a fresh ini from
 * such pairs plus a fixed softversion entry and packs it. SoftInfoFile caches the pairs; its write
 * merges new values, writes the file and reloads it, so the cache shows what the file now holds.
 */
#include "bookexe/version_info.h"

#include <algorithm>
#include <charconv>

#include "packing/image.h"
#include "packing/pack_keys.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"

namespace qk::bookexe {

namespace {

constexpr const char* kStringKeys[] = {
    "FileDescription", "LegalCopyright", "ProductVersion",  "ProductName",      "CompanyName",
    "InternalName",    "Comments",       "LegalTrademarks", "OriginalFilename",
};

} // namespace

// Each dot-separated part must be a whole decimal, or it becomes 0, and each value wraps modulo
// 256. For example, "1.2.300.x.9" gives 1, 2, 44, 0: the fifth part is ignored, and missing parts
// stay 0.
std::array<std::uint8_t, 4> packVersionNumber(std::string_view text) {
    std::array<std::uint8_t, 4> out{};
    for (std::size_t i = 0; i < out.size() && !text.empty(); ++i) {
        const std::size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        unsigned long long value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc{} || end != part.data() + part.size()) value = 0;
        out[i] = static_cast<std::uint8_t>(value % 256);
    }
    return out;
}

std::string versionNumberText(const std::array<std::uint8_t, 4>& n) {
    return std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." +
           std::to_string(n[3]);
}

VersionStrings readSoftInfo(const std::filesystem::path& file) {
    std::string packed, text;
    IniFile ini;
    // A file that cannot be read or unpacked leaves ini empty, so the result holds only the
    // default file version.
    if (fileutil::readFile(file, packed) &&
        pack::unpackImage(packed, pack::Scheme(pack::kProgramPackageKeys), text))
        ini = IniFile::parse(text);
    VersionStrings out;
    out.emplace_back(kFileVersionKey,
                     versionNumberText(packVersionNumber(
                         ini.value(kSoftInfoSection, kFileVersionKey, kDefaultFileVersion))));
    // Only the listed keys with non-empty values are kept, in list order; any other key in the
    // file is dropped.
    for (const char* key : kStringKeys)
        if (std::string v = ini.value(kSoftInfoSection, key); !v.empty()) out.emplace_back(key, v);
    return out;
}

// The ini is built from scratch, so a key of the old file that is not in strings is lost, apart
// from the fixed softversion.
Status writeSoftInfo(const std::filesystem::path& file, const VersionStrings& strings) {
    IniFile ini;
    ini.setValue(kSoftInfoSection, "softversion", "2.4.3");
    for (const auto& [k, v] : strings)
        ini.setValue(kSoftInfoSection, k, v);
    return fileutil::writeFileAtomic(
        file, pack::packImage(ini.text(), pack::Scheme(pack::kProgramPackageKeys)));
}

SoftInfoFile::SoftInfoFile(std::filesystem::path file) : file_(std::move(file)) {
    reload();
}

void SoftInfoFile::reload() {
    strings_ = readSoftInfo(file_);
}

std::string SoftInfoFile::value(std::string_view key) const {
    for (const auto& [k, v] : strings_)
        if (k == key) return v;
    return {};
}

// Existing keys are changed in place and new ones are appended. The cache changes only after a
// successful write, and the reload drops any key that readSoftInfo does not list.
Status SoftInfoFile::write(const Values& values) {
    VersionStrings next = strings_;
    for (const auto& [key, v] : values) {
        auto at =
            std::find_if(next.begin(), next.end(), [&](const auto& kv) { return kv.first == key; });
        if (at != next.end())
            at->second = v;
        else
            next.emplace_back(key, v);
    }
    if (Status st = writeSoftInfo(file_, next); !st) return st;
    strings_ = readSoftInfo(file_);
    return {};
}

// True only when the file reads, unpacks with the program package keys and has the section,
// whereas readSoftInfo falls back to defaults.
bool isSoftInfoFile(const std::filesystem::path& file) {
    std::string packed, text;
    return fileutil::readFile(file, packed) &&
           pack::unpackImage(packed, pack::Scheme(pack::kProgramPackageKeys), text) &&
           IniFile::parse(text).hasSection(kSoftInfoSection);
}

} // namespace qk::bookexe
