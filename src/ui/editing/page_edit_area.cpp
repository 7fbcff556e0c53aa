/*
 * Runs the page editing of the content area's page view: a tool bar placed over the page, a
 * plain-text source editor added as another page widget, and a switch action between the text view
 * and the page view. Each button slot runs inside quietly, so exceptions become error-log entries.
 * Design mode and the source view both feed confirmPage, which the content area calls through its
 * confirm handler; it writes the edited page back, stores it as entry content, saves search text
 * and then emits pageConfirmed. Outside editing hands a file out through outside_, and Appactivate
 * takes it back once it has been queued after a window activation. onLoaded uses loadState_,
 * captured when a load starts, to decide whether a freshly loaded page enters design mode.
 */
#include "ui/editing/page_edit_area.h"

#include <QAction>
#include <QColorDialog>
#include <QEvent>
#include <QFontDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "catalog/catalog_book.h"
#include "office/office_program.h"
#include "search/entry_text.h"
#include "search/search_index.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/safe_path.h"
#include "shell/settings_files.h"
#include "shell/text_encoding.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/change/change_texts.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/editing/editing_texts.h"
#include "ui/editing/page_edit_bar.h"
#include "ui/links/page_commands.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"
#include "view/content_kind.h"
#include "view/editing/page_editing.h"

