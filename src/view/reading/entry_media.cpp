/*
 * Maps media extensions to numeric types and back, names scratch copies by type, picks which
 * entry's media plays, and turns a stored reference into a playable path or address. The kTypes
 * table is the one mapping that mediaTypeOf and mediaExtension both scan. resolveMedia reads at
 * most one link file, then requires the named local file to exist.
 */
#include "view/reading/entry_media.h"

#include <algorithm>
#include <array>
#include <utility>

#include "catalog/properties/property_messages.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"

namespace qk::view {

namespace {
// Type numbers have gaps and 15 (the link) has no row, so its extension comes out empty.
constexpr std::array<std::pair<int, const char*>, 10> kTypes{{{1, ".mid"},
                                                              {2, ".mp3"},
                                                              {3, ".avi"},
                                                              {4, ".wmv"},
                                                              {5, ".mpg"},
                                                              {6, ".asf"},
                                                              {11, ".wav"},
                                                              {12, ".wma"},
                                                              {21, ".rm"},
                                                              {22, ".rmvb"}}};

// Only the prefix of s is lowered, so p must already be lower case.
bool startsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && gbk::lower(s.substr(0, p.size())) == p;
}
} // namespace

int mediaTypeOf(const std::filesystem::path& file) {
    std::string ext = gbk::lower(file.extension().string());
    // ".mpeg" shares type 5 with ".mpg"; writing that type back uses ".mpg".
    if (ext == ".mpeg") ext = ".mpg";
    for (auto [type, e] : kTypes)
        if (ext == e) return type;
    return 0;
}

std::string mediaExtension(int type) {
    for (auto [t, e] : kTypes)
        if (t == type) return e;
    return {};
}

std::filesystem::path mediaScratchFile(const std::filesystem::path& bookTemp, int number,
                                       int type) {
    // Example: number 3, type 2 gives bookTemp/bgmtmp3.mp3; an unknown type leaves no extension.
    return bookTemp / ("bgmtmp" + std::to_string(number) + mediaExtension(type));
}

std::optional<std::size_t> mediaSource(std::size_t index, bool playPrevious,
                                       const std::function<bool(std::size_t)>& hasMedia) {
    if (!playPrevious) return hasMedia(index) ? std::optional<std::size_t>(index) : std::nullopt;
    // With playPrevious the entry itself is never asked: i-- > 0 starts at index − 1 and walks
    // down to 0, so index 0 gives nullopt.
    for (std::size_t i = index; i-- > 0;)
        if (hasMedia(i)) return i;
    return std::nullopt;
}

std::optional<MediaTarget> resolveMedia(const std::string& stored) {
    std::string text = gbk::trim(stored);
    if (text.empty()) return std::nullopt;
    auto isAddress = [](std::string_view t) {
        return startsWith(t, "http://") || startsWith(t, "https://") || startsWith(t, "www.");
    };
    if (isAddress(text)) return MediaTarget{gbk::toUtf8(text), true};
    std::filesystem::path file = safepath::fromGbk(text);
    // Only a file named exactly like the link file is read as a link.
    if (file.filename() == catalog::msg::kOutMusicFile) {
        // A link: its first line names the media.
        std::string body;
        if (!fileutil::readFile(file, body)) return std::nullopt;
        // The first line ends at the first CR or LF; a body without a break is taken whole.
        std::string first = gbk::trim(body.substr(0, body.find_first_of("\r\n")));
        if (first.empty()) return std::nullopt;
        if (isAddress(first)) return MediaTarget{gbk::toUtf8(first), true};
        file = safepath::fromGbk(first);
    }
    std::error_code ec;
    // Addresses skip this check; a filesystem error counts as a missing file.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return MediaTarget{file.string(), false};
}

} // namespace qk::view
