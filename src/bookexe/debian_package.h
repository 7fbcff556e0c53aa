#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"

// A Debian package of a book program (`dpkg-deb`): the program under /opt, a command in
// /usr/bin, its launcher and icon, depending on the runtime packages the program links.
namespace qk::bookexe {

struct DebianPackageInput {
    std::filesystem::path program; // a book program
    std::string bookNameGbk;
    std::string versionGbk;  // the book's version text
    std::string icon;        // one-image icon file; empty: none
    std::string packageName; // empty: made from the program's file name
};

// "qkbook-" + the lower-cased letters and digits of `seed` (other runs become "-").
std::string debianPackageName(std::string_view seed);
// A Debian version from a version text: its digits and dots, else "1.0".
std::string debianVersion(std::string_view versionGbk);
// The packages that hold the shared libraries `program` loads (through ldd and dpkg -S).
std::vector<std::string> runtimePackages(const std::filesystem::path& program);

Status buildDebianPackage(const DebianPackageInput& input, const std::filesystem::path& outDeb,
                          const std::filesystem::path& scratchFolder);

} // namespace qk::bookexe
