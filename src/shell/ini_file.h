#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// INI files in GBK with the semantics of the Windows profile functions the stored files were
// made with: sections and keys match without ASCII case, the first match wins, blanks around
// names and values are ignored, a value in one pair of matching quotes loses them. Files are
// rewritten with CR LF line ends; lines the program does not touch (comments, odd lines) stay.
// All texts are GBK byte strings; bytes that are not valid GBK are kept as they are.
namespace qk {

class IniFile {
public:
    using Entry = std::pair<std::string, std::string>; // key, value

    IniFile() = default;
    // Parses INI text; never fails.
    static IniFile parse(std::string_view text);
    // Loads a file; a missing or unreadable file gives an empty IniFile (`exists()` false).
    static IniFile load(const std::filesystem::path& file);

    bool exists() const { return exists_; }

    // Names of the sections in file order (each name once, first spelling).
    std::vector<std::string> sections() const;
    bool hasSection(std::string_view section) const;
    // Key/value pairs of the first section with that name, in file order (first of equal keys).
    std::vector<Entry> section(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key,
                      std::string_view defaultValue = {}) const;

    // Sets a value: replaces the first matching key line, or appends the key to the first
    // matching section, or appends the section at the end. Returns false (and changes nothing)
    // for names that cannot be stored: empty, containing '=' (key), ']' (section) or line breaks.
    // Line breaks inside a value are stored as blanks, since they would start new lines.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes the first matching key of the first matching section.
    bool removeKey(std::string_view section, std::string_view key);
    // Removes the first section of that name with all its lines.
    bool eraseSection(std::string_view section);

    // The file text, CR LF line ends.
    std::string text() const;
    // Writes through a scratch file; creates the folder. False on failure.
    bool save(const std::filesystem::path& file) const;

private:
    struct Line {
        std::string raw;   // the line as read (no line end)
        int kind = 0;      // 0 other, 1 section header, 2 key line
        std::string name;  // section name or key (trimmed)
        std::string value; // key value (trimmed, quotes removed)
    };
    static Line classify(std::string raw);
    // Index of the header of the first matching section, or -1.
    long findSection(std::string_view section) const;
    // Index range [first, end) of the lines after a header up to the next header.
    std::pair<std::size_t, std::size_t> body(long header) const;
    long findKey(long header, std::string_view key) const;

    std::vector<Line> lines_;
    bool exists_ = false;
};

// The one-value-at-a-time functions the program calls everywhere.
// A missing file, section or key gives the default.
std::string readinifile(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view defaultValue = {});
// Creates the file and its folder when missing. Never throws; false when nothing was written.
bool writeinifile(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string_view value);
// Removes the key when the file exists. Never throws.
bool deleteinifile(const std::filesystem::path& file, std::string_view section,
                   std::string_view key);
// Removes a whole section when the file exists. Never throws.
bool eraseinisection(const std::filesystem::path& file, std::string_view section);

} // namespace qk
