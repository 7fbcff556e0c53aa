/*
 * Keeps an INI file as a vector of lines, each holding its raw text plus a kind and, for headers
 * and key lines, a trimmed name and value, so an edit changes only its own lines and every other
 * line is written back byte for byte. parse splits the text and runs classify on each line.
 * Lookups go findSection, then body for the header's range, then findKey, all by index into
 * lines_. The free functions load a file, make one change and save it; the writing ones load
 * through loadForWrite.
 */
#include "shell/ini_file.h"

#include <optional>

#include "shell/file_util.h"
#include "shell/gbk.h"

namespace fs = std::filesystem;

namespace qk {
namespace {

// Compares byte lengths first, so names of different length are rejected before either is lowered.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && gbk::lower(a) == gbk::lower(b);
}

// Needs at least two bytes and the same quote at both ends: "abc" gives abc, while "abc' and a
// lone " stay as they are.
std::string stripQuotes(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// setValue uses this to refuse names that would split into several lines once written.
bool hasLineBreak(std::string_view s) {
    return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

// Loads a file for a rewrite: nullopt when it exists but cannot be read, so a rewrite never
// replaces settings it could not see.
std::optional<IniFile> loadForWrite(const fs::path& file) {
    std::error_code ec;
    // A missing file gives an empty IniFile to add to; an error while checking existence counts as
    // unreadable.
    if (!fs::exists(file, ec)) return ec ? std::nullopt : std::optional<IniFile>(IniFile());
    // A folder or other non-regular path is refused rather than replaced.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::string text;
    if (!fileutil::readFile(file, text)) return std::nullopt;
    return IniFile::parse(text);
}

} // namespace

// Kind 1 needs '[' first and a later ']'; anything after the ']' is ignored. Kind 2 needs a
// non-blank key before '='. Every other line, including comments and an unclosed '[abc', stays
// kind 0 and lives only in raw.
IniFile::Line IniFile::classify(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    std::string_view body = line.raw;
    // Checked on every line; raw keeps the mark, so text() writes it back unchanged.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3); // a stray UTF-8 mark
    std::string t = gbk::trim(body);
    if (t.empty()) return line;
    if (t.front() == '[') {
        // ']' (0x5D) can be the second byte of a GBK character: search on character boundaries.
        std::size_t close = gbk::find(t, "]", 1);
        if (close != std::string::npos) {
            line.kind = 1;
            line.name = gbk::trim(std::string_view(t).substr(1, close - 1));
        }
        return line;
    }
    std::size_t eq = gbk::find(t, "=");
    // eq == 0 is a line starting with '=', which has no key; a blank-only key is caught after
    // trimming.
    if (eq == std::string::npos || eq == 0) return line;
    std::string key = gbk::trim(std::string_view(t).substr(0, eq));
    if (key.empty()) return line;
    line.kind = 2;
    line.name = std::move(key);
    // Trimmed before quotes are removed, so  "a b"  gives a b with the inner blank kept.
    line.value = stripQuotes(gbk::trim(std::string_view(t).substr(eq + 1)));
    return line;
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // Set even for empty text; load returns a default IniFile when it cannot read, which is how
    // exists() tells the two apart.
    ini.exists_ = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        ini.lines_.push_back(classify(std::string(text.substr(pos, end - pos))));
        // CR LF is one line end, and a lone CR or LF also ends a line: "a\r\nb\rc\n" gives a, b,
        // c. A final line break adds no empty last line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        pos = end + 1;
    }
    return ini;
}

IniFile IniFile::load(const fs::path& file) {
    std::string text;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !fileutil::readFile(file, text)) return IniFile();
    return parse(text);
}

long IniFile::findSection(std::string_view section) const {
    std::string want = gbk::trim(section);
    // Returns the earliest header, so a later section with the same name is never read or edited
    // through these methods.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == 1 && sameName(lines_[i].name, want)) return static_cast<long>(i);
    return -1;
}

std::pair<std::size_t, std::size_t> IniFile::body(long header) const {
    // header must be a valid index. For header 2 with the next header at 6, the range is [3, 6),
    // which includes comment and blank lines.
    std::size_t first = static_cast<std::size_t>(header) + 1;
    std::size_t end = first;
    while (end < lines_.size() && lines_[end].kind != 1)
        ++end;
    return {first, end};
}

long IniFile::findKey(long header, std::string_view key) const {
    // -1 from findSection makes every key lookup fail, so calls can be chained.
    if (header < 0) return -1;
    std::string want = gbk::trim(key);
    auto [first, end] = body(header);
    for (std::size_t i = first; i < end; ++i)
        if (lines_[i].kind == 2 && sameName(lines_[i].name, want)) return static_cast<long>(i);
    return -1;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (l.kind != 1) continue;
        // Keeps the first spelling of each name; later duplicates are skipped.
        bool seen = false;
        for (const std::string& s : out)
            if (sameName(s, l.name)) seen = true;
        if (!seen) out.push_back(l.name);
    }
    return out;
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(section) >= 0;
}

