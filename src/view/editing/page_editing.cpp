/*
 * Stateless helpers for page editing. They decide from a content kind or a loaded page's flags
 * which editing modes apply, and prepare the text edits need: HTML font sizes, an execCommand
 * script, an inserted style, and the names and times of copies handed to outside programs.
 */
#include "view/editing/page_editing.h"

#include <ctime>
#include <sys/stat.h>

#include "catalog/content_kinds.h"
#include "shell/gbk.h"

namespace qk::view::editing {

namespace fs = std::filesystem;

// Example: 12 points passes the 11 band and lands in the 13 band, giving HTML size 3; anything
// above 35 gives 7.
int htmlFontSize(int points) {
    if (points <= 9) return 1;
    if (points <= 11) return 2;
    if (points <= 13) return 3;
    if (points <= 17) return 4;
    if (points <= 23) return 5;
    if (points <= 35) return 6;
    return 7;
}

bool checkpicweb(int kind, std::uint8_t pictureAsPage) {
    namespace k = catalog::kind;
    const bool picture = kind == k::Jpeg || kind == k::Icon || kind == k::Tiff ||
                         kind == k::Bitmap || kind == k::Png;
    // Only a picture kind with pictureAsPage 0 is refused; every other kind passes.
    return !(picture && pictureAsPage == 0);
}

bool designModeKind(int kind, bool noContent) {
    namespace k = catalog::kind;
    return noContent || kind == k::Html || kind == k::Jpeg || kind == k::Gif || kind == k::Icon ||
           kind == k::Tiff || kind == k::Bitmap;
}

bool sourceViewKind(int kind, bool noContent) {
    namespace k = catalog::kind;
    return noContent || kind == k::Html || kind == k::Jpeg || kind == k::Gif;
}

bool entersDesignModeOnLoad(const LoadedPage& p) {
    if (p.busy || p.browseOnly || p.address.empty() || p.address == "about:blank") return false;
    // The blank page of an entry without content (state 30) waits for "编辑网页": entering
    // design mode by itself there would store an empty page for every empty entry passed.
    if (p.browserState != 50 && !p.importRunning) return false;
    if (p.displayedFile.filename().string().find(".htm") == std::string::npos) return false;
    return !p.textViewReadOnly && p.catalogTabActive && p.frameCount == 0;
}

std::string editCommandScript(std::string_view command, std::string_view value) {
    auto quoted = [](std::string_view s) {
        std::string out = "'";
        for (char c : s) {
            // Backslashes and single quotes are escaped and line breaks dropped, so the value
            // stays inside its single-quoted JavaScript literal; it's becomes 'it\'s'.
            if (c == '\\' || c == '\'') out += '\\';
            if (c == '\n' || c == '\r') continue;
            out += c;
        }
        return out + "'";
    };
    // The try/catch keeps a command the page refuses from raising a script error.
    return "(function(){try{document.execCommand(" + quoted(command) + ",false," + quoted(value) +
           ");}catch(e){}})();";
}

bool insertNoUnderlineStyle(std::string& html) {
    const std::string lower = gbk::lower(html);
    const std::size_t body = lower.find("<body");
    if (body == std::string::npos) return false;
    // Searching a lowered copy makes both checks case-insensitive, and a style already present
    // means no second insert.
    if (lower.find(gbk::lower(kNoUnderlineStyle)) != std::string::npos) return false;
    html.insert(body, "\n\r" + std::string(kNoUnderlineStyle) + "\n\r");
    return true;
}

std::optional<fs::path> outsideCopyPath(const fs::path& file, int kind) {
    // The later formats have five-character extensions; the copy keeps them whole.
    const char* tail = nullptr;
    std::size_t cut = 4;
    switch (kind) {
    case catalog::kind::Word:
        tail = "yse.doc";
        break;
    case catalog::kind::Excel:
        tail = "eyse.xls";
        break;
    case catalog::kind::PowerPoint:
        tail = "eyse.ppt";
        break;
    case catalog::kind::Docx:
        tail = "yse.docx", cut = 5;
        break;
    case catalog::kind::Xlsx:
        tail = "eyse.xlsx", cut = 5;
        break;
    case catalog::kind::Pptx:
        tail = "eyse.pptx", cut = 5;
        break;
    default:
        return std::nullopt;
    }
    std::string s = file.string();
    // The cut removes the extension with its dot: report.doc of kind Word loses 4 characters and
    // becomes reportyse.doc, while report.docx of kind Docx loses 5 and becomes reportyse.docx. A
    // file name shorter than the cut gives no copy.
    if (file.filename().string().size() < cut) return std::nullopt;
    s.resize(s.size() - cut);
    return fs::path(s + tail);
}

std::string fileTimeText(const fs::path& file) {
    struct stat st {};
    // A file that stat cannot read yields an empty string, which callers compare like any other
    // time.
    if (::stat(file.c_str(), &st) != 0) return {};
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace qk::view::editing
