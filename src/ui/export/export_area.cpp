/*
 * Wires the export commands into the menus and runs each export on the UI thread. A click handler
 * checks the book, asks for a place with a dialog and passes it to the matching exportXTo method.
 * That method builds the book view through book(), brackets the job with busy(true) and
 * busy(false), reports failures and opens the result, then emits exported. update() sets the
 * actions' visibility and enabled state from the session; it runs on construction, on each opened
 * book and each time the export menu is about to show.
 */
#include "ui/export/export_area.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>

#include "catalog/content_kinds.h"
#include "export/chm/chm_export.h"
#include "export/epub/epub_export.h"
#include "export/files/entry_files.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/chm/chm_window.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/export/export_source.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/main/status_panels.h"
#include "ui/session/book_session.h"
#include "view/content_kind.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// "RTF文件(*.rtf)|*.RTF" as a file dialog filter: the part before the bar names the pattern.
QString dialogFilter(const std::string& delphiFilter) {
    const QString f = QString::fromUtf8(delphiFilter);
    // Only the part before the first bar is kept. With no bar, indexOf gives -1 and left(-1)
    // returns the whole string.
    return f.left(f.indexOf(QLatin1Char('|')));
}

// The number of the message the message table keeps for a missing site kit.
constexpr int kSiteKitMissingMessage = 33;

} // namespace

