/*
 * Writes a book as a browsable web site inside a scratch folder. Each entry's page comes from
 * exportEntryPageText, in a folder chosen by PagePlacement. HTML pages get snippets, a title and
 * the book's background picture before they are written, and entries without a page point to a
 * shared blank page. The menu page, the frame index and the kit's script files are added
 * afterwards, then the folder is committed. A failure in one entry is caught and reported with the
 * step it reached, and the loop goes on.
 */
#include "export/site/site_export.h"

#include <system_error>

#include "export/clean_name.h"
#include "export/entry_page.h"
#include "export/output_folder.h"
#include "export/scratch_write.h"
#include "export/site/site_pages.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/gbk_literal.h"
#include "view/page/html_escape.h"
#include "view/page/html_text.h"
#include "view/page/page_background.h"
#include "view/page/page_builders.h"
#include "view/page/page_snippets.h"
#include "view/page/page_text.h"

namespace qk::exports {

namespace fs = std::filesystem;

namespace {
constexpr const char* kBlankPage = "qkblank.htm";
constexpr const char* kFirstPage = "fristweb.htm";
} // namespace

// The kit counts as present when its tree script exists; the other kit files are checked only when
// they are copied.
bool siteKitPresent(const fs::path& kit) {
    std::error_code ec;
    return fs::is_regular_file(kit / "QKDXTree.js", ec);
}

SiteJob exportSite(const ExportBook& book, const fs::path& target, const fs::path& kit,
                   const ExportReport& report) {
    SiteJob job;
    if (!book.tree || book.tree->empty()) {
        job.status = Status::error(sitetext::kEmptyCatalog);
        return job;
    }
    if (!siteKitPresent(kit)) {
        job.kitMissing = true;
        job.status = Status::error("the site kit is missing: " + (kit / "QKDXTree.js").string());
        return job;
    }
    OutputFolder out(target);
    if (Status s = out.open(); !s) {
        job.status = s;
        return job;
    }
    const fs::path x = out.scratch();
    const bool named = book.pages.nameAfterEntries;
    // With entry names off, the root folder has a fixed name and entries are named by their
    // catalog index.
    const std::string root = named ? cleanedNameOr(book.titleGbk, 0) : "bookpath";
    const fs::path rootFolder = x / safepath::fromGbk(root);
    fileutil::ensureDir(rootFolder);
    report.say(view::G(sitetext::kWorking));

    std::error_code ec;
    std::string picture;
    // The background is copied once into the root folder under a fixed name that keeps its
    // extension, so "bg.jpg" becomes "qkbkpic.jpg". If the copy fails, pages are simply left
    // without a background.
    if (!book.pages.backgroundPicture.empty() &&
        fs::is_regular_file(book.pages.backgroundPicture, ec)) {
        picture = "qkbkpic" + book.pages.backgroundPicture.extension().string();
        fs::copy_file(book.pages.backgroundPicture, rootFolder / picture,
                      fs::copy_options::overwrite_existing, ec);
        if (ec) picture.clear();
    }

    const catalog::CatalogTree& tree = *book.tree;
    PagePlacement placement(root);
    fs::path madeFolder;
    std::vector<MenuItem> menu;
    std::string firstAddress;
    NameClaims claims;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (report.stop()) break;
        const catalog::CatalogNode& node = *tree.nodeAt(i);
        if (!book.exportable(i)) continue;
        const std::string progress = std::to_string(i + 1) + ":" + node.name();
        report.say(progress);
        // step records how far the current entry got, so that a failure line can end with that
        // number.
        int step = 1;
        try {
            std::string own = named ? cleanedNameOr(node.name(), i) : std::to_string(i);
            const std::string folder = placement.place(node.level(), own);
            // The folder is placed using the unclaimed name, and the claim then applies within
            // that folder.
            if (named) own = claims.claim(folder, std::move(own), i);
            const int depth = placement.depth();
            step = 2;
            const fs::path dir = x / safepath::fromGbk(folder);
            // ensureDir is skipped while consecutive entries share the same folder.
            if (dir != madeFolder) {
                if (!fileutil::ensureDir(dir)) throw std::runtime_error("folder");
                madeFolder = dir;
            }
            step = 3;
            EntryPage made = exportEntryPageText(book, i, dir, own);
            const fs::path page = made.path;
            std::string address;
            // An entry that gives no page links to one blank page in the root folder, which is
            // created the first time it is needed.
            if (page.empty()) {
                step = 4;
                if (!fs::exists(rootFolder / kBlankPage, ec))
                    (void)view::createhtml(rootFolder / kBlankPage, view::SimplePage{});
                address = root + "/" + kBlankPage;
            } else {
                step = 5;
                if (isHtmPage(page)) {
                    // Text already read by exportEntryPageText is reused; otherwise the page file
                    // is read back from disk.
                    auto text = made.text ? std::move(made.text) : view::readText(page);
                    if (!text) throw std::runtime_error("read");
                    std::string t = std::move(*text);
                    if (!book.pages.snippetFolder.empty())
                        t = view::sethtmladdmText(t, book.pages.snippetFolder);
                    step = 6;
                    t = view::sethtmltitleText(t, node.name());
                    step = 7;
                    if (!picture.empty()) {
                        std::string up;
                        // The picture sits in the root folder, so one "../" is added per depth
                        // level: depth 2 gives "../../qkbkpic.jpg".
                        for (int d = 0; d < depth; ++d)
                            up += "../";
                        // When setting the background gives no result, the text is kept unchanged
                        // and no failure is reported.
                        if (auto b = view::sethtmlbakText(t, up + picture, dir,
                                                          book.pages.fixedBackground))
                            t = std::move(*b);
                    }
                    step = 8;
                    // Only HTML pages are rewritten; other files are linked exactly as
                    // exportEntryPageText left them.
                    if (!writeScratchFile(page, t)) throw std::runtime_error("write");
                }
                // The address is relative to the scratch root, with the file name converted to GBK
                // so that it matches the folder part.
                address = folder + "/" + gbk::fromUtf8(page.filename().string());
            }
            step = 9;
            // Only the first exported entry decides the frame's start page. A top-level HTML page
            // is copied as it is; in every other case a small page is made whose link climbs one
            // folder, out of the root folder, to the address.
            if (menu.empty()) {
                // The frame page opens on the first entry.
                if (!page.empty() && isHtmPage(page) && depth == 0) {
                    fs::copy_file(page, rootFolder / kFirstPage,
                                  fs::copy_options::overwrite_existing, ec);
                } else {
                    view::SimplePage p;
                    p.title = node.name();
                    p.body = "<p><a href=\"../" + view::htmlEscape(address) + "\">" +
                             view::htmlEscape(node.name()) + "</a></p>";
                    (void)view::createhtml(rootFolder / kFirstPage, p);
                }
                firstAddress = root + "/" + kFirstPage;
            }
            menu.push_back({node.level(), cleanedNameOr(node.name(), i), address});
        } catch (const std::exception&) {
            // The line ends with the step reached, for example 3 when making the page threw.
            const std::string line =
                view::G("目录") + progress + view::G("出错!") + std::to_string(step);
            report.fail(line);
            job.failuresGbk.push_back(line);
        }
    }
    // This counts every entry that reached the menu, including entries that got only the blank
    // page.
    job.pages = menu.size();

    Status s = writeScratchFile(x / "menu.htm", menuPageText(book.titleGbk, menuArrayText(menu)));
    if (s) s = writeScratchFile(x / "index.htm", frameIndexText(book.titleGbk, firstAddress));
    // Kit files are copied only while everything before has succeeded, and the first failed copy
    // stops the loop.
    for (const char* f : kSiteKitFiles) {
        if (!s) break;
        fs::copy_file(kit / f, x / f, fs::copy_options::overwrite_existing, ec);
        if (ec) s = Status::error("cannot copy " + (kit / f).string() + ": " + ec.message());
    }
    // Nothing reaches the target unless the menu, the index and the kit all succeeded; otherwise
    // the OutputFolder destructor removes the scratch tree.
    if (s) s = out.commit();
    job.status = s;
    if (s) {
        job.index = out.target() / "index.htm";
        report.say(view::G(sitetext::kDone));
    }
    return job;
}

} // namespace qk::exports
