#pragma once

#include <string_view>

namespace qk::pack {

// zlib's default level; media that are already compressed are stored with level 0.
inline constexpr int kDefaultLevel = -1;
inline constexpr int kStoredLevel = 0;

// The level for a source file: 0 when its extension, lower-cased, is one of
// ".jpg", ".gif", ".mpg", ".mpeg", ".mp3", ".rmvb", ".rm"; the default level otherwise.
int levelForName(std::string_view fileName);

} // namespace qk::pack
