/*
 * Writes a help project for a whole book into a source folder. createchminifile first copies the
 * background picture and the page template. It then plans every entry's page name in tree order
 * into LinkTargets, so a page's links can point to pages not yet written. Next it exports each
 * listed entry. HTML pages pass through template, transition, script, picture repair, link,
 * snippet, title and background steps, and each page is added to a ChmProject. Finally it writes
 * the home page and the hhp, hhk and hhc texts from what the project gathered.
 */
#include "export/chm/chm_export.h"

#include <system_error>

#include "catalog/content_kinds.h"
#include "export/chm/chm_links.h"
#include "export/chm/vml_repair.h"
#include "export/clean_name.h"
#include "export/entry_page.h"
#include "export/scratch_write.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/content_kind.h"
#include "view/gbk_literal.h"
#include "view/page/html_text.h"
#include "view/page/page_background.h"
#include "view/page/page_builders.h"
#include "view/page/page_snippets.h"
#include "view/page/page_template.h"
#include "view/page/page_text.h"
#include "view/page/page_transitions.h"
#include "view/page/reading_scripts.h"

namespace qk::exports {

namespace fs = std::filesystem;
namespace kind = catalog::kind;

namespace {

// This page stands in for every entry that has nothing of its own to show; it is written once and
// shared.
constexpr const char* kBlankPage = "qkblank.htm";
constexpr const char* kPictureFolder = "image";

// An entry of any other kind is exported only when it has children, and then it gets the blank
// page.
bool chmPageKind(int k) {
    return k == kind::RichText || k == kind::Mht || k == kind::Html || k == kind::Jpeg ||
           k == kind::Gif || k == kind::Flash || k == kind::Bitmap;
}

// The name each entry's page will carry, known before any page is written so links can
// point forward.
std::string plannedPage(const ExportBook& book, const catalog::CatalogNode& node, std::size_t index,
                        NameClaims& claims) {
    const int k = node.record().contentKind();
    // Entries of other kinds, or with no content, all map to the blank page, so links to them lead
    // there too.
    if (!chmPageKind(k) || view::hasNoContent(node.record().dataLength(), k)) return kBlankPage;
    const std::string ext = pageExtension(k);
    // Only HTML pages are named after their entry: the cleaned name, or a fallback from the index,
    // claimed through claims against the names already taken. All other pages use the entry id
    // plus the extension.
    if (book.pages.nameAfterEntries && ext == ".htm")
        return claims.claim("", cleanedNameOr(node.name(), index), index) + ext;
    return node.record().entryId() + ext;
}

struct TemplateCopy {
    bool present = false;
    std::string text;
};

// `copyhtmlmodel`: the template page and its resource folder into F.
TemplateCopy copyhtmlmodel(const PageSettings& pages, const fs::path& folder, bool& refused) {
    TemplateCopy t;
    std::error_code ec;
    if (pages.templatePath.empty() || !fs::is_regular_file(pages.templatePath, ec)) return t;
    // A non-empty result from view::getmaimhtm refuses the template. The caller reports this with
    // the frame-template message, and the pages are written without a template.
    if (!view::getmaimhtm(pages.templatePath).empty()) {
        refused = true;
        return t;
    }
    auto text = view::readText(pages.templatePath);
    // A template without a body marker is ignored rather than copied.
    if (!text || !view::findBodyMarker(*text)) return t;
    fs::copy_file(pages.templatePath, folder / "htmlmodel.htm",
                  fs::copy_options::overwrite_existing, ec);
    fs::path res = pages.templatePath.parent_path() / "htmlmodel.files";
    if (fs::is_directory(res, ec))
        fs::copy(res, folder / "htmlmodel.files",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    t.present = true;
    t.text = std::move(*text);
    return t;
}

} // namespace

bool chmExportable(const catalog::CatalogNode& node) {
    return node.hasChildren() || chmPageKind(node.record().contentKind());
}

ChmSources createchminifile(const ExportBook& book, const ChmOptions& options,
                            const fs::path& folder, const std::string& compiledFile,
                            const ExportReport& report) {
    ChmSources out;
    std::error_code ec;
    // Anything left from an earlier export is removed, so the folder holds only this project.
    fs::remove_all(folder, ec);
    if (!fileutil::ensureDir(folder)) {
        out.status = Status::error("cannot create " + folder.string());
        return out;
    }
    const catalog::CatalogTree& tree = *book.tree;
    // An empty folder prefix makes every page path in the project relative to the project file's
    // own folder.
    ChmProject project(options, book.titleGbk, "", compiledFile);

    // Step 1: the background picture and the template.
    std::string background;
    if (!book.pages.backgroundPicture.empty() &&
        fs::is_regular_file(book.pages.backgroundPicture, ec)) {
        // The copy is always named qkbkpic plus the picture's extension. If the copy fails,
        // background stays empty and no page gets a background.
        const std::string name = "qkbkpic" + book.pages.backgroundPicture.extension().string();
        fileutil::ensureDir(folder / kPictureFolder);
        if (fs::copy_file(book.pages.backgroundPicture, folder / kPictureFolder / name,
                          fs::copy_options::overwrite_existing, ec))
            background = std::string(kPictureFolder) + "/" + name;
    }
    const TemplateCopy tpl = copyhtmlmodel(book.pages, folder, out.frameTemplateRefused);
    if (out.frameTemplateRefused) report.fail(view::G(chmtext::kFrameTemplate));

    LinkTargets targets;
    targets.homePage = options.homePage ? "index.htm" : "";
    NameClaims claims;
    // The project's own pages are not given to an entry.
    (void)claims.claim("", "qkblank", 0);
    if (options.homePage) (void)claims.claim("", "index", 0);
    for (const catalog::CatalogNode* node : tree.order()) {
        const std::size_t i = targets.ids.size();
        targets.ids.push_back(node->record().entryId());
        targets.names.push_back(node->name());
        // Every node gets a slot even when unlisted, so targets.pages[i] lines up with catalog
        // index i; an empty slot means no page.
        const bool listed = chmExportable(*node) && book.exportable(i);
        targets.pages.push_back(listed ? plannedPage(book, *node, i, claims) : std::string());
    }

    // Step 2 on: the pages.
    report.say(view::G(chmtext::kEntryCount) + std::to_string(tree.size()) +
               view::G(chmtext::kEntryCountEnd));
    // targets is indexed through nodeAt(i), which relies on nodeAt following the same order as
    // order() above.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (report.stop()) break;
        const catalog::CatalogNode& node = *tree.nodeAt(i);
        if (targets.pages[i].empty()) continue;
        const std::string progress = std::to_string(i + 1) + ":" + node.name();
        report.say(progress);
        // step records how far the entry got, so a failure message names the stage that threw.
        int step = 1;
        try {
            std::string page = targets.pages[i];
            const int k = node.record().contentKind();
            step = 2;
            EntryPage made;
            // An entry listed only for its children exports nothing here, leaves file empty and
            // falls through to the blank page below.
            if (chmPageKind(k))
                made = exportEntryPageText(book, i, folder, node.record().entryId());
            const fs::path file = made.path;
            step = 3;
            if (!file.empty() && isHtmPage(file)) {
                auto text = made.text ? std::move(made.text) : view::readText(file);
                if (!text) throw std::runtime_error("read");
                std::string t = std::move(*text);
                step = 4;
                // The template is filled only for entries whose record asks for it (useTemplate
                // 1). When filling yields nothing, the page keeps its own text.
                if (tpl.present && node.record().useTemplate() == 1)
                    if (auto filled = view::fillTemplate(tpl.text, t, {}, node.name()))
                        t = std::move(*filled);
                step = 5;
                if (book.pages.transitionMode == 2 || book.pages.transitionMode == 3)
                    t += view::transitionMetaText(book.pages.transitionNumber, 10);
                step = 6;
                t += view::readingScript(book.pages.scripts).text;
                step = 7;
                t = repairVmlPictures(t);
                step = 8;
                // Links are rewritten after the template and scripts are added, so any links those
                // bring in are rewritten too.
                t = setlink(t, i, targets).text;
                step = 9;
                if (!book.pages.snippetFolder.empty())
                    t = view::sethtmladdmText(t, book.pages.snippetFolder);
                step = 10;
                t = view::sethtmltitleText(t, node.name());
                if (!background.empty())
                    if (auto b =
                            view::sethtmlbakText(t, background, folder, book.pages.fixedBackground))
                        t = std::move(*b);
                step = 11;
                // The page is written under its planned name, converted from GBK for the file
                // system. The file the export wrote is removed when it had another name.
                fs::path final = folder / safepath::fromGbk(page);
                if (!writeScratchFile(final, t)) throw std::runtime_error("write");
                if (final != file) fileutil::removeQuietly(file);
            } else if (file.empty()) {
                // Nothing of its own: the blank page stands in.
                page = kBlankPage;
                if (!fs::exists(folder / kBlankPage, ec))
                    (void)view::createhtml(folder / kBlankPage, view::SimplePage{});
            } else {
                // Pictures and other non-HTML pages keep the name the export gave them.
                page = gbk::fromUtf8(file.filename().string());
            }
            // Only entries that get this far are added to the contents, the index and the home
            // page; an entry that throws is left out and not counted.
            project.addEntry(node.level(), cltreetxt(node.name()), page);
            ++out.pages;
        } catch (const std::exception&) {
            report.fail(view::G("目录:") + progress + view::G("  出错") + std::to_string(step));
            out.failuresGbk.push_back(view::G("目录:") + progress + view::G("  出错") +
                                      std::to_string(step));
        }
    }
    out.firstPage = project.defaultTopic();

    // The texts.
    if (options.homePage) {
        std::string home = project.homePageText();
        if (!background.empty())
            if (auto b = view::sethtmlbakText(home, background, folder, book.pages.fixedBackground))
                home = std::move(*b);
        // A write failure marks the result, but the remaining files are still written, and the
        // last failure is the one kept.
        if (Status s = writeScratchFile(folder / "index.htm", home); !s) out.status = s;
    }
    report.say(view::G(chmtext::kWritingSources));
    out.project = folder / "hhp.hhp";
    for (auto [name, text] :
         {std::pair{"hhp.hhp", project.projectText()}, std::pair{"hhk.hhk", project.indexText()},
          std::pair{"hhc.hhc", project.contentsText()}})
        if (Status s = writeScratchFile(folder / name, text); !s) out.status = s;
    return out;
}

} // namespace qk::exports
