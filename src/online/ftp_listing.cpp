/*
 * Turns the text of an FTP LIST reply into entries. Each line is cut at "\n" and stripped of
 * trailing CR/LF. It is then read as a Unix "ls -l" line (first byte 'd', '-' or 'l'; eight
 * fields, then the name) or as a DOS line (leading digit; date, time, "<DIR>" or size, then the
 * name). Lines of neither shape, and "." and "..", are dropped.
 */
#include "online/ftp_listing.h"

#include <cctype>
#include <charconv>
#include <string>

namespace qk::online {

namespace {

// Splits off `count` whitespace-separated fields; `rest` is what follows the last one after
// exactly one run of spaces.
bool splitFields(std::string_view line, int count, std::vector<std::string_view>& fields,
                 std::string_view& rest) {
    fields.clear();
    std::size_t pos = 0;
    // Each field is a run of non-blank bytes after skipping spaces and tabs; a line that ends
    // before `count` fields are found fails.
    for (int i = 0; i < count; ++i) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        if (start == pos) return false;
        fields.push_back(line.substr(start, pos - start));
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    // `rest` keeps inner spaces, so a name like "my file.txt" stays whole; an empty `rest` (no
    // name) fails the line.
    rest = line.substr(pos);
    return !rest.empty();
}

bool toSize(std::string_view s, std::int64_t& out) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

} // namespace

std::vector<FtpListEntry> parseFtpListing(std::string_view text) {
    std::vector<FtpListEntry> out;
    std::vector<std::string_view> f;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // The next start is set before any `continue` below, so skipped lines still advance the
        // loop; the last line needs no trailing newline.
        start = end == std::string_view::npos ? text.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.empty()) continue;

        FtpListEntry e;
        std::string_view rest;
        char kind = line.front();
        if ((kind == 'd' || kind == '-' || kind == 'l') && splitFields(line, 8, f, rest)) {
            e.isDir = kind == 'd';
            // f[4] is the fifth field, the size column in "perms links owner group size month day
            // time name".
            toSize(f[4], e.size);
            if (kind == 'l') {
                // For a symbolic link, "name -> target" keeps only the link's own name.
                std::size_t arrow = rest.find(" -> ");
                if (arrow != std::string_view::npos) rest = rest.substr(0, arrow);
            }
            e.name = std::string(rest);
        } else if (std::isdigit(static_cast<unsigned char>(kind)) &&
                   splitFields(line, 3, f, rest)) {
            // In the DOS form the third field is either "<DIR>" or the byte size; only files take
            // a size.
            e.isDir = f[2] == "<DIR>";
            if (!e.isDir) toSize(f[2], e.size);
            e.name = std::string(rest);
        } else {
            continue;
        }
        if (e.name == "." || e.name == "..") continue;
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace qk::online