namespace qk::ui {

namespace fs = std::filesystem;
namespace ed = view::editing;
namespace k = catalog::kind;

namespace {

// The exception text is recoded to GBK before reporting, with code 0; exceptions not derived from
// std::exception get a fixed label. With a null notices pointer the failure is swallowed silently.
template <class F> void quietly(Notices* notices, F&& f) {
    // Nothing leaves a slot: a failure goes to the error log.
    try {
        f();
    } catch (const std::exception& e) {
        if (notices) notices->reportError(0, toGbk(QString::fromUtf8(e.what())));
    } catch (...) {
        if (notices) notices->reportError(0, "page editing");
    }
}

// Decides how the source view decodes a file. An explicit utf-8 charset (plain or quoted) in the
// head gives true, any other charset declaration gives false, and only when there is none is the
// whole buffer tested as UTF-8. For example, a head with charset=gb2312 returns false even if
// every byte is valid UTF-8.
bool pageIsUtf8(const std::string& bytes) {
    // substr clamps to the string's length, so pages shorter than 2048 bytes are searched whole.
    const std::string head = gbk::lower(bytes.substr(0, 2048));
    if (head.find("charset=utf-8") != std::string::npos ||
        head.find("charset=\"utf-8") != std::string::npos)
        return true;
    if (head.find("charset=") != std::string::npos) return false;
    return textenc::looksLikeUtf8(bytes);
}

} // namespace

// The bar goes first in the page host's column only when that layout is a QVBoxLayout. The link
// command becomes a bar button only if PageCommands has that action. The bar starts hidden, and
// followReadOnly decides when it shows.
PageEditArea::PageEditArea(WindowParts parts, PageCommands* pageCommands)
    : QObject(parts.window), parts_(std::move(parts)) {
    ContentArea* content = parts_.content;
    bar_ = new PageEditBar(content->pageHost());
    if (auto* column = qobject_cast<QVBoxLayout*>(content->pageHost()->layout()))
        column->insertWidget(0, bar_);
    if (pageCommands) {
        if (QAction* links = pageCommands->action(QStringLiteral("ColorButton5"))) {
            auto* b = new QToolButton(bar_);
            b->setObjectName(QStringLiteral("ColorButton5"));
            b->setAutoRaise(true);
            b->setDefaultAction(links);
            bar_->addButton(b);
        }
    }
    bar_->setVisible(false);

    source_ = new QPlainTextEdit(content->pageHost());
    source_->setObjectName(QStringLiteral("htmlbj"));
    source_->setLineWrapMode(QPlainTextEdit::NoWrap);
    content->addPageWidget(source_);
    // loadingSource_ masks the textChanged signal that setPlainText fires while ColorButton1Click
    // loads a file, so only typing marks the source as modified.
    connect(source_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loadingSource_) sourceModified_ = true;
    });

    Notices* n = parts_.notices;
    // bind wraps a member slot in quietly, so a throwing command reaches the error log instead of
    // Qt's event loop.
    auto bind = [this, n](QToolButton* b, void (PageEditArea::*slot)()) {
        connect(b, &QToolButton::clicked, this,
                [this, n, slot] { quietly(n, [&] { (this->*slot)(); }); });
    };
    bind(bar_->designButton(), &PageEditArea::ColorButton23Click);
    bind(bar_->sourceButton(), &PageEditArea::ColorButton1Click);
    bind(bar_->fontButton(), &PageEditArea::ColorButton2Click);
    bind(bar_->noUnderlineButton(), &PageEditArea::ColorButton26Click);
    bind(bar_->outsideButton(), &PageEditArea::ColorButton24Click);
    bind(bar_->textButton(), &PageEditArea::SpeedButton18Click);
    auto switchAction = [this, n](const char* name, const char* text, const char* hint,
                                  bool onlyFromText) {
        auto* a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromUtf8(hint));
        // With onlyFromText set, the action does nothing while the page view is already in front,
        // so it can only lead from the text view to the page view; the window's switch toggles in
        // both directions.
        connect(a, &QAction::triggered, this, [this, n, onlyFromText] {
            quietly(n, [&] {
                if (!onlyFromText || !pageViewInFront()) SpeedButton18Click();
            });
        });
        return a;
    };
    switch_ = switchAction("SpeedButton18", editing_texts::kCom, editing_texts::kSwitchHint, false);
    // "HTM" sits on the text view's tool bar: it only ever leads to the page view.
    htm_ = switchAction("SpeedButton95", editing_texts::kHtm, editing_texts::kHtmHint, true);
    auto* switchBar = new QToolBar(parts_.window);
    switchBar->setObjectName(QStringLiteral("ViewSwitchTools"));
    switchBar->addAction(switch_);
    parts_.window->addToolBar(switchBar);
    // Button i sends ed::kEditCommands[i] to setwebhtmlfont; the QString is built from the entry's
    // data and size.
    for (int i = 0; i < 6; ++i) {
        const QString command = QString::fromLatin1(ed::kEditCommands[i].data(),
                                                    static_cast<int>(ed::kEditCommands[i].size()));
        connect(bar_->commandButton(i), &QToolButton::clicked, this,
                [this, n, command] { quietly(n, [&] { setwebhtmlfont(command); }); });
    }

    // The content area's confirm goes through confirmPage, and its three-way result (nullopt,
    // false or true) is handed back unchanged.
    content->setConfirmHandler([this] { return confirmPage(); });
    // The load report resets the browser state: the state the page was loaded in is taken
    // when its load starts.
    connect(content->pageView()->webView(), &QWebEngineView::loadStarted, this,
            [this] { loadState_ = parts_.content->dispatcher().browserState(); });
    connect(content->pageView(), &WebPageView::loadReported, this,
            [this, n] { quietly(n, [&] { onLoaded(); }); });
    connect(content, &ContentArea::catalogReadOnlyChanged, this,
            [this](bool readOnly) { followReadOnly(readOnly); });
    connect(content, &ContentArea::activeViewChanged, this, [this] {
        // Moving to any other view switches design mode off.
        if (!pageViewInFront()) WebBrowser1edit(false);
    });
    // Watching the window's activation lets edits saved in outside programs be taken back.
    parts_.window->installEventFilter(this);
    // An empty path stands for no program found.
    office_ = office::OfficeProgram::findProgram().value_or(fs::path());
}

bool PageEditArea::eventFilter(QObject* watched, QEvent* event) {
    // The take-back is queued on a zero timer, so it runs after the activation event has been
    // delivered; the event itself is always passed on.
    if (watched == parts_.window && event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { quietly(parts_.notices, [&] { Appactivate(); }); });
    return QObject::eventFilter(watched, event);
}

