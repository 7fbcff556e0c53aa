/*
 * Builds the page tool bar's new-document and conversion menus and runs their commands against the
 * open book. Every action that has a slot runs through quietly(), so an exception becomes an error
 * notice instead of escaping the Qt slot. A command first checks the entry that is shown. It then
 * runs the office program on a worker thread through OfficeJob, with a cancel flag. Back on the UI
 * thread, it stores the result into the book through the office library, shows the entry again and
 * emits bookChanged. Temporary files go under a per-book scratch folder, and the running Word and
 * Excel numbers keep file names apart within one run.
 */
#include "ui/office/office_area.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "search/entry_text.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/app/program_texts.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/change/asker.h"
#include "ui/change/change_texts.h"
#include "ui/content/content_area.h"
#include "ui/content/web_page_view.h"
#include "ui/editing/page_edit_bar.h"
#include "ui/links/page_commands.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/office/office_job.h"
#include "ui/office/office_texts.h"
#include "ui/session/book_session.h"
#include "view/content_kind.h"

namespace qk::ui {

namespace fs = std::filesystem;
namespace k = catalog::kind;
namespace t = office_texts;

namespace {

// Runs f and turns any exception that escapes it into an error report with code 0. A standard
// exception reports its UTF-8 text converted to GBK; any other throw reports a fixed label.
// Without notices, the exception is swallowed.
template <class F> void quietly(Notices* notices, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        if (notices) notices->reportError(0, toGbk(QString::fromUtf8(e.what())));
    } catch (...) {
        if (notices) notices->reportError(0, "office");
    }
}

} // namespace

// boxAsker_ owns the default asker and asker_ starts out pointing at it. setAsker can swap in
// another asker, while the owned one stays alive until the area is destroyed.
OfficeArea::OfficeArea(WindowParts parts, PageEditBar* bar, PageCommands* pageCommands)
    : QObject(parts.window), parts_(std::move(parts)),
      boxAsker_(std::make_unique<BoxAsker>(parts_.window, texts::applicationTitle())),
      asker_(boxAsker_.get()) {
    Notices* n = parts_.notices;
    // item adds a captioned action with a form object name to a menu. A null slot leaves the
    // action unconnected, so triggering it does nothing.
    auto item = [this, n](QMenu* menu, const char* name, const char* caption,
                          void (OfficeArea::*slot)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(a, &QAction::triggered, this,
                    [this, n, slot] { quietly(n, [&] { (this->*slot)(); }); });
        return a;
    };
    // Both menus are parented to the window, which frees them. Their object names are what
    // action() and lookups by name rely on.
    newMenu_ = new QMenu(parts_.window);
    newMenu_->setObjectName(QStringLiteral("PopupMenu5"));
    item(newMenu_, "Word1", t::kWord, &OfficeArea::Word1Click);
    item(newMenu_, "EE1", t::kExcel, &OfficeArea::EE1Click);

    convertMenu_ = new QMenu(parts_.window);
    convertMenu_->setObjectName(QStringLiteral("PopupMenu7"));
    item(convertMenu_, "N84", t::kWordToText, &OfficeArea::N84Click);
    item(convertMenu_, "N85", t::kWordToPage, &OfficeArea::N85Click);
    item(convertMenu_, "word5", t::kAllWordToPages, &OfficeArea::word5Click);
    item(convertMenu_, "N87", t::kPageToText, &OfficeArea::N87Click);
    item(convertMenu_, "N93", t::kAllPagesToText, nullptr); // does nothing, as it always did
    // The picture conversion action belongs to PageCommands and is shared, not copied. It appears
    // in this menu only when PageCommands offers an action named N195.
    if (pageCommands)
        if (QAction* picture = pageCommands->action(QStringLiteral("N195")))
            convertMenu_->addAction(picture);
    // Without a page edit bar the menus are still built and can be reached through newMenu(),
    // convertMenu() and action().
    if (bar) {
        bar->newButton()->setMenu(newMenu_);
        bar->convertButton()->setMenu(convertMenu_);
    }
}

OfficeArea::~OfficeArea() = default;

