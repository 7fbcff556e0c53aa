#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Rules of page editing that do not depend on the web engine: which entries may be edited in
// design mode or as source, the font dialog's point sizes as HTML sizes, the copy names of
// documents handed to an outside program, and the style that removes link underlines.
namespace qk::view::editing {

// The editing commands of the six buttons on the design sub-bar, in button order.
inline constexpr std::string_view kEditCommands[] = {
    "BOLD", "ITALIC", "UNDERLINE", "JUSTIFYLEFT", "JUSTIFYCENTER", "JUSTIFYRIGHT"};

// The element "去链接下划线" puts before the page's body.
inline constexpr std::string_view kNoUnderlineStyle = "<style>a{TEXT-DECORATION:none}</style>";

// The font dialog's point size as an HTML font size (1..7).
int htmlFontSize(int points);

// `checkpicweb`: false for a picture shown in the picture viewer (kinds 11, 14, 15, 16, 27 with
// record byte 167 = 0).
bool checkpicweb(int kind, std::uint8_t pictureAsPage);
// Design mode ("编辑网页"): kinds 10, 11, 12, 14, 15, 16, or an entry without content.
bool designModeKind(int kind, bool noContent);
// The source view ("网页源码"): kinds 10, 11, 12, or an entry without content.
bool sourceViewKind(int kind, bool noContent);

// A page enters design mode by itself after it loaded when all of these hold.
struct LoadedPage {
    bool busy = false;
    std::string address;  // "about:blank" for the blank page
    int browserState = 0; // 50 (taken back from outside) or 30
    bool importRunning = false;
    std::filesystem::path displayedFile;
    bool textViewReadOnly = false;
    bool catalogTabActive = true;
    int frameCount = 0;
    bool browseOnly = false;
};
bool entersDesignModeOnLoad(const LoadedPage& page);

// The script that runs an editing command on the page's selection (`setwebhtmlfont`); the
// value is passed as written ("1" for the six buttons).
std::string editCommandScript(std::string_view command, std::string_view value = "1");

// "去链接下划线": inserts a line feed, a carriage return, the style element, a line feed and a
// carriage return right before the first "<body" (found without regard to case). False, and
// nothing changed, when there is no body or the page already carries the style.
bool insertNoUnderlineStyle(std::string& html);

// The copy a Word (2), Excel (3) or PowerPoint (7) entry's file is handed out as: its own path
// with the last four characters replaced by "yse.doc", "eyse.xls" or "eyse.ppt"
// ("abc.doc" gives "abcyse.doc"). The later formats (42, 43, 47) lose their five-character
// extension the same way ("abc.docx" gives "abcyse.docx"). Nothing for other kinds.
std::optional<std::filesystem::path> outsideCopyPath(const std::filesystem::path& file, int kind);

// A file's last-write time as "yyyy-mm-dd hh:nn:ss" (local time); empty when it is missing.
std::string fileTimeText(const std::filesystem::path& file);

} // namespace qk::view::editing