ExportArea::ExportArea(WindowParts parts) : QObject(parts.window), parts_(std::move(parts)) {
    auto make = [this](const char* text, const char* name, void (ExportArea::*slot)()) {
        auto* a = new QAction(u(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    chm1_ = make("生成chm文件", "chm1", &ExportArea::chm1Click);
    site_ = make("导出目录式网站", "N171", &ExportArea::N171Click);
    epub_ = make(exports::epubtext::kMenu, "EpubExport", &ExportArea::epubClick);
    entry_ = make("导出当前目录文档内容", "N188", &ExportArea::outputfile);
    branch_ = make("导出当前目录及子目录内容", "N189", &ExportArea::N189Click);

    // The whole-book exports come first, then a separator and the two entry exports; only those
    // two also go into the catalog's context menu, when it has one.
    QMenu* menu = parts_.menu(QStringLiteral("ExportMenu"), QStringLiteral("导出(&E)"));
    for (QAction* a : {chm1_, site_, epub_})
        menu->addAction(a);
    menu->addSeparator();
    menu->addAction(entry_);
    menu->addAction(branch_);
    // Refreshing on aboutToShow makes the enabled state match the session when the menu opens,
    // even without a bookOpened signal.
    connect(menu, &QMenu::aboutToShow, this, &ExportArea::update);
    if (QMenu* context = parts_.catalog->commands()->contextMenu()) {
        context->addSeparator();
        context->addAction(entry_);
        context->addAction(branch_);
    }
    connect(parts_.session, &BookSession::bookOpened, this, &ExportArea::update);
    update();
}

ExportArea::~ExportArea() = default;

void ExportArea::update() {
    const bool haveBook = parts_.session->book() != nullptr;
    // The four whole-book actions are hidden in reader mode and enabled only for a local book; the
    // entry export stays visible and needs a book with current() >= 0.
    const bool author = haveBook && parts_.session->isLocal();
    for (QAction* a : {chm1_, site_, epub_, branch_}) {
        a->setVisible(!parts_.state->readerMode);
        a->setEnabled(author);
    }
    entry_->setEnabled(haveBook && parts_.session->current() >= 0);
}

std::optional<exports::ExportBook> ExportArea::book() const {
    // Without the folder set there is no export view, so each exportXTo returns false at once.
    if (!parts_.folders) return std::nullopt;
    return exportBookOf(*parts_.session, *parts_.folders);
}

void ExportArea::busy(bool on) {
    // Calls must come in pairs: each true pushes a wait cursor that only the following false pops,
    // and the work area stays disabled in between.
    parts_.workArea->setEnabled(!on);
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // Clearing only on the way out removes the last progress line the job wrote.
    if (!on && parts_.status) parts_.status->clearLine();
}

exports::ExportReport ExportArea::report() {
    exports::ExportReport r;
    // Each progress line arrives GBK-encoded and is converted before it is shown.
    r.progress = [this](const std::string& line) {
        if (parts_.status) parts_.status->showLine(fromGbk(line));
        // Single-threaded, as the catalog must not change under the export: the line is drawn.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Failures come back with the job's result and are said once it is over.
    return r;
}

fs::path ExportArea::siteKit() const {
    // The folders are known once the window has started, after the areas were made.
    if (!kit_.empty() || !parts_.folders) return kit_;
    // Reached only when no kit was set: the default kit sits in the data folder.
    return parts_.folders->data / exports::kSiteKitFolder;
}

void ExportArea::open(const fs::path& file) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    // A set opener takes precedence over the desktop's default handler.
    if (open_)
        open_(url);
    else
        QDesktopServices::openUrl(url);
}

void ExportArea::chm1Click() {
    const catalog::CatalogBook* b = parts_.session->book();
    if (!b || b->tree.empty()) {
        parts_.notices->mymessage(u(exports::chmtext::kEmptyCatalog));
        return;
    }
    // The help-file window is made once, on first use, and reused; each click gives it a fresh
    // setup.
    if (!chm_) chm_ = std::make_unique<ChmWindow>(parts_.window);
    ChmSetup setup;
    setup.book = book();
    QMainWindow* w = parts_.window;
    // The main window's geometry and the catalog width travel with the setup, along with the
    // settings file and the opener.
    setup.window.maximized = w->isMaximized();
    setup.window.left = w->x();
    setup.window.top = w->y();
    setup.window.width = w->width();
    setup.window.height = w->height();
    setup.catalogWidth = parts_.catalog->width();
    setup.settingsFile = parts_.folders->settings / "inipz.ini";
    setup.open = open_;
    chm_->setup(std::move(setup));
    chm_->show();
    chm_->raise();
}

void ExportArea::N171Click() {
    const catalog::CatalogBook* b = parts_.session->book();
    if (!b || b->tree.empty()) {
        parts_.notices->mymessage(u(exports::sitetext::kEmptyCatalog));
        return;
    }
    // Reader mode ends silently after the empty-catalog check, and the kit is checked before the
    // folder dialog, so a missing kit never asks for a folder.
    if (parts_.state->readerMode) return;
    if (!exports::siteKitPresent(siteKit())) {
        parts_.notices->postMessage(kSiteKitMissingMessage);
        return;
    }
    const QString dir =
        QFileDialog::getExistingDirectory(parts_.window, u(exports::sitetext::kChooseFolder));
    if (dir.isEmpty()) return;
    exportSiteTo(fs::path(dir.toStdString()));
}

bool ExportArea::exportSiteTo(const fs::path& folder) {
    auto b = book();
    // The reader-mode check is repeated because this public method can run without N171Click.
    if (!b || parts_.state->readerMode) return false;
    busy(true);
    const exports::SiteJob job = exports::exportSite(*b, folder, siteKit(), report());
    busy(false);
    // kitMissing gives the same numbered message as the click handler. On success the completion
    // text gets one line per failed file, so two failures make three lines, and the generated
    // index is opened.
    if (job.kitMissing) {
        parts_.notices->postMessage(kSiteKitMissingMessage);
    } else if (!job.status) {
        parts_.notices->mymessage(QString::fromStdString(job.status.message()));
    } else {
        QString text = u(exports::sitetext::kDone);
        for (const std::string& f : job.failuresGbk)
            text += QLatin1Char('\n') + fromGbk(f);
        parts_.notices->mymessage(text);
        open(job.index);
    }
    // exported fires for failures too, once a book view exists; the return value equals its
    // argument.
    emit exported(job.status.ok());
    return job.status.ok();
}

void ExportArea::epubClick() {
    auto b = book();
    if (!b || b->tree->empty()) {
        parts_.notices->mymessage(u(exports::sitetext::kEmptyCatalog));
        return;
    }
    const QString file = QFileDialog::getSaveFileName(
        parts_.window, u(exports::epubtext::kMenu), fromGbk(b->titleGbk) + QStringLiteral(".epub"),
        dialogFilter(exports::epubtext::kFilter));
    if (file.isEmpty()) return;
    exportEpubTo(fs::path(file.toStdString()));
}

bool ExportArea::exportEpubTo(const fs::path& file) {
    auto b = book();
    if (!b || parts_.state->readerMode) return false;
    busy(true);
    const exports::EpubJob job = exports::exportEpub(*b, file, report());
    busy(false);
    // Failures go to a message box, success only to the status line, with 5000 as its duration.
    if (!job.status)
        parts_.notices->mymessage(QString::fromStdString(job.status.message()));
    else
        parts_.status->showLine(u(exports::epubtext::kDone), 5000);
    emit exported(job.status.ok());
    return job.status.ok();
}

void ExportArea::outputfile() {
    const int index = parts_.session->current();
    catalog::CatalogNode* node = parts_.session->currentNode();
    if (!node) return;
    const int kind = node->record().contentKind();
    // An unknown kind adds no extension, and a kind without a filter leaves the dialog filter
    // empty.
    const std::string ext = view::getfileext(kind).value_or("");
    QString filter;
    if (auto f = exports::kindFilter(kind)) filter = dialogFilter(*f);
    const QString file =
        QFileDialog::getSaveFileName(parts_.window, u(exports::filetext::kSaveTitle),
                                     fromGbk(node->name()) + QString::fromStdString(ext), filter);
    if (file.isEmpty()) return;
    exportEntryTo(static_cast<std::size_t>(index), fs::path(file.toStdString()));
}

bool ExportArea::exportEntryTo(std::size_t index, const fs::path& file) {
    auto b = book();
    if (!b) return false;
    // The text the editor shows now is the entry's document (edits included).
    const catalog::CatalogNode* node = b->tree->nodeAt(index);
    ContentArea* content = parts_.content;
    Status s;
    // The editor's text is saved only when all four hold: the entry is plain text, it is current,
    // the text view is active and the book allows exporting that index. Any other case exports the
    // stored file.
    if (node && node->record().contentKind() == catalog::kind::PlainText &&
        static_cast<int>(index) == parts_.session->current() &&
        content->activeView() == content->textView() && b->exportable(index)) {
        s = exports::saveReadingNotes(content->textView()->plainText(), file);
    } else {
        s = exports::exportEntryFile(*b, index, file);
    }
    // Errors of a single-entry export go only to the status line.
    if (!s) parts_.status->showLine(QString::fromStdString(s.message()), 5000);
    emit exported(s.ok());
    return s.ok();
}

void ExportArea::N189Click() {
    // Reader mode and a missing current entry both end silently, before any dialog.
    if (parts_.state->readerMode) return;
    const int index = parts_.session->current();
    if (index < 0) return;
    const QString dir =
        QFileDialog::getExistingDirectory(parts_.window, u(exports::filetext::kChooseFolder));
    if (dir.isEmpty()) return;
    exportBranchTo(static_cast<std::size_t>(index), fs::path(dir.toStdString()));
}

bool ExportArea::exportBranchTo(std::size_t index, const fs::path& folder) {
    auto b = book();
    if (!b || parts_.state->readerMode) return false;
    busy(true);
    const exports::BranchJob job = exports::exportBranch(*b, index, folder, report());
    busy(false);
    if (!job.status) {
        parts_.notices->mymessage(QString::fromStdString(job.status.message()));
    } else {
        // A successful job can still list files it could not write. They are shown one per line,
        // trimmed drops the trailing newline, and the child folder is opened either way.
        if (!job.failuresGbk.empty()) {
            QString text;
            for (const std::string& f : job.failuresGbk)
                text += fromGbk(f) + QLatin1Char('\n');
            parts_.notices->mymessage(text.trimmed());
        }
        open(job.childFolder);
    }
    emit exported(job.status.ok());
    return job.status.ok();
}

} // namespace qk::ui
