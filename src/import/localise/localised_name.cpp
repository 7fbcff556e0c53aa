/*
 * Name helpers for localised pages. They insert an infix before an extension, derive the
 * "<stem>.files" resource folder beside a page or find an existing ".files" or "_files" one, and
 * tell page names by ".htm" or ".html".
 */
#include "import/localise/localised_name.h"

#include <system_error>

#include "shell/gbk.h"

namespace qk::import::localise {
namespace fs = std::filesystem;

// The last dot is used: "a.b.gif" with "qk2" gives "a.bqk2.gif", and ".gif" gives "qk2.gif".
std::string changefilename(std::string_view name, std::string_view infix) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string(name);
    std::string out(name.substr(0, dot));
    out += infix;
    out += name.substr(dot);
    return out;
}

// "/d/index.htm" gives "/d/index.files".
fs::path resourceFolderOf(const fs::path& page) {
    fs::path folder = page.parent_path() / page.stem();
    folder += ".files";
    return folder;
}

fs::path existingResourceFolder(const fs::path& page) {
    std::error_code ec;
    fs::path dotFiles = resourceFolderOf(page);
    // When both folders exist, ".files" wins.
    if (fs::is_directory(dotFiles, ec)) return dotFiles;
    fs::path underscore = page.parent_path() / page.stem();
    underscore += "_files";
    if (fs::is_directory(underscore, ec)) return underscore;
    return {};
}

bool isPageName(std::string_view name) {
    std::string lower = gbk::lower(name);
    auto ends = [&](std::string_view tail) {
        return lower.size() >= tail.size() &&
               std::string_view(lower).substr(lower.size() - tail.size()) == tail;
    };
    return ends(".htm") || ends(".html");
}

} // namespace qk::import::localise
