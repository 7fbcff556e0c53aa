/*
 * Checks names taken from stored data and turns them into paths below a root folder.
 * isPlainRelative judges the text alone and walks GBK characters so that double-byte characters
 * are never split. resolveInside runs that check, converts the name to UTF-8, and then confirms
 * lexically that the joined path stays under the root. fromGbk and toGbk only convert the
 * encoding.
 */
#include "shell/safe_path.h"

#include "shell/gbk.h"

namespace qk::safepath {
namespace {

// The reason is stored only when the caller passed somewhere to put it; it always returns false so
// that each check can return it directly.
bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

} // namespace

bool isPlainRelative(std::string_view name, std::string* why) {
    if (name.empty()) return fail(why, "empty name");
    if (name.front() == '/' || name.front() == '\\') return fail(why, "absolute path");
    // Any name whose second byte is ':' is refused, e.g. "C:x".
    if (name.size() >= 2 && name[1] == ':') return fail(why, "drive letter");
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return fail(why, "control character in name");
    std::size_t start = 0;
    // Each pass takes one component up to the next separator. The `<=` lets a final empty part be
    // seen, and the break below ends the loop.
    while (start <= name.size()) {
        std::size_t end = start;
        // Walk by GBK characters so a trail byte equal to '\' (0x5C) is not taken as a separator.
        while (end < name.size() && name[end] != '/' && name[end] != '\\')
            end += gbk::charLength(name, end);
        std::string_view part = name.substr(start, end - start);
        if (part == ".." || part == ".") return fail(why, "relative component");
        // An empty part is refused only when a separator follows it: "a//b" fails, while a
        // trailing separator as in "a/" passes.
        if (part.empty() && end < name.size()) return fail(why, "empty path component");
        if (end >= name.size()) break;
        start = end + 1;
    }
    return true;
}

std::filesystem::path fromGbk(std::string_view gbkText) {
    return std::filesystem::path(gbk::toUtf8(gbkText));
}

std::string toGbk(const std::filesystem::path& p) {
    return gbk::fromUtf8(p.string());
}

std::optional<std::filesystem::path>
resolveInside(const std::filesystem::path& root, std::string_view storedGbkName, std::string* why) {
    if (!isPlainRelative(storedGbkName, why)) return std::nullopt;
    std::string utf8 = gbk::toUtf8(storedGbkName);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    // The separators were turned into '/' so the name splits into components here. Normalising is
    // purely lexical and never touches the disk or follows links.
    std::filesystem::path joined = (root / utf8).lexically_normal();
    std::filesystem::path base = root.lexically_normal();
    auto rel = joined.lexically_relative(base);
    // An empty relative path, or one whose first part is "..", means the joined path is not
    // strictly below the root.
    if (rel.empty() || *rel.begin() == "..") {
        if (why) *why = "path leaves the target folder";
        return std::nullopt;
    }
    return joined;
}

} // namespace qk::safepath