catalog::CatalogNode* PageEditArea::currentNode() const {
    catalog::CatalogBook* book = parts_.session->book();
    const int i = parts_.content->currentIndex();
    // A negative index means the content area shows no entry; in that case, or with no book open,
    // the result is null.
    if (!book || i < 0) return nullptr;
    return book->tree.nodeAt(static_cast<std::size_t>(i));
}

bool PageEditArea::catalogEmpty() const {
    const catalog::CatalogBook* book = parts_.session->book();
    return !book || book->tree.empty();
}

// The false result lets the void slots here show a message and return in one statement through a
// (void) cast.
bool PageEditArea::say(const char* text) {
    parts_.notices->mymessage(QString::fromUtf8(text));
    return false;
}

fs::path PageEditArea::displayedFile() const {
    return parts_.content->dispatcher().displayedFile();
}

std::string PageEditArea::address() const {
    return parts_.content->pageView()->currentAddress();
}

bool PageEditArea::pageViewInFront() const {
    return parts_.content->activeView() == parts_.content->pageHost();
}

bool PageEditArea::sourceVisible() const {
    return parts_.content->activePageWidget() == source_;
}

// A page named a.htm keeps its resources in a.files beside it. That folder is returned only when
// it exists as a directory; otherwise the result is empty, and an error from is_directory also
// counts as missing.
fs::path PageEditArea::resourceFolderOf(const fs::path& page) const {
    fs::path folder = page;
    folder.replace_extension(".files");
    std::error_code ec;
    return fs::is_directory(folder, ec) ? folder : fs::path();
}

void PageEditArea::hideSource() {
    if (sourceVisible()) parts_.content->showPageWidget(parts_.content->pageView()->webView());
    // The flag is cleared even when the source was not in front, so stale typing can never be
    // written later.
    sourceModified_ = false;
}

bool PageEditArea::writeSource() {
    const QString text = source_->toPlainText();
    // The file is written back in the encoding it was read in, as recorded by pageIsUtf8.
    const std::string bytes = sourceUtf8_ ? text.toUtf8().toStdString() : toGbk(text);
    return fileutil::writeFileAtomic(displayedFile(), bytes).ok();
}

void PageEditArea::WebBrowser1edit(bool on) {
    WebPageView* page = parts_.content->pageView();
    const std::string a = address();
    // With no real page (an empty or about:blank address) or a browse-only book, design mode is
    // never switched on; a request to switch it off only resets the bar.
    if (a.empty() || a == "about:blank" || parts_.content->book().browseOnly) {
        if (!on) bar_->setDesignMode(false);
        return;
    }
    bar_->setDesignMode(on);
    // The page is switched out of design mode only if it is in it.
    if (on)
        page->setDesignMode(true);
    else if (page->designMode())
        page->setDesignMode(false);
}

// Toggles design mode after these checks in order: a non-empty catalog, a current node, a kind
// that checkpicweb accepts, no link kind 2, a real address, a regular displayed file, and a kind
// that designModeKind accepts. Each failed check shows its own message.
void PageEditArea::ColorButton23Click() {
    if (catalogEmpty()) return (void)say(change_texts::kNoEntries);
    catalog::CatalogNode* n = currentNode();
    if (!n) return;
    const catalog::EntryRecord& r = n->record();
    const int kind = r.contentKind();
    if (!ed::checkpicweb(kind, r.pictureAsPage())) return (void)say(editing_texts::kPictureNotPage);
    if (r.linkKind() == 2) return (void)say(editing_texts::kWebLinkEntry);
    std::error_code ec;
    const std::string a = address();
    if (a.empty() || a == "about:blank" || !fs::is_regular_file(displayedFile(), ec) ||
        !ed::designModeKind(kind, view::hasNoContent(r.dataLength(), kind)))
        return (void)say(editing_texts::kOnlyPages);
    if (sourceVisible()) {
        // Modified source is written and the page reloaded through naviblank(1) before design mode
        // flips; a failed write skips the reload, and hideSource still discards the flag.
        if (sourceModified_ && writeSource()) parts_.content->dispatcher().naviblank(1);
        hideSource();
    }
    // The bar's shown state, not the page's, decides the toggle.
    WebBrowser1edit(!bar_->designModeShown());
    parts_.content->pageView()->webView()->setFocus();
}

