/*
 * Builds a BookSettings from a book's ini and record files: in author mode from the book folder
 * layout, in reader mode from an unpacked package folder. Both paths share readTexts and
 * readPictures, which differ only in the files passed in. Each picture name goes through
 * bookPicture, so a picture is kept only when it is an existing file inside the picture folder.
 */
#include "shell/book_settings.h"

#include <charconv>

#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"

namespace fs = std::filesystem;

namespace qk {
namespace {

// Takes the whole trimmed text as a decimal int. Empty text, trailing characters, out-of-range
// values and a leading "+" (which from_chars does not accept) all give 0, so " 12 " gives 12 and
// "12px" gives 0.
int intOrZero(const std::string& text) {
    std::string t = gbk::trim(text);
    int v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return (ec != std::errc() || p != t.data() + t.size()) ? 0 : v;
}

void readTexts(BookSettings& s, const fs::path& txtIni, const fs::path& aboutIni) {
    const IniFile txt = IniFile::load(txtIni);
    s.caption = txt.value("txt", "bttxt");
    s.notice = txt.value("txt", "tstxt");
    const IniFile about = IniFile::load(aboutIni);
    s.aboutBookName = about.value("wsabout", "bookname");
    s.contact = about.value("wsabout", "telqq");
    s.aboutAuthor = about.value("wsabout", "markname");
    s.aboutWeb = about.value("wsabout", "web");
    s.aboutCopyright = about.value("wsabout", "copyright");
}

void readPictures(BookSettings& s, const fs::path& setIni, const fs::path& picFolder) {
    const IniFile ini = IniFile::load(setIni);
    BookPictures& p = s.pictures;
    p.toolbarBackground = bookPicture(picFolder, ini.value("pic", "tbbkpic"));
    p.windowBackground = bookPicture(picFolder, ini.value("pic", "softbkpic"));
    p.button = bookPicture(picFolder, ini.value("pic", "btimg"));
    // Kept as the raw stored text, not resolved as a picture path.
    p.buttonWebAlternative = ini.value("pic", "btimgweb");
    p.buttonPlacement = intOrZero(ini.value("pic", "btimgpo"));
    p.pageBackground = bookPicture(picFolder, ini.value("pic", "webbkpic"));
    p.catalogBackground = bookPicture(picFolder, ini.value("pic", "treepic"));
}

} // namespace

std::optional<fs::path> bookPicture(const fs::path& picFolder, std::string_view storedGbk) {
    std::string name = gbk::trim(storedGbk);
    // The name part: after the last separator, found on character boundaries.
    std::size_t cut = 0;
    // Stepping by gbk::charLength keeps a GBK trail byte equal to '\\' from being taken as a
    // separator; "C:\pics\bk.jpg" leaves "bk.jpg".
    for (std::size_t i = 0; i < name.size(); i += gbk::charLength(name, i))
        if (name[i] == '\\' || name[i] == '/') cut = i + 1;
    name.erase(0, cut);
    // A blank value, or one ending in a separator, names no file.
    if (name.empty()) return std::nullopt;
    std::optional<fs::path> p = safepath::resolveInside(picFolder, name);
    std::error_code ec;
    // The error_code form of is_regular_file reports a failure as false instead of throwing.
    if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
    return p;
}

BookSettings loadAuthorBookSettings(const fs::path& bookFolder,
                                    const StartSettings& startDefaults) {
    BookSettings s;
    // Only author mode reads start settings; reader mode leaves start empty.
    s.start = readfilestart1(startSettingsFile(bookFolder), startDefaults);
    s.display = readsoftinis(displaySettingsFile(bookFolder));
    readTexts(s, settingsfiles::txtinifile(bookFolder), settingsfiles::inipzs(bookFolder));
    readPictures(s, settingsfiles::setinifile(bookFolder), settingsfiles::picFolder(bookFolder));
    return s;
}

BookSettings loadReaderBookSettings(const fs::path& packageFolder,
                                    const fs::path& displayRecordFile) {
    BookSettings s;
    s.display = readsoftinis(displayRecordFile);
    readTexts(s, packageFolder / "txtinifile.ini", settingsfiles::readerInipzs(packageFolder));
    readPictures(s, packageFolder / "setinifile.ini", packageFolder / "pic");
    return s;
}

} // namespace qk
