#pragma once

#include <filesystem>
#include <string>

// Names of the per-book settings files inside a book folder (settings folder + book id, or in
// reader mode the book's subfolder of the temp work folder), and the shell's own keys in them.
namespace qk::settingsfiles {

std::filesystem::path wssetini(const std::filesystem::path& bookFolder);    // "wssetini"
std::filesystem::path saveinifile(const std::filesystem::path& bookFolder); // "saveinifile.ini"
std::filesystem::path exeIcon(const std::filesystem::path& bookFolder);     // "exesofticon.ico"
std::filesystem::path setinifile(const std::filesystem::path& bookFolder);  // "db/setinifile.ini"
std::filesystem::path txtinifile(const std::filesystem::path& bookFolder);  // "db/txtinifile.ini"
std::filesystem::path inipzs(const std::filesystem::path& bookFolder);      // "db/upset/inipzs"
std::filesystem::path picFolder(const std::filesystem::path& bookFolder);   // "db/pic"
// In reader mode the about file sits at "upset/inipzs" of the downloaded settings.
std::filesystem::path readerInipzs(const std::filesystem::path& bookFolder);

// "wssetini" [file] filebh: catalog number of the catalog file, "0" = none.
std::string catalogNumber(const std::filesystem::path& bookFolder);
// "wssetini" [wsfile] startbh: start number, "0" by default.
std::string startNumber(const std::filesystem::path& bookFolder);
// "wssetini" [updata] upposition: index of the next entry to upload, 0 by default.
long uploadPosition(const std::filesystem::path& bookFolder);
bool setUploadPosition(const std::filesystem::path& bookFolder, long position);

// "db/txtinifile.ini" [txt] bttxt / tstxt: window caption and notice line (GBK, may be empty).
std::string captionText(const std::filesystem::path& txtIniFile);
std::string noticeText(const std::filesystem::path& txtIniFile);

} // namespace qk::settingsfiles