// Opens the source view, with the same entry checks as the design button except the link-kind test
// and with its own message.
void PageEditArea::ColorButton1Click() {
    if (catalogEmpty()) return (void)say(change_texts::kNoEntries);
    catalog::CatalogNode* n = currentNode();
    if (!n) return;
    const catalog::EntryRecord& r = n->record();
    const int kind = r.contentKind();
    if (!ed::checkpicweb(kind, r.pictureAsPage())) return (void)say(editing_texts::kPictureNotPage);
    const fs::path file = displayedFile();
    std::error_code ec;
    const std::string a = address();
    if (a.empty() || a == "about:blank" || !fs::is_regular_file(file, ec) ||
        !ed::sourceViewKind(kind, view::hasNoContent(r.dataLength(), kind)))
        return (void)say(editing_texts::kOnlyPagesSource);
    // When the source is already in front, reloading the file would discard the typing.
    if (sourceVisible()) return;
    WebPageView* page = parts_.content->pageView();
    // The memo shows the edits made in design mode.
    if (file.extension().string().find(".htm") != std::string::npos && page->designMode())
        page->savePageTo(file);
    std::string bytes;
    fileutil::readFile(file, bytes);
    sourceUtf8_ = pageIsUtf8(bytes);
    loadingSource_ = true;
    source_->setPlainText(
        sourceUtf8_ ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                    : fromGbk(bytes));
    loadingSource_ = false;
    sourceModified_ = false;
    parts_.content->showPageWidget(source_);
    // Design mode is switched off: from here on the source view holds the edits.
    WebBrowser1edit(false);
    source_->setFocus();
}

// Returns nullopt while a confirm is already running, when there is no current node, or when the
// page view is not in front. It returns false when checkpicweb rejects the kind. A source view in
// front is written and stored; Office extensions count as confirmed without storing anything;
// everything else goes through the content area's confirmEdit.
std::optional<bool> PageEditArea::confirmPage() {
    if (confirming_) return std::nullopt;
    catalog::CatalogNode* n = currentNode();
    if (!n || !pageViewInFront()) return std::nullopt;
    const catalog::EntryRecord& r = n->record();
    const int kind = r.contentKind();
    if (!ed::checkpicweb(kind, r.pictureAsPage())) return false;
    const int index = parts_.content->currentIndex();
    const fs::path file = displayedFile();
    if (sourceVisible()) {
        bool ok = true;
        if (sourceModified_)
            ok = writeSource() &&
                 parts_.content->storeFileAsContent(file, k::Html, resourceFolderOf(file));
        // hideSource runs before the result check, so even a failed write leaves the source view
        // closed with its modified flag cleared.
        hideSource();
        if (!ok) return false;
        // The search text is the written page's: the engine is loading it again.
        std::string html;
        fileutil::readFile(file, html);
        catalog::CatalogBook* book = parts_.session->book();
        // The node is looked up again after the store, and the search text is saved only when both
        // a book and a node exist.
        if (catalog::CatalogNode* now = currentNode(); book && now)
            search::savesearchdataweb(*book, *now, static_cast<std::size_t>(index),
                                      parts_.session->folder(), search::pageText(html));
        emit pageConfirmed(index);
        return true;
    }
    // Hosted documents are shown converted: the document itself holds no edits.
    const std::string ext = gbk::lower(file.extension().string());
    // The lowercased extension is searched rather than compared, so .docx, .pptx and .xlsx match
    // as well.
    if (ext.find(".doc") != std::string::npos || ext.find(".ppt") != std::string::npos ||
        ext.find(".xls") != std::string::npos)
        return true;
    // The area stores the page from the engine; rich text shown as a page becomes a page
    // there without being shown again.
    confirming_ = true;
    const bool ok = parts_.content->confirmEdit();
    confirming_ = false;
    // Rich text shown as a page is confirmed without being redisplayed; every other kind is shown
    // again.
    if (ok) afterConfirm(index, kind != k::RichText);
    return ok;
}

