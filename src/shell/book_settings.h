#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/display_settings.h"
#include "shell/start_settings.h"

// Loading a book's settings after a login or when a book is opened (`loadiniset`): the texts,
// records and picture names the main window applies. Missing files give the defaults.
namespace qk {

// Pictures named in "setinifile.ini" section "pic"; each resolved by its name part inside the
// book's picture folder and present only when that file exists.
struct BookPictures {
    std::optional<std::filesystem::path> toolbarBackground; // "tbbkpic"
    std::optional<std::filesystem::path> windowBackground;  // "softbkpic"
    std::optional<std::filesystem::path> button;            // "btimg"
    std::string buttonWebAlternative; // "btimgweb": page shown when btimg is missing
    int buttonPlacement = 0;          // "btimgpo", 0 when not a number
    std::optional<std::filesystem::path> pageBackground;    // "webbkpic"
    std::optional<std::filesystem::path> catalogBackground; // "treepic"
};

struct BookSettings {
    DisplaySettings display;
    std::optional<StartSettings> start; // author mode only
    std::string caption;                // "txt"/"bttxt" (GBK); empty: the UI uses the program name
    std::string notice;                 // "txt"/"tstxt"; the notice line shows when not empty
    std::string aboutBookName;          // "wsabout"/"bookname": the about button shows when set
    std::string contact;                // "wsabout"/"telqq": replaces the support address
    std::string aboutAuthor;            // "wsabout"/"markname"
    std::string aboutWeb;               // "wsabout"/"web"
    std::string aboutCopyright;         // "wsabout"/"copyright"
    BookPictures pictures;
};

// The picture file named by a stored value (a Windows or Unix path or a bare name): its name
// part inside `picFolder`, when that file exists and the name is plain.
std::optional<std::filesystem::path> bookPicture(const std::filesystem::path& picFolder,
                                                 std::string_view storedGbk);

// Author mode: everything from the book folder (settings folder + book id), "db/..." layout.
BookSettings loadAuthorBookSettings(const std::filesystem::path& bookFolder,
                                    const StartSettings& startDefaults);
// Reader mode: the unpacked settings package in the temp work folder's per-book subfolder
// ("txtinifile.ini", "setinifile.ini", "upset/inipzs", "pic/") and the downloaded display
// record file.
BookSettings loadReaderBookSettings(const std::filesystem::path& packageFolder,
                                    const std::filesystem::path& displayRecordFile);

} // namespace qk
