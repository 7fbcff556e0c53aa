/*
 * Renames the ".gif" resources listed for a localised page to ".jpg". Both the image list and the
 * page text are required. Each listed name that ends in ".gif" in any case, is a plain name with
 * no separator, and exists as a file is renamed on disk. Only after a successful rename is the
 * name replaced in the page text, in the link-list lines and in its image-list line. Finally, the
 * page is written atomically, the image list is rewritten, and the link list is rewritten only if
 * it exists.
 */
#include "import/localise/gif_names.h"

#include <system_error>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/line_list_file.h"
#include "shell/safe_path.h"
#include "import/localise/localised_name.h"
#include "import/localise/resource_passes.h"

namespace qk::import::localise {
namespace fs = std::filesystem;

GifRenameResult gifnamestojpg(const fs::path& page) {
    GifRenameResult result;
    std::error_code ec;
    const fs::path folder = resourceFolderOf(page);
    const fs::path imageList = folder / std::string(kResourcePasses[0].listFile);
    const fs::path linkList = folder / std::string(kResourcePasses[6].listFile);
    std::string text;
    if (!fs::is_regular_file(imageList, ec) || !fileutil::readFile(page, text)) {
        result.status = Status::error("no localised page at " + page.string());
        return result;
    }
    std::vector<std::string> images = readLineList(imageList);
    std::vector<std::string> links = readLineList(linkList);
    for (std::string& line : images) {
        std::string name = gbk::trim(line);
        std::string lower = gbk::lower(name);
        // The extension test ignores case, but the stem keeps its case: "Pic.GIF" becomes
        // "Pic.jpg".
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".gif") != 0) continue;
        if (name.find_first_of("/\\") != std::string::npos || !safepath::isPlainRelative(name))
            continue;
        std::string jpg = name.substr(0, name.size() - 4) + ".jpg";
        fs::path from = folder / safepath::fromGbk(name);
        if (!fs::is_regular_file(from, ec)) continue;
        fs::rename(from, folder / safepath::fromGbk(jpg), ec);
        if (ec) continue;
        text = gbk::replaceAll(text, name, jpg);
        for (std::string& l : links)
            l = gbk::replaceAll(l, name, jpg);
        line = jpg;
        result.renamed.push_back(jpg);
    }
    if (Status st = fileutil::writeFileAtomic(page, text); !st) result.status = st;
    writeLineList(imageList, images);
    if (fs::exists(linkList, ec)) writeLineList(linkList, links);
    return result;
}

} // namespace qk::import::localise