// For kinds other than Html and Mht, done runs at once. For those two, the body text is read
// asynchronously and done runs inside the callback, so pageConfirmed fires only after the search
// text is saved.
void PageEditArea::afterConfirm(int index, bool redisplay) {
    catalog::CatalogNode* n = currentNode();
    if (!n) return;
    const int kind = n->record().contentKind();
    // When redisplay is set, design mode is switched off before the entry is shown again;
    // pageConfirmed is emitted in every case.
    auto done = [this, index, redisplay] {
        if (redisplay) {
            WebBrowser1edit(false);
            parts_.content->showEntry(index);
        }
        emit pageConfirmed(index);
    };
    if (kind != k::Html && kind != k::Mht) return done();
    // The search text is the page's visible text as the engine shows it.
    QPointer<PageEditArea> self(this);
    parts_.content->pageView()->webView()->page()->runJavaScript(
        QStringLiteral("document.body ? document.body.innerText : ''"),
        [self, index, done](const QVariant& v) {
            // The QPointer stops the callback if the area was destroyed before the script
            // returned; the node is looked up again by index for the same reason.
            if (!self) return;
            quietly(self->parts_.notices, [&] {
                catalog::CatalogBook* book = self->parts_.session->book();
                catalog::CatalogNode* node =
                    book ? book->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
                if (node)
                    search::savesearchdataweb(*book, *node, static_cast<std::size_t>(index),
                                              self->parts_.session->folder(), toGbk(v.toString()));
                done();
            });
        });
}

// Works only on Html entries. A cancelled font dialog stops the command. A cancelled colour dialog
// returns an invalid colour, which falls back to black.
void PageEditArea::ColorButton2Click() {
    if (catalogEmpty()) return (void)say(change_texts::kNoEntries);
    catalog::CatalogNode* n = currentNode();
    if (!n || n->record().contentKind() != k::Html) return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, parts_.window);
    if (!ok) return;
    const QColor colour = QColorDialog::getColor(Qt::black, parts_.window);
    applyFont(font, colour.isValid() ? colour : QColor(Qt::black));
}

// Sends three editing commands in order: the colour in #rrggbb form, the point size converted by
// htmlFontSize, then the family. Focus then returns to the web view so typing continues in the
// page.
void PageEditArea::applyFont(const QFont& font, const QColor& colour) {
    WebPageView* page = parts_.content->pageView();
    page->runScript(ed::editCommandScript("FORECOLOR", colour.name().toStdString()));
    page->runScript(
        ed::editCommandScript("FONTSIZE", std::to_string(ed::htmlFontSize(font.pointSize()))));
    page->runScript(ed::editCommandScript("FONTNAME", font.family().toStdString()));
    page->webView()->setFocus();
}

// Runs one named editing command on the page, behind the same Html guard as the font button.
void PageEditArea::setwebhtmlfont(const QString& command) {
    if (catalogEmpty()) return (void)say(change_texts::kNoEntries);
    catalog::CatalogNode* n = currentNode();
    if (!n || n->record().contentKind() != k::Html) return;
    parts_.content->pageView()->runScript(ed::editCommandScript(command.toStdString()));
    parts_.content->pageView()->webView()->setFocus();
}

// Returns silently when there is no node, the entry is not Html, or the displayed file is not a
// regular file. In design mode the live page is saved first, so the style lands on the current
// edits.
void PageEditArea::ColorButton26Click() {
    catalog::CatalogNode* n = currentNode();
    const fs::path file = displayedFile();
    std::error_code ec;
    if (!n || n->record().contentKind() != k::Html || !fs::is_regular_file(file, ec)) return;
    WebPageView* page = parts_.content->pageView();
    if (page->designMode()) page->savePageTo(file);
    std::string html;
    if (!fileutil::readFile(file, html)) return;
    // The file is rewritten only when insertNoUnderlineStyle reports a change, and a failed write
    // stops before the store. An unchanged file is still stored as the entry's content.
    if (ed::insertNoUnderlineStyle(html) && !fileutil::writeFileAtomic(file, html).ok()) return;
    parts_.content->storeFileAsContent(file, k::Html, resourceFolderOf(file));
}

