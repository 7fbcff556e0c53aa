#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "appearance/version_info_access.h"
#include "bookexe/program_file.h"

// The author's version information of a book program: the file version number and the version
// strings of the software settings, kept in the home folder's "qksoftinfo.ini" (a packed
// image of an INI text).
namespace qk::bookexe {

inline constexpr const char* kSoftInfoFile = "qksoftinfo.ini";
inline constexpr const char* kSoftInfoSection = "softinfo";
inline constexpr const char* kFileVersionKey = "FILEVERSIONINFO";
inline constexpr const char* kDefaultFileVersion = "1.0.0.0";

// The file version number a.b.c.d, each part one byte (modulo 256; a part that is not a number
// and a missing part give 0).
std::array<std::uint8_t, 4> packVersionNumber(std::string_view text);
// "a.b.c.d" of a packed version number.
std::string versionNumberText(const std::array<std::uint8_t, 4>& number);

// The strings of "qksoftinfo.ini" in the order the about box shows them, the file version as
// its packed number text first. A missing or unreadable file gives the default file version
// and no strings.
VersionStrings readSoftInfo(const std::filesystem::path& softInfoFile);
// Writes the strings packed (the software settings' side, and the tests').
Status writeSoftInfo(const std::filesystem::path& softInfoFile, const VersionStrings& strings);

// The version information as the book settings edit it: loaded once, each write rewrites the
// whole file packed.
class SoftInfoFile : public appearance::VersionInfoAccess {
public:
    explicit SoftInfoFile(std::filesystem::path file);
    const std::filesystem::path& path() const { return file_; }
    std::string value(std::string_view key) const override;
    Status write(const Values& values) override;
    // Reads the file again (after it was replaced by an imported one).
    void reload();

private:
    std::filesystem::path file_;
    VersionStrings strings_;
};

// A version information file to import: a packed "softinfo" section that can be read.
bool isSoftInfoFile(const std::filesystem::path& file);

} // namespace qk::bookexe
