/*
 * Cleans entry names byte by byte while stepping over whole GBK characters. It falls back to the
 * entry index when nothing usable is left. It hands out file names that do not collide within one
 * folder, compared without regard to case.
 */
#include "export/clean_name.h"

#include "shell/gbk.h"

namespace qk::exports {

namespace {

bool refused(char c) {
    switch (c) {
    case '\'':
    case '"':
    case '/':
    case '\\':
    case '*':
    case ':':
    case '?':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string cltreetxt(std::string_view name) {
    std::string joined;
    joined.reserve(name.size());
    for (char c : name)
        if (c != '\r' && c != '\n') joined += c;
    std::string s = gbk::trim(joined);
    // A lead byte whose trail byte was cut off is no character.
    std::size_t i = 0;
    std::string out;
    out.reserve(s.size());
    while (i < s.size()) {
        const std::size_t n = gbk::charLength(s, i);
        const auto c = static_cast<unsigned char>(s[i]);
        // A one-byte step on a lead byte ends the scan, and nothing after it is kept.
        if (n == 1 && gbk::isLeadByte(c)) break;
        if (n == 2) {
            out.append(s, i, 2);
        } else if (s.compare(i, 3, "-->") == 0) {
            i += 3;
            continue;
        } else if (!refused(s[i])) {
            out += s[i];
        }
        i += n;
    }
    return out;
}

std::string cleanedNameOr(std::string_view name, std::size_t index) {
    std::string c = cltreetxt(name);
    // A name made only of dots, such as "..", becomes the index, for example "7".
    if (gbk::trim(c).empty() || c.find_first_not_of('.') == std::string::npos)
        return std::to_string(index);
    return c;
}

std::string NameClaims::claim(std::string_view scope, std::string name, std::size_t index) {
    const std::string base = name;
    // Round 0 tries the name itself, round 1 tries base_index, and later rounds add _round. For
    // example, "a" at index 5 taken twice becomes "a_5" and then "a_5_1". The scope prefix keeps
    // equal names in different folders apart.
    for (int round = 0;; ++round) {
        std::string key = std::string(scope) + '/' + gbk::lower(name);
        if (taken_.insert(std::move(key)).second) return name;
        name = base + "_" + std::to_string(index) + (round ? "_" + std::to_string(round) : "");
    }
}

} // namespace qk::exports
