#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Small state files kept as lists of GBK text lines ("filebak", the web-page association
// files). A missing file is an empty list; files are rewritten with CR LF line ends.
namespace qk {

std::vector<std::string> readLineList(const std::filesystem::path& file);
bool writeLineList(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Operations of `putsoftinidata`.
enum class LineListOp : int {
    Append = -1, // add the text as the last line
    Put = 1,     // put the text at `line` (0-based), extending the list with empty lines first
    Put2 = 2,    // same as Put (both codes are in use)
    Delete = 3,  // delete `line`; line < 0: delete every line containing the text (no case);
                 // line == kFindOnly: only look the first such line up, write nothing
    Get = 10,    // return `line`
};
inline constexpr long kFindOnly = -100;

struct LineListResult {
    bool ok = true;     // false when the file could not be written
    bool found = false; // Get/find: the line exists; Delete: something was deleted
    long index = -1;    // index of the line returned or first deleted
    std::string text;   // Get/find: that line's text
};

LineListResult putsoftinidata(const std::filesystem::path& file, std::string_view text,
                              LineListOp operation, long line = 0);

} // namespace qk
