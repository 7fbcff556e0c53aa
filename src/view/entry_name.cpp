/*
 * Builds entry names from GBK text: a cleaned-up single line, the first sentence of a pasted text,
 * or a file's stem or first text line. Every result passes through zlmldata, so none holds a line
 * break or ends in half a double-byte character.
 */
#include "view/entry_name.h"

#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/gbk_literal.h"
#include "view/page/page_text.h"

namespace qk::view {

namespace {

// ASCII bytes that end a name in getmlstr; they are also tested as the second byte of a
// double-byte unit, which then ends the name too.
bool isStopByte(char c) {
    return c == '\r' || c == '\n' || c == ';' || c == '?' || c == '!';
}

// Walks the string one character at a time with gbk::charLength. A byte is dropped only when the
// last step starts on the final byte and that byte is a lead byte, so "ab" followed by a lone 0xB0
// becomes "ab".
std::string dropDanglingLead(std::string s) {
    std::size_t i = 0, last = 0;
    while (i < s.size()) {
        last = i;
        i += gbk::charLength(s, i);
    }
    if (!s.empty() && last == s.size() - 1 && gbk::isLeadByte(static_cast<unsigned char>(s[last])))
        s.pop_back();
    return s;
}

} // namespace

std::string zlmldata(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') s += c;
    return dropDanglingLead(gbk::trim(s));
}

std::string getmlstr(std::string_view text) {
    static const std::string stops[] = {G("。"), G("；"), G("！"), G("？")};
    std::string s(text);
    // Text after the first run of four spaces is dropped, keeping one of those spaces, which the
    // trim then removes.
    std::size_t four = s.find("    ");
    if (four != std::string::npos) s.resize(four + 1);
    s = gbk::cut(gbk::trim(s), 250);

    std::string name;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // Bytes above 128 are read as two-byte units, and each unit is compared whole with the
        // full-width stops, so "第一章；开始" gives "第一章".
        if (c > 128) {
            if (i + 1 >= s.size()) break; // trailing half
            if (isStopByte(s[i + 1])) break;
            std::string_view unit(s.data() + i, 2);
            bool stop = false;
            for (const auto& st : stops)
                if (unit == st) stop = true;
            if (stop) break;
            name.append(unit);
            i += 2;
        } else {
            if (isStopByte(s[i])) break;
            name += s[i];
            ++i;
        }
    }
    // Reached when the very first character is already a stop.
    if (name.empty()) name = G("未命名");
    return zlmldata(gbk::trim(name));
}

std::string getmlstr1(std::string_view gbkPath, bool firstLineOfTxt) {
    std::size_t slash = gbkPath.find_last_of("\\/");
    std::string_view file = slash == std::string_view::npos ? gbkPath : gbkPath.substr(slash + 1);
    std::size_t dot = file.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
    // The extension keeps its dot and is lower-cased, so "A.TXT" matches ".txt"; a name without a
    // dot has no extension, and the whole file name is the stem.
    std::string ext = dot == std::string_view::npos ? "" : gbk::lower(file.substr(dot));
    if (firstLineOfTxt && ext == ".txt") {
        std::string p(gbkPath);
        for (char& c : p)
            if (c == '\\') c = '/';
        // Backslashes become slashes before the conversion. When the file cannot be read or holds
        // only blank lines, the stem is used instead.
        if (auto text = readText(safepath::fromGbk(p))) {
            std::size_t pos = 0;
            while (pos < text->size()) {
                std::size_t end = text->find_first_of("\r\n", pos);
                if (end == std::string::npos) end = text->size();
                std::string line = gbk::trim(std::string_view(*text).substr(pos, end - pos));
                if (!line.empty()) return zlmldata(line);
                // Stepping one byte past a CR leaves an empty line before the LF of a CRLF pair,
                // and the emptiness test passes over it.
                pos = end + 1;
            }
        }
    }
    return zlmldata(gbk::trim(stem));
}

} // namespace qk::view