std::vector<IniFile::Entry> IniFile::section(std::string_view section) const {
    std::vector<Entry> out;
    long header = findSection(section);
    if (header < 0) return out;
    auto [first, end] = body(header);
    for (std::size_t i = first; i < end; ++i) {
        if (lines_[i].kind != 2) continue;
        // Within the first matching section the first of equal keys wins, as in value().
        bool seen = false;
        for (const Entry& e : out)
            if (sameName(e.first, lines_[i].name)) seen = true;
        if (!seen) out.emplace_back(lines_[i].name, lines_[i].value);
    }
    return out;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    return findKey(findSection(section), key) >= 0;
}

std::string IniFile::value(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const {
    long k = findKey(findSection(section), key);
    return k < 0 ? std::string(defaultValue) : lines_[static_cast<std::size_t>(k)].value;
}

bool IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string sec = gbk::trim(section);
    std::string k = gbk::trim(key);
    // Names are trimmed before the checks, so an all-blank name counts as empty.
    if (sec.empty() || k.empty() || hasLineBreak(sec) || hasLineBreak(k)) return false;
    // A ']' would end the header early, an '=' would move part of the key into the value, and a
    // leading '[' would read back as a header.
    if (gbk::find(sec, "]") != std::string::npos || gbk::find(k, "=") != std::string::npos ||
        k.front() == '[')
        return false;
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    // Built through classify, so its name and value are exactly what parsing the saved file gives
    // back.
    Line line = classify(k + "=" + v);

    long header = findSection(sec);
    if (header < 0) {
        // A new section goes at the very end, after any trailing blank lines.
        lines_.push_back(classify("[" + sec + "]"));
        lines_.push_back(std::move(line));
        return true;
    }
    long at = findKey(header, k);
    if (at >= 0) {
        // The old line's formatting, such as blanks around '=', is replaced by key=value.
        lines_[static_cast<std::size_t>(at)] = std::move(line);
        return true;
    }
    // After the section's last non-blank line, so blank separators stay before the next one.
    auto [first, end] = body(header);
    std::size_t insert = first;
    for (std::size_t i = first; i < end; ++i)
        if (!gbk::trim(lines_[i].raw).empty()) insert = i + 1;
    lines_.insert(lines_.begin() + static_cast<long>(insert), std::move(line));
    return true;
}

bool IniFile::removeKey(std::string_view section, std::string_view key) {
    long at = findKey(findSection(section), key);
    if (at < 0) return false;
    lines_.erase(lines_.begin() + at);
    return true;
}

bool IniFile::eraseSection(std::string_view section) {
    long header = findSection(section);
    if (header < 0) return false;
    auto [first, end] = body(header);
    (void)first;
    // Removes the header and every line up to the next header, comments and blanks included.
    lines_.erase(lines_.begin() + header, lines_.begin() + static_cast<long>(end));
    return true;
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        // The last line also gets CR LF, so a file without a final line break gains one.
        out += "\r\n";
    }
    return out;
}

bool IniFile::save(const fs::path& file) const {
    return fileutil::writeFileAtomic(file, text()).ok();
}

std::string readinifile(const fs::path& file, std::string_view section, std::string_view key,
                        std::string_view defaultValue) {
    try {
        // A missing or unreadable file loads empty, so value() falls back to the default; the
        // catch gives the default for exceptions too.
        return IniFile::load(file).value(section, key, defaultValue);
    } catch (...) {
        return std::string(defaultValue);
    }
}

bool writeinifile(const fs::path& file, std::string_view section, std::string_view key,
                  std::string_view value) {
    try {
        std::optional<IniFile> ini = loadForWrite(file);
        // A rejected name returns false before anything is written.
        if (!ini || !ini->setValue(section, key, value)) return false;
        return ini->save(file);
    } catch (...) {
        return false;
    }
}

bool deleteinifile(const fs::path& file, std::string_view section, std::string_view key) {
    try {
        std::error_code ec;
        // A missing file returns false and no file is created.
        if (!fs::exists(file, ec)) return false;
        std::optional<IniFile> ini = loadForWrite(file);
        if (!ini || !ini->removeKey(section, key)) return false;
        return ini->save(file);
    } catch (...) {
        return false;
    }
}

bool eraseinisection(const fs::path& file, std::string_view section) {
    try {
        std::error_code ec;
        if (!fs::exists(file, ec)) return false;
        std::optional<IniFile> ini = loadForWrite(file);
        if (!ini || !ini->eraseSection(section)) return false;
        return ini->save(file);
    } catch (...) {
        return false;
    }
}

} // namespace qk