// Searches both menus in order by object name, which includes the shared N195 action. Returns
// nullptr when no action matches.
QAction* OfficeArea::action(const char* objectName) const {
    for (QMenu* m : {newMenu_, convertMenu_})
        for (QAction* a : m->actions())
            if (a->objectName() == QLatin1String(objectName)) return a;
    return nullptr;
}

// Shows a notice, decoding the text from GBK when gbk is set and from UTF-8 otherwise. It always
// returns false, so a check can use return message(...) as its failure result.
bool OfficeArea::message(const char* text, bool gbk) {
    parts_.notices->mymessage(gbk ? fromGbk(text) : QString::fromUtf8(text));
    return false;
}

fs::path OfficeArea::scratch() const {
    // The book's subfolder of the program's temporary folder.
    const fs::path temp =
        parts_.folders->temp.empty() ? fs::temp_directory_path() : parts_.folders->temp;
    // With bookId "abc" and an empty temp setting, this gives <system temp>/office-abc. Each book
    // therefore gets its own scratch folder.
    return temp / ("office-" + parts_.state->bookId);
}

// Collects the folders and the GBK book id and user name that the office library needs to store a
// result into an entry, plus the scratch folder from scratch().
office::OfficePlaces OfficeArea::places() const {
    office::OfficePlaces p;
    p.content.working = parts_.session->folder();
    p.content.tempData = parts_.folders->tempData;
    p.content.bookIdGbk = parts_.state->bookId;
    p.content.userNameGbk = parts_.state->userName;
    p.content.tempWork = parts_.folders->tempWork;
    p.scratch = scratch();
    return p;
}

void OfficeArea::Word1Click() {
    newDocument(false);
}

void OfficeArea::EE1Click() {
    newDocument(true);
}

// The steps are: require an editable book (which also stores pending edits), make sure the office
// program is available, build or reuse the blank template, copy it to a numbered temporary file,
// and add that file as a new entry.
void OfficeArea::newDocument(bool excel) {
    if (!bookForEditing(parts_)) return;
    office::OfficeProgram lo({}, scratch() / "lo");
    if (!lo.available()) return (void)message(office::kWordStartFailed);
    fs::path blank;
    Status st;
    // The template is made once, in the home folder, and kept.
    OfficeJob::run(
        parts_.window, QString::fromUtf8(t::kMaking), [&](const std::atomic<bool>& cancel) {
            lo.setCancelFlag(&cancel);
            // The worker assigns st and blank by reference. They are read only after run()
            // returns, and run() joins the worker thread before returning.
            st = office::blankTemplate(lo, parts_.folders->home / "office", excel, blank);
        });
    if (!st) return (void)message(office::kWordStartFailed);
    // Word and Excel documents are numbered separately. The first of each is named tmp1, and the
    // template's extension tells the two apart.
    const int number = excel ? ++excelNumber_ : ++wordNumber_;
    const fs::path folder = parts_.content->dispatcher().settings().tempContentFolder;
    // The dispatcher's temporary content folder is used when it is set; when it is empty, the file
    // goes into scratch().
    const fs::path file = (folder.empty() ? scratch() : folder) /
                          ("tmp" + std::to_string(number) + blank.extension().string());
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // overwrite_existing lets a number reused in a later program run replace a file left over from
    // an earlier run, since the counters start again at 1.
    fs::copy_file(blank, file, fs::copy_options::overwrite_existing, ec);
    if (ec) return (void)message(office::kWordStartFailed);
    // `myaddml(1)`: the entry after the current one takes the document and shows it.
    parts_.catalog->commands()->addEntry(catalog::AddMode::after, safepath::toGbk(file));
    // currentIndex() is read after addEntry, so it names the entry the content area shows once the
    // new entry has been added.
    emit bookChanged(parts_.content->currentIndex());
}