bool PageEditArea::startDetached(const QString& program, const QStringList& args) {
    // An argument list, never a shell.
    return !program.isEmpty() && QProcess::startDetached(program, args);
}

// Opens the shown entry in an outside program. A packed site (filesLinked 1) is refused. The entry
// must be shown, either at a real address or, for an Office kind, on the PDF panel. Only Office
// kinds and Html pass the checks.
void PageEditArea::ColorButton24Click() {
    if (catalogEmpty()) return (void)say(change_texts::kNoEntries);
    catalog::CatalogNode* n = currentNode();
    if (!n) return;
    const catalog::EntryRecord& r = n->record();
    if (r.filesLinked() == 1) return (void)say(editing_texts::kPackedSite);
    const int kind = r.contentKind();
    const fs::path file = displayedFile();
    const bool document = kind == k::Word || kind == k::Excel || kind == k::PowerPoint ||
                          kind == k::Docx || kind == k::Xlsx || kind == k::Pptx;
    std::error_code ec;
    const std::string a = address();
    const bool shown =
        (!a.empty() && a != "about:blank") ||
        (document && parts_.content->activePageWidget() == parts_.content->pageView()->pdfPanel());
    if (!shown || !fs::is_regular_file(file, ec) || (!document && kind != k::Html))
        return (void)say(editing_texts::kOnlyDocuments);
    WebPageView* page = parts_.content->pageView();
    if (kind == k::Html && page->designMode()) page->savePageTo(file);
    if (document) {
        // No copy path means the command ends without a message.
        const auto copy = ed::outsideCopyPath(file, kind);
        if (!copy) return;
        // The copy overwrites any earlier copy; a copy error is read as the outside program still
        // holding it.
        fs::copy_file(file, *copy, fs::copy_options::overwrite_existing, ec);
        // The outside program still holds the previous copy.
        if (ec) return (void)say(editing_texts::kEditorStillOpen);
        const office::OfficeProgram lo(office_, {});
        const auto args = lo.editArguments(*copy, kind);
        QStringList rest;
        // args[0] is the program, and the rest are passed as its argument list.
        for (std::size_t i = 1; i < args.size(); ++i)
            rest << QString::fromStdString(args[i]);
        if (lo.available() && startDetached(QString::fromStdString(args[0]), rest)) {
            // Only a successful start records the copy for take-back.
            outside_.handOutCopy(kind, *copy);
            return;
        }
        const bool excel = kind == k::Excel || kind == k::Xlsx;
        const bool word = kind == k::Word || kind == k::Docx;
        // Word kinds get the Word message, Excel kinds the Excel one, and any other Office kind
        // the PowerPoint one.
        return (void)say(word    ? editing_texts::kNoWord
                         : excel ? editing_texts::kNoExcel
                                 : editing_texts::kNoPowerPoint);
    }
    const fs::path book = parts_.session->folder();
    // Without a book folder there is no settings file to read, so the editor stays empty.
    const std::string editor =
        book.empty() ? std::string()
                     : readinifile(settingsfiles::setinifile(book), "htmoutedit", "editsoft");
    const fs::path program = safepath::fromGbk(editor);
    const QString target = QString::fromStdString(file.string());
    bool started = false;
    // A configured editor is used only if it names a regular file; otherwise xdg-open passes the
    // page to the desktop's default handler.
    if (!editor.empty() && fs::is_regular_file(program, ec))
        started = startDetached(QString::fromStdString(program.string()), {target});
    else
        started = startDetached(QStringLiteral("xdg-open"), {target});
    if (!started) return (void)say(editing_texts::kNoHtmlEditor);
    // The page is recorded for take-back only after a program started.
    outside_.handOutPage(file);
}

