#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Which outside program opens a document type, from the desktop's associations: the MIME
// type of the extension, `xdg-mime query default`, and the `.desktop` file it names. No
// registry, no guessing from program names.
namespace qk::ui {

// `getexeexists`: the `.desktop` file of the program that opens files with `extension`
// (".vsd", ...); empty when none is registered or the lookup fails.
std::filesystem::path getexeexists(std::string_view extension);

// The MIME type the desktop gives a file name's extension ("" when it knows none).
std::string mimeTypeOfExtension(std::string_view extension);

// The `.desktop` file for a desktop id ("org.example.Viewer.desktop"), searched in the XDG
// application folders, with "-" standing for a subfolder as desktop menu ids allow.
std::filesystem::path findDesktopFile(const std::string& desktopId);

// LibreOffice's program, when installed (documents hosted in place are converted with it).
std::filesystem::path officeProgram();

} // namespace qk::ui