// Looks up the current entry and writes it to node before any check, so node may be set even when
// the method returns false. On any refusal it shows the reason and returns false.
bool OfficeArea::checkWordShown(catalog::CatalogNode*& node) {
    catalog::CatalogBook* book = parts_.session->book();
    const int index = parts_.content->currentIndex();
    node = book && index >= 0 ? book->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
    if (!node) return message(change_texts::kNoEntries);
    if (node->record().linkKind() != 0) return message(office::kOutsideLinkRefused);
    const std::string address = parts_.content->pageView()->currentAddress();
    const std::string shown = parts_.content->dispatcher().displayedFile().filename().string();
    // Documents are shown converted, in the PDF view.
    const bool documentShown =
        (!address.empty() && address != "about:blank") ||
        parts_.content->activePageWidget() == parts_.content->pageView()->pdfPanel();
    // The file-name test is a substring match on the lowercased name. For example, "Report.DOCX"
    // becomes "report.docx", which contains ".doc" and passes.
    if (!documentShown || gbk::lower(shown).find(".doc") == std::string::npos)
        return message(office::kNotWordRefused);
    return true;
}

// Converts one document for node. The worker runs toPage or toText; then, on the UI thread, the
// page or text is stored into the book, the output folder is deleted, and the entry is shown
// again.
bool OfficeArea::convertShown(catalog::CatalogNode* node, const fs::path& document,
                              office::Target target, const QString& label) {
    // A document shown converted holds no edits of its own to store first.
    catalog::CatalogBook* book = authoring(parts_) ? parts_.session->book() : nullptr;
    if (!book) return false;
    office::OfficeProgram lo({}, scratch() / "lo");
    if (!lo.available()) return message(office::kWordStartFailed);
    // Each call gets a fresh temphtmN output folder under scratch(), numbered from excelNumber_,
    // so conversions that follow one another never share a folder.
    const int number = ++excelNumber_;
    const fs::path out = scratch() / ("temphtm" + std::to_string(number));
    Status st;
    fs::path page;
    std::string text;
    const bool done = OfficeJob::run(parts_.window, label, [&](const std::atomic<bool>& cancel) {
        lo.setCancelFlag(&cancel);
        st = target == office::Target::Page ? lo.toPage(document, out, page)
                                            : lo.toText(document, out, text);
    });
    std::error_code ec;
    // A cancelled run stores nothing. The partial output folder is removed and no message is
    // shown.
    if (!done) {
        fs::remove_all(out, ec);
        return false;
    }
    // Storing happens here rather than on the worker, so the book changes only on the UI thread. A
    // failure from either the conversion or the store reaches the single message below through st.
    if (st) {
        const office::OfficePlaces p = places();
        st = target == office::Target::Page ? office::storePage(*book, *node, page, p)
                                            : office::storeText(*book, *node, text, p);
    }
    // The output folder is removed whether or not storing succeeded.
    fs::remove_all(out, ec);
    if (!st) {
        parts_.notices->mymessage(QString::fromStdString(st.message()));
        return false;
    }
    // The index is looked up again from the node rather than taken from currentIndex(). This lets
    // word5Click show each converted entry in turn.
    const int index = static_cast<int>(book->tree.indexOf(node));
    parts_.content->showEntry(index);
    emit bookChanged(index);
    return true;
}

// Converts the displayed file of the shown Word entry into a page stored in that same entry.
void OfficeArea::N85Click() {
    catalog::CatalogNode* node = nullptr;
    if (!checkWordShown(node)) return;
    convertShown(node, parts_.content->dispatcher().displayedFile(), office::Target::Page,
                 QString::fromUtf8(t::kConverting));
}

// The text counterpart of N85Click: the same checks, with the result stored as the entry's text.
void OfficeArea::N84Click() {
    catalog::CatalogNode* node = nullptr;
    if (!checkWordShown(node)) return;
    convertShown(node, parts_.content->dispatcher().displayedFile(), office::Target::Text,
                 QString::fromUtf8(t::kConverting));
}

