/*
 * Creates the page menu's named actions and carries out each command against the content area and
 * the book handed out by the hooks. Every command fetches the book and the current entry through
 * hooks when it runs, and returns false without acting when either is missing. Messages go through
 * `say`, which both records them for `lastMessage()` and forwards them to the message hook. The
 * catalog link commands run inside an Importer that lives only for that call, and the catalog is
 * saved through `saveCatalog` before any entry is shown again. The page link editor is created
 * once and reused.
 */
#include "ui/links/page_commands.h"
#include "ui/app/gbk_text.h"

#include <QAction>
#include <QWebEngineView>
#include <system_error>

#include "catalog/catalog_book.h"
#include "import/localise/gif_names.h"
#include "ui/content/content_area.h"
#include "ui/content/web_page_view.h"
#include "ui/links/link_texts.h"
#include "ui/links/page_link_editor.h"
#include "ui/links/tree_link_catalog.h"
#include "view/content_kind.h"
#include "view/page/page_picture.h"

namespace qk::ui {

namespace fs = std::filesystem;

// Each row gives an object name, a caption and the work to run. The object name becomes the key
// that `action()` uses to find the action.
PageCommands::PageCommands(ContentArea* area, Hooks hooks, QObject* parent)
    : QObject(parent), area_(area), hooks_(std::move(hooks)) {
    const struct {
        const char* name;
        const char* text;
        std::function<void()> run;
    } rows[] = {
        {"B1", linktexts::kBack, [this] { area_->historyBack(); }},
        {"QJ", linktexts::kForward, [this] { area_->historyForward(); }},
        {"ColorButton5", linktexts::kPageLinkButton, [this] { openPageLinkEditor(); }},
        {"N166", linktexts::kSiblingLinks,
         [this] { createmllink(view::CatalogLinkMode::NewEntry); }},
        {"N187", linktexts::kParentLinks,
         [this] { createmllink(view::CatalogLinkMode::ToParentAndShow); }},
        {"N186", linktexts::kEmptyParentLinks, [this] { createAllEmptyParentLinks(); }},
        {"N195", linktexts::kPageToPicture, [this] { N195Click(); }},
        {"N36", linktexts::kGifNamesToJpg, [this] { N36Click(); }},
    };
    for (const auto& r : rows) {
        auto* a = new QAction(tr8(r.text), this);
        a->setObjectName(QString::fromLatin1(r.name));
        // The lambda copies `run` rather than referring to the row, because `rows` is a local
        // array that is gone once the constructor returns.
        connect(a, &QAction::triggered, this, [run = r.run] { run(); });
        actions_.insert(a->objectName(), a);
    }
}

// `editor_` has the window as its parent, not this object, so it can outlive these commands. The
// QPointer is null if the editor has already been destroyed.
PageCommands::~PageCommands() {
    // The editor's catalog copy refers to the catalog view held here.
    if (editor_) editor_->setCatalog(nullptr);
}

void PageCommands::say(const QString& text) {
    lastMessage_ = text;
    if (hooks_.message) hooks_.message(text);
}

// True only when the active outer view is the page panel "Panel5" and its active widget is the
// page view's web view, that is, when a web page is on screen.
bool PageCommands::pageShown() const {
    const WebPageView* page = area_->pageView();
    const QWidget* outer = area_->activeView();
    return outer && outer->objectName() == QLatin1String("Panel5") &&
           area_->activePageWidget() == page->webView();
}

// Created on first use with the window as its parent, and connected once. Later opens reuse the
// same dialog.
PageLinkEditor* PageCommands::pageLinkEditor() {
    if (!editor_) {
        editor_ = new PageLinkEditor(area_->window());
        connect(editor_, &PageLinkEditor::insertRequested, this,
                [this](const std::string& html) { area_->pageView()->insertHtml(html); });
        connect(editor_, &PageLinkEditor::failed, this, [this](const QString& m) { say(m); });
    }
    return editor_;
}

bool PageCommands::openPageLinkEditor() {
    catalog::CatalogBook* book = hooks_.book ? hooks_.book() : nullptr;
    catalog::CatalogNode* node = hooks_.currentEntry ? hooks_.currentEntry() : nullptr;
    if (!book || !node || !pageShown()) return false;
    const int kind = node->record().contentKind();
    // Only HTML entries and entries without content can take page links, so page links can be
    // written into a new, still empty page.
    const bool empty = view::hasNoContent(node->record().dataLength(), kind);
    if (kind != view::kind::Html && !empty) return false;
    // "目录链接" works on a page being edited: the page goes into design mode first.
    area_->pageView()->setDesignMode(true);
    PageLinkEditor* e = pageLinkEditor();
    // A fresh catalog view is built from the book tree on every open and replaces the previous
    // one; it is handed to the editor only after the replacement.
    catalogView_ = std::make_unique<TreeLinkCatalog>(book->tree);
    e->setCatalog(catalogView_.get());
    e->show();
    e->raise();
    return true;
}

// Collects the folders, book id, reader mode and keys from the content loader, plus the temp
// content folder. New link pages are added as entries placed before `first` through the given
// importer. The lambda keeps the importer's pointer, so the importer must outlive every use of
// these settings; both callers keep it on the stack for the whole call.
view::CatalogLinkSettings PageCommands::linkSettings(import::Importer* importer) {
    const view::ContentFolders& f = area_->loader().folders();
    view::CatalogLinkSettings s;
    s.workingFolder = f.working;
    s.tempDataFolder = f.tempData;
    s.bookIdGbk = f.bookIdGbk;
    s.readerMode = f.readerMode;
    s.keys = f.keys;
    s.tempContentFolder = area_->dispatcher().settings().tempContentFolder;
    // Without a numbering hook, numbering is off.
    s.numbering = hooks_.numbering && hooks_.numbering();
    s.addPageEntry = [importer](const fs::path& page, catalog::CatalogNode* first) {
        return importer->myaddmlall(catalog::AddMode::before, page, first, {});
    };
    return s;
}

bool PageCommands::createmllink(view::CatalogLinkMode mode) {
    catalog::CatalogBook* book = hooks_.book ? hooks_.book() : nullptr;
    catalog::CatalogNode* node = hooks_.currentEntry ? hooks_.currentEntry() : nullptr;
    if (!book || !node || !hooks_.importSettings) return false;
    import::Importer importer(*book, hooks_.importSettings());
    const view::CatalogLinkOutcome out =
        view::createmllink(*book, *node, mode, linkSettings(&importer));
    importer.finish();
    if (!out.status) {
        say(QString::fromStdString(out.status.message()));
        return false;
    }
    if (hooks_.saveCatalog) hooks_.saveCatalog();
    // `out.show` names the entry to display next; `showEntry` receives its index in the tree.
    if (out.show && hooks_.showEntry)
        hooks_.showEntry(static_cast<int>(book->tree.indexOf(out.show)));
    return true;
}

bool PageCommands::createAllEmptyParentLinks() {
    catalog::CatalogBook* book = hooks_.book ? hooks_.book() : nullptr;
    if (!book || !hooks_.importSettings) return false;
    import::Importer importer(*book, hooks_.importSettings());
    const view::AllLinksOutcome out =
        view::createAllEmptyParentLinks(*book, linkSettings(&importer));
    importer.finish();
    // The catalog is saved before the status is checked, so pages stored before a failure are kept
    // even when an error is reported.
    if (out.stored > 0 && hooks_.saveCatalog) hooks_.saveCatalog();
    if (!out.status) {
        say(QString::fromStdString(out.status.message()));
        return false;
    }
    // A shown parent now has a page.
    if (area_->currentIndex() >= 0 && hooks_.showEntry) hooks_.showEntry(area_->currentIndex());
    return true;
}

bool PageCommands::N195Click() {
    catalog::CatalogBook* book = hooks_.book ? hooks_.book() : nullptr;
    catalog::CatalogNode* node = hooks_.currentEntry ? hooks_.currentEntry() : nullptr;
    if (!book || !node) return false;
    const catalog::EntryRecord& r = node->record();
    using view::PictureEligibility;
    // Only `outsideLink` produces a message. Every other refusal returns false silently.
    const PictureEligibility e =
        view::pageToPictureEligibility(r.linkKind(), r.contentKind(), r.dataLength());
    if (e == PictureEligibility::outsideLink) {
        say(tr8(view::kOutsideLinkCannotConvert));
        return false;
    }
    if (e != PictureEligibility::convert || !pageShown()) return false;
    const std::size_t index = book->tree.indexOf(node);
    // The picture is named after the entry's index in the tree and written to the program's temp
    // folder.
    const fs::path picture =
        area_->dispatcher().settings().programTempFolder / view::pagePictureFileName(index);
    area_->pageView()->websavetopic(picture.string());
    std::error_code ec;
    // Success is judged by whether a regular file exists afterwards. The error_code overload turns
    // a filesystem error into "no file" instead of throwing.
    if (!fs::is_regular_file(picture, ec)) return false;
    // The content kind comes from the picture's file name, and the picture is then stored as the
    // entry's content.
    const int kind = view::getistxt(picture.filename().string());
    return area_->storeFileAsContent(picture, static_cast<std::uint8_t>(kind));
}

bool PageCommands::N36Click() {
    catalog::CatalogBook* book = hooks_.book ? hooks_.book() : nullptr;
    catalog::CatalogNode* node = hooks_.currentEntry ? hooks_.currentEntry() : nullptr;
    if (!book || !node || node->record().contentKind() != view::kind::Html || !pageShown())
        return false;
    const fs::path page = area_->dispatcher().displayedFile();
    fs::path resources = page;
    // The resource folder is the page path with its extension replaced. For example, "p.htm" gives
    // "p.files". The command runs only when that folder holds "qkimagelist.txt".
    resources.replace_extension(".files");
    std::error_code ec;
    if (page.empty() || !fs::is_regular_file(page, ec) ||
        !fs::is_regular_file(resources / "qkimagelist.txt", ec))
        return false;
    const import::localise::GifRenameResult r = import::localise::gifnamestojpg(page);
    if (!r.status) {
        say(QString::fromStdString(r.status.message()));
        return false;
    }
    // The page is stored again together with its resource folder, so the renamed pictures go with
    // it.
    return area_->storeFileAsContent(page, view::kind::Html, resources);
}

} // namespace qk::ui