// Browse-only books take nothing back. browserState 0 from outside_.appactivate means nothing
// changed since the hand-out.
void PageEditArea::Appactivate() {
    if (parts_.content->book().browseOnly) return;
    const ed::OutsideEdit::TakeBack back = outside_.appactivate();
    if (back.browserState == 0) return;
    catalog::CatalogNode* n = currentNode();
    if (!n) return;
    const int index = parts_.content->currentIndex();
    const int kind = n->record().contentKind();
    bool stored = false;
    if (back.browserState == ed::kTakeBackPage) {
        stored =
            parts_.content->storeFileAsContent(back.file, k::Html, resourceFolderOf(back.file));
        // Showing it again rewrote the file: its new time is not an outside edit.
        outside_.handOutPage(back.file);
    } else {
        const fs::path file = displayedFile();
        std::error_code ec;
        // The copy is skipped when the returned file already is the displayed file; ec then stays
        // clear and the store goes ahead.
        if (!file.empty() && back.file != file)
            fs::copy_file(back.file, file, fs::copy_options::overwrite_existing, ec);
        if (file.empty() || ec) return (void)say(editing_texts::kTakeBackFailed);
        // Stored at once: the edits do not wait for "确认修改".
        stored = parts_.content->storeFileAsContent(file, static_cast<std::uint8_t>(kind));
    }
    // takenBack is emitted only when the store succeeded.
    if (stored) emit takenBack(index);
}

// Does nothing while the text view is read-only. From the page view it turns design mode off,
// shows the text view and changes the caption. From any other view it brings the page view forward
// with the other caption and closes the source view.
void PageEditArea::SpeedButton18Click() {
    ContentArea* content = parts_.content;
    if (content->textView()->isReadOnly()) return;
    if (pageViewInFront()) {
        WebBrowser1edit(false);
        content->showTextView();
        switch_->setText(QString::fromUtf8(editing_texts::kTxt));
        return;
    }
    // `comini`: the page view in front without loading anything.
    content->showPageView();
    switch_->setText(QString::fromUtf8(editing_texts::kCom));
    hideSource();
    catalog::CatalogNode* n = currentNode();
    // With an empty catalog or a current entry that is not Html, the dispatcher is asked for
    // naviblank 0 or 3.
    if (catalogEmpty())
        content->dispatcher().naviblank(0);
    else if (!n || n->record().contentKind() != k::Html)
        content->dispatcher().naviblank(3);
}

void PageEditArea::enterDesignModeOnLoad() {
    WebBrowser1edit(true);
    // The page as the engine writes it is the measure of a change: leaving the entry without
    // an edit stores nothing.
    const fs::path file = displayedFile();
    // An empty displayed file is not written.
    if (!file.empty()) parts_.content->pageView()->savePageTo(file);
}

void PageEditArea::followReadOnly(bool readOnly) {
    // `isdataonly` / `dataedit`: the bar is there while the entry may be edited.
    const bool edit = !readOnly && authoring(parts_);
    bar_->setVisible(edit);
    if (!edit) WebBrowser1edit(false);
}

void PageEditArea::onLoaded() {
    WebPageView* page = parts_.content->pageView();
    // After a load the bar is reset if the page came up outside design mode.
    if (!page->designMode()) bar_->setDesignMode(false);
    ed::LoadedPage p;
    p.busy = page->isBusy();
    p.address = address();
    p.browserState = loadState_;
    p.displayedFile = displayedFile();
    p.textViewReadOnly = parts_.content->textView()->isReadOnly();
    p.browseOnly = parts_.content->book().browseOnly;
    // entersDesignModeOnLoad decides from the gathered state, including the browser state taken
    // when the load started.
    if (!ed::entersDesignModeOnLoad(p)) return;
    QPointer<PageEditArea> self(this);
    // The frame count comes back asynchronously, and only pages without frames enter design mode;
    // the QPointer drops the callback if the area is gone.
    page->webView()->page()->runJavaScript(QStringLiteral("window.frames.length"),
                                           [self](const QVariant& frames) {
                                               if (self && frames.toInt() == 0)
                                                   self->enterDesignModeOnLoad();
                                           });
}

} // namespace qk::ui
