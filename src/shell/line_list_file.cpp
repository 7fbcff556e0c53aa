/*
 * Reads and writes files as lists of text lines. putsoftinidata runs one list operation per call:
 * it reads the whole file, changes the list in memory and rewrites it with writeFileAtomic. Lines
 * split as in the INI parser, where CR LF, a lone CR and a lone LF each end a line.
 */
#include "shell/line_list_file.h"

#include "shell/file_util.h"
#include "shell/gbk.h"

namespace fs = std::filesystem;

namespace qk {

std::vector<std::string> readLineList(const fs::path& file) {
    std::vector<std::string> lines;
    std::string text;
    // A missing or unreadable file gives an empty list.
    if (!fileutil::readFile(file, text)) return lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        pos = end + 1;
    }
    return lines;
}

bool writeLineList(const fs::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text += "\r\n";
    }
    return fileutil::writeFileAtomic(file, text).ok();
}

LineListResult putsoftinidata(const fs::path& file, std::string_view text, LineListOp operation,
                              long line) {
    LineListResult r;
    try {
        std::vector<std::string> lines = readLineList(file);
        const auto count = static_cast<long>(lines.size());
        switch (operation) {
        case LineListOp::Append:
            lines.emplace_back(text);
            // The old count is the 0-based index of the new last line.
            r.index = count;
            r.ok = writeLineList(file, lines);
            return r;
        case LineListOp::Put:
        case LineListOp::Put2:
            if (line < 0) {
                r.ok = false;
                return r;
            }
            while (static_cast<long>(lines.size()) <= line)
                lines.emplace_back();
            lines[static_cast<std::size_t>(line)] = std::string(text);
            r.index = line;
            r.ok = writeLineList(file, lines);
            return r;
        case LineListOp::Get:
            // Never writes; out of range leaves found false and ok true.
            if (line >= 0 && line < count) {
                r.found = true;
                r.index = line;
                r.text = lines[static_cast<std::size_t>(line)];
            }
            return r;
        case LineListOp::Delete:
            break;
        }
        // From here on the operation is Delete.
        if (line >= 0) {
            if (line < count) {
                r.found = true;
                r.index = line;
                r.text = lines[static_cast<std::size_t>(line)];
                lines.erase(lines.begin() + line);
                r.ok = writeLineList(file, lines);
            }
            return r;
        }
        // Negative line: match lines holding the text, ASCII case ignored.
        std::vector<std::string> kept;
        for (long i = 0; i < count; ++i) {
            const std::string& l = lines[static_cast<std::size_t>(i)];
            // An empty text matches nothing, so it deletes no line.
            bool hit = !text.empty() && gbk::findNoCase(l, text) != std::string::npos;
            // Only the first hit is reported, but every hit is left out of kept.
            if (hit && !r.found) {
                r.found = true;
                r.index = i;
                r.text = l;
                if (line == kFindOnly) return r;
            }
            if (!hit) kept.push_back(l);
        }
        // The file is rewritten only when some line matched.
        if (line != kFindOnly && r.found) r.ok = writeLineList(file, kept);
        return r;
    } catch (...) {
        r.ok = false;
        return r;
    }
}

} // namespace qk
