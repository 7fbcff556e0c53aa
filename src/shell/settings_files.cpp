/*
 * Builds the fixed paths of a book folder's settings files and reads or writes a few of the
 * shell's keys in them through the INI helpers. The path functions only join names and never touch
 * the disk. Each reader passes its default text to readinifile, and only the upload position is
 * parsed into a number.
 */
#include "shell/settings_files.h"

#include <charconv>

#include "shell/gbk.h"
#include "shell/ini_file.h"

namespace fs = std::filesystem;

namespace qk::settingsfiles {

fs::path wssetini(const fs::path& bookFolder) {
    return bookFolder / "wssetini";
}
fs::path saveinifile(const fs::path& bookFolder) {
    return bookFolder / "saveinifile.ini";
}
fs::path exeIcon(const fs::path& bookFolder) {
    return bookFolder / "exesofticon.ico";
}
fs::path setinifile(const fs::path& bookFolder) {
    return bookFolder / "db" / "setinifile.ini";
}
fs::path txtinifile(const fs::path& bookFolder) {
    return bookFolder / "db" / "txtinifile.ini";
}
fs::path inipzs(const fs::path& bookFolder) {
    return bookFolder / "db" / "upset" / "inipzs";
}
fs::path picFolder(const fs::path& bookFolder) {
    return bookFolder / "db" / "pic";
}
fs::path readerInipzs(const fs::path& bookFolder) {
    return bookFolder / "upset" / "inipzs";
}

std::string catalogNumber(const fs::path& bookFolder) {
    return readinifile(wssetini(bookFolder), "file", "filebh", "0");
}

std::string startNumber(const fs::path& bookFolder) {
    return readinifile(wssetini(bookFolder), "wsfile", "startbh", "0");
}

long uploadPosition(const fs::path& bookFolder) {
    // The value is trimmed, then the whole text must parse as a non-negative decimal; otherwise it
    // is 0. For example, " 12 " gives 12, while "12a", "+5" and "-3" all give 0.
    std::string v = gbk::trim(readinifile(wssetini(bookFolder), "updata", "upposition", "0"));
    long n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    return (ec != std::errc() || p != v.data() + v.size() || n < 0) ? 0 : n;
}

bool setUploadPosition(const fs::path& bookFolder, long position) {
    // The number is stored as plain decimal text, the form uploadPosition parses back.
    return writeinifile(wssetini(bookFolder), "updata", "upposition", std::to_string(position));
}


// This takes the path of the txtinifile itself, not the book folder, unlike the functions above.
std::string captionText(const fs::path& txtIniFile) {
    return readinifile(txtIniFile, "txt", "bttxt", "");
}

std::string noticeText(const fs::path& txtIniFile) {
    return readinifile(txtIniFile, "txt", "tstxt", "");
}

} // namespace qk::settingsfiles
