/*
 * Chooses a deflate level for a source file from its name alone: the stored level for a fixed set
 * of media extensions, compared lower-cased, and the default level for every other name, including
 * names without an extension.
 */
#include "packing/pack_level.h"

#include <array>

#include "shell/gbk.h"

namespace qk::pack {

int levelForName(std::string_view fileName) {
    static constexpr std::array<std::string_view, 7> kMedia = {".jpg", ".gif",  ".mpg", ".mpeg",
                                                               ".mp3", ".rmvb", ".rm"};
    // Only the last path part is searched for a dot, so with "dir.v2/readme" the dot in the folder
    // name is ignored and the default level comes back.
    std::size_t slash = fileName.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) return kDefaultLevel;
    // Only the last extension counts: "photo.JPG" gives ".jpg" and level 0, while "a.jpg.bak"
    // gives ".bak" and the default.
    std::string ext = gbk::lower(base.substr(dot));
    for (auto m : kMedia)
        if (ext == m) return kStoredLevel;
    return kDefaultLevel;
}

} // namespace qk::pack
