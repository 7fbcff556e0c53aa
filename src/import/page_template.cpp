/*
 * Keeps a book's page template as "htmlmodel.htm" beside its resource folder "htmlmodel.files". A
 * page from outside the book is localised into that file, while a page already inside the book
 * folder is left where it is.
 */
#include "import/page_template.h"

#include <system_error>

#include "import/localise/page_localiser.h"

namespace fs = std::filesystem;

namespace qk::import {
namespace {

// True when each component of the canonical folder matches the file's path in order, so the folder
// is a prefix of the file.
bool inside(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(file, ec);
    const fs::path d = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi)
        if (fi == f.end() || *fi != *di) return false;
    return true;
}

} // namespace

fs::path pageTemplateFile(const fs::path& bookFolder) {
    return bookFolder / "htmlmodel.htm";
}

Status importPageTemplate(const fs::path& bookFolder, const fs::path& page) {
    std::error_code ec;
    if (!fs::is_regular_file(page, ec)) return Status::error("no such page: " + page.string());
    if (inside(page, bookFolder)) return {};
    // Removes the old template and its resource folder first, so the new template's folder holds
    // only what this page refers to.
    clearPageTemplate(bookFolder);
    const localise::LocaliseResult r = localise::savehtml(page, pageTemplateFile(bookFolder));
    return r.status;
}

void clearPageTemplate(const fs::path& bookFolder) {
    std::error_code ec;
    fs::remove(pageTemplateFile(bookFolder), ec);
    fs::remove_all(bookFolder / "htmlmodel.files", ec);
}

} // namespace qk::import