// Converts every Word entry that is not an outside link into a page, in catalog order, after the
// user confirms.
void OfficeArea::word5Click() {
    catalog::CatalogBook* book = parts_.session->book();
    if (!book || book->tree.empty()) return;
    if (asker_->ask(QString::fromUtf8(t::kAskAllWord), false) != Answer::Yes) return;
    const int current = parts_.content->currentIndex();
    // If the current entry is an outside link, the whole run is refused, as the single-entry
    // commands refuse it.
    if (catalog::CatalogNode* n =
            current >= 0 ? book->tree.nodeAt(static_cast<std::size_t>(current)) : nullptr;
        n && n->record().linkKind() != 0)
        return (void)message(office::kOutsideLinkRefused);
    if (!bookForEditing(parts_)) return;
    // A probe with empty folders only tests that the office program can start, before any entry is
    // touched.
    office::OfficeProgram probe({}, {});
    if (!probe.available()) return (void)message(office::kWordStartFailedNoConvert);
    // Catalog order; the list is taken first, since converting changes the records.
    std::vector<catalog::CatalogNode*> words;
    for (catalog::CatalogNode* n : book->tree.order())
        if (office::isWordKind(n->record().contentKind()) && n->record().linkKind() == 0)
            words.push_back(n);
    const office::OfficePlaces p = places();
    std::size_t i = 0;
    for (catalog::CatalogNode* n : words) {
        ++i;
        const int number = ++wordNumber_;
        // Each entry's content is written to scratch()/tmpN plus the extension of its content
        // kind, converted from that file, and the file is deleted afterwards.
        const fs::path doc = p.scratch / ("tmp" + std::to_string(number) +
                                          *view::getfileext(n->record().contentKind()));
        // A failed write ends the run. Entries already converted stay converted.
        if (!office::writeEntryContent(*book, *n, p.content.working, doc)) break;
        // The label shows progress. For example, the third of five entries, named X, reads as the
        // converting text followed by " 3/5 X".
        const QString label = QString::fromUtf8(t::kConverting) +
                              QStringLiteral(" %1/%2 ").arg(i).arg(words.size()) +
                              fromGbk(n->name());
        const bool ok = convertShown(n, doc, office::Target::Page, label);
        fileutil::removeQuietly(doc);
        if (!ok) break; // the first failure ends the run
    }
}

void OfficeArea::N87Click() {
    catalog::CatalogBook* book = parts_.session->book();
    const int index = parts_.content->currentIndex();
    catalog::CatalogNode* node =
        book && index >= 0 ? book->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
    // The checks mirror checkWordShown, except that the page view must show a real address.
    if (!node) return (void)message(change_texts::kNoEntries);
    if (node->record().linkKind() != 0) return (void)message(office::kOutsideLinkRefused);
    const std::string address = parts_.content->pageView()->currentAddress();
    const std::string shown =
        gbk::lower(parts_.content->dispatcher().displayedFile().filename().string());
    // The name test is a substring match on the lowercased name, so ".html" and ".mhtml" pass as
    // well as ".htm" and ".mht".
    if (address.empty() || address == "about:blank" ||
        (shown.find(".htm") == std::string::npos && shown.find(".mht") == std::string::npos))
        return (void)message(office::kNotPageRefused);
    // bookForEditing runs before the script is started, so pending edits are stored while the
    // index still names the right entry.
    if (!bookForEditing(parts_)) return;
    // The page's visible text as the engine shows it.
    QPointer<OfficeArea> self(this);
    parts_.content->pageView()->webView()->page()->runJavaScript(
        QStringLiteral("document.body ? document.body.innerText.trim() : ''"),
        [self, index](const QVariant& v) {
            if (!self) return;
            quietly(self->parts_.notices, [&] {
                catalog::CatalogBook* b = self->parts_.session->book();
                catalog::CatalogNode* n =
                    b ? b->tree.nodeAt(static_cast<std::size_t>(index)) : nullptr;
                if (!n) return;
                // The engine's string is converted to GBK before it is stored. A failed store
                // shows its message and leaves the view unchanged.
                if (Status st = office::storeText(*b, *n, toGbk(v.toString()), self->places()); !st)
                    return self->parts_.notices->mymessage(QString::fromStdString(st.message()));
                self->parts_.content->showEntry(index);
                emit self->bookChanged(index);
            });
        });
}

} // namespace qk::ui
