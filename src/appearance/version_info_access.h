#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/status.h"

// The author's version information of book programs ("qksoftinfo.ini" in the home folder,
// packed). Its packing belongs to a layer above this one, so the settings reach it through
// this interface; bookexe/version_info implements it.
namespace qk::appearance {

class VersionInfoAccess {
public:
    using Values = std::vector<std::pair<std::string, std::string>>; // key, GBK value

    virtual ~VersionInfoAccess() = default;
    // The stored value of a key of section "softinfo"; empty when none.
    virtual std::string value(std::string_view key) const = 0;
    // Stores the keys (others keep their values) and rewrites the file at once.
    virtual Status write(const Values& values) = 0;
};

// The file version key: the book version "21.文件版本".
inline constexpr const char* kFileVersionKey = "FILEVERSIONINFO";

} // namespace qk::appearance
