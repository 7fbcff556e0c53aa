/*
 * Wires the author's export and server menus to two jobs: building a standalone book program (or a
 * Debian package wrapping one), and registering a newly signed program version on the server.
 * N1Click checks the book's name and data, then shows an ExePanel. The panel's generate request
 * goes through Button14Click's save dialog to generateTo. generateTo and registerVersion both
 * prepare their inputs on the GUI thread, then hand the network work to runInBackground and report
 * the outcome in notices. running_, set through busy(), blocks a second job and disables the work
 * area meanwhile. Both jobs share one lazily made keyring and tell the author about a new or moved
 * update key.
 */
#include "ui/bookexe/exe_area.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <unistd.h>

#include "bookexe/book_program_input.h"
#include "bookexe/book_program_job.h"
#include "bookexe/debian_package.h"
#include "bookexe/update_key_store.h"
#include "bookexe/version_release.h"
#include "catalog/catalog_book.h"
#include "online/curl_transport.h"
#include "shell/file_util.h"
#include "shell/ini_file.h"
#include "shell/start_settings.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/bookexe/exe_panel.h"
#include "ui/bookexe/exe_texts.h"
#include "ui/bookexe/version_dialog.h"
#include "ui/keyring/keychain_secret_store.h"
#include "ui/login/background_task.h"
#include "ui/login/online_session.h"
#include "ui/main/main_state.h"
#include "ui/main/status_panels.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {

// Carries both results of the background job back to the GUI thread: the program build and, for a
// .deb output, the package build. deb is left default-constructed when no package is built.
struct Generated {
    bookexe::BookProgramResult result;
    Status deb;
};

} // namespace

// The window is the QObject parent, so this area lives as long as the window. The object names let
// the actions and the update submenu be found by name.
ExeArea::ExeArea(WindowParts parts, Hooks hooks)
    : QObject(parts.window), parts_(std::move(parts)), hooks_(std::move(hooks)) {
    QMenu* exports = parts_.menu(QStringLiteral("ExportMenu"), QStringLiteral("导出(&E)"));
    exe_ = exports->addAction(exetexts::exeMenu());
    exe_->setObjectName(QStringLiteral("N1"));
    connect(exe_, &QAction::triggered, this, &ExeArea::N1Click);
    QMenu* server = parts_.menu(QStringLiteral("ServerMenu"), QStringLiteral("服务器(&W)"));
    QMenu* updates = server->addMenu(exetexts::serverMenu());
    updates->setObjectName(QStringLiteral("N196"));
    register_ = updates->addAction(exetexts::registerMenu());
    register_->setObjectName(QStringLiteral("N197"));
    connect(register_, &QAction::triggered, this, &ExeArea::N197Click);
    // Both are an author's commands.
    for (QMenu* menu : {exports, server})
        connect(menu, &QMenu::aboutToShow, this, [this, updates] {
            const bool author = !parts_.state->readerMode;
            exe_->setVisible(author);
            updates->menuAction()->setVisible(author);
        });
}

ExePanel* ExeArea::panel() const {
    return panel_;
}

// Returns silently unless the window is authoring a local book. The book name is read from the
// start settings in the book folder. An empty name produces a notice and, if the hook is set,
// opens the book settings.
void ExeArea::N1Click() {
    BookSession* session = parts_.session;
    if (!authoring(parts_) || !session->isLocal()) return;
    const StartSettings start = readfilestart1(startSettingsFile(session->folder()));
    if (start.bookName.empty()) {
        parts_.notices->mymessage(exetexts::noBookName());
        if (hooks_.openBookSettings) hooks_.openBookSettings();
        return;
    }
    // A missing book or an empty tree leaves nothing to put into the program.
    if (!session->book() || session->book()->tree.empty()) {
        parts_.notices->mymessage(exetexts::noData());
        return;
    }
    // A new panel is made when none exists, when the QPointer has gone null after deletion, or
    // when the panel was reparented away from the window. The signals are connected only at
    // creation, so Button14Click never runs twice for one click.
    if (!panel_ || panel_->parent() != parts_.window) {
        panel_ = new ExePanel(session->folder(), parts_.window);
        connect(panel_, &ExePanel::generateRequested, this, &ExeArea::Button14Click);
        connect(panel_, &ExePanel::iconFailed, this,
                [this](const QString& why) { parts_.notices->mymessage(why); });
    }
    // Refreshed before each showing, so the icon matches the file in the book folder even if it
    // changed while the panel was hidden.
    panel_->refresh();
    panel_->show();
    panel_->raise();
}

// Loops until the user cancels or picks a usable target. The chosen path is written to
// saveinifile.ini before the writability check, so a rejected name is proposed again by the next
// dialog.
void ExeArea::Button14Click() {
    const fs::path record = parts_.session->folder() / "saveinifile.ini";
    for (;;) {
        const QString last = QString::fromStdString(readinifile(record, "exefile", "exefilename"));
        const QString file = QFileDialog::getSaveFileName(parts_.window, exetexts::saveTitle(),
                                                          last, exetexts::saveFilter());
        if (file.isEmpty()) return;
        writeinifile(record, "exefile", "exefilename", file.toStdString());
        if (panel_) panel_->hide();
        // An output that cannot be written asks for another.
        const fs::path out = file.toStdString();
        std::error_code ec;
        // A file that does not exist yet passes. An existing file must pass access(W_OK). The
        // error_code keeps exists from throwing; on an error it returns false and the path is
        // treated as new.
        if (fs::exists(out, ec) && ::access(out.c_str(), W_OK) != 0) {
            parts_.notices->mymessage(exetexts::notWritable());
            continue;
        }
        // The return value is not needed here, because generateTo reports its own failures through
        // notices and the generated signal.
        generateTo(out);
        return;
    }
}

// Returns its argument unchanged. Disabling the work area keeps the user from editing the book
// while a job reads it.
bool ExeArea::busy(bool on) {
    running_ = on;
    if (parts_.workArea) parts_.workArea->setEnabled(!on);
    return on;
}

// Returns false at once while another job runs; that case emits nothing. Otherwise it needs an
// author session with work and at least one server path. It returns true once the background job
// has started, and the real outcome arrives later through generated().
bool ExeArea::generateTo(const fs::path& output) {
    if (running_) return false;
    const OnlineSession* session = hooks_.onlineSession ? hooks_.onlineSession() : nullptr;
    if (!session || session->mode != online::LoginMode::author || !session->work ||
        session->state.paths.empty()) {
        parts_.notices->mymessage(exetexts::noServer());
        emit generated(false);
        return false;
    }
    // The output kind is chosen by suffix alone, case-sensitively: "/home/a/book.DEB" is built as
    // a plain program.
    const bool deb = QString::fromStdString(output.string()).endsWith(QStringLiteral(".deb"));
    bookexe::BookProgramInput in;
    bookexe::UpdateKeyReport report;
    // The keyring may ask to be unlocked: the window waits meanwhile.
    busy(true);
    const Status prepared = bookexe::prepareBookProgram(
        *parts_.folders, parts_.session->folder(), session->state.userId, keyring(), in, &report);
    busy(false);
    if (!prepared) {
        parts_.notices->mymessage(QString::fromStdString(prepared.message()));
        emit generated(false);
        return false;
    }
    tellKeyReport(report, in.publicKey);
    // The reader's window opens where the author's stands.
    const QMainWindow* w = parts_.window;
    // For a maximized window, normalGeometry gives the restored size, so the reader's window gets
    // a sensible unmaximized size as well as the maximized flag.
    const QRect g = w->isMaximized() ? w->normalGeometry() : w->geometry();
    in.placement = WindowPlacement{g.left(), g.top(), g.width(), g.height(), w->isMaximized()};
    // For a package, the program is first written as book.exe under tempData/exetmp-deb, and that
    // directory is created beforehand. Otherwise the program goes straight to the chosen file.
    in.output = deb ? parts_.folders->tempData / "exetmp-deb" / "book.exe" : output;
    if (deb) fileutil::ensureDir(in.output.parent_path());
    // The connection, server state and scratch folder are held by the lambda as copies or shared
    // ownership, so the background job reads nothing from parts_ or the session while it runs.
    auto ftp = std::shared_ptr<online::FtpConnection>(online::makeCurlFtpConnection());
    ftp->setSettings(session->work->settings());
    const online::ServerState state = session->state;
    const fs::path scratch = parts_.folders->tempData;
    busy(true);
    // Progress texts arrive in GBK from the worker thread. They are converted there and posted to
    // this object's thread, since the status bar may only be touched on the GUI thread.
    auto say = [this](std::string_view gbk) {
        const QString text = fromGbk(gbk);
        QMetaObject::invokeMethod(this,
                                  [this, text] { parts_.window->statusBar()->showMessage(text); });
    };
    runInBackground<Generated>(
        this,
        [ftp, state, in, deb, output, scratch, say] {
            Generated g;
            // The package is built only when the program itself was built and a .deb was asked
            // for.
            g.result = bookexe::saveexe(*ftp, state, in, say);
            if (g.result.status && deb) {
                bookexe::DebianPackageInput d;
                d.program = in.output;
                d.bookNameGbk = in.bookName;
                d.versionGbk = in.version.empty() ? "1.0.0.0" : in.version;
                fileutil::readFile(bookexe::bookIconFile(in.bookFolder), d.icon);
                // The package name is the output file name without its extension:
                // "/home/a/mybook.deb" gives "mybook".
                d.packageName = output.filename().replace_extension().string();
                g.deb = bookexe::buildDebianPackage(d, output, scratch);
            }
            return g;
        },
        [this](Generated& g) {
            // busy(false) runs before any notice, so the work area is usable again whatever the
            // outcome.
            busy(false);
            parts_.window->statusBar()->clearMessage();
            const bookexe::BookProgramResult& r = g.result;
            switch (r.failure) {
            case bookexe::ExeFailure::none:
                // A successful build's outcome rests on g.deb. For a plain program that is its
                // default value; for a package it is the package build's status, and a failed
                // status is shown.
                if (!g.deb) parts_.notices->mymessage(QString::fromStdString(g.deb.message()));
                emit generated(static_cast<bool>(g.deb));
                return;
            // Each failure with a remedy sends the author there: a missing name opens the book
            // settings, and unpublished data calls the publish hook when one is set.
            case bookexe::ExeFailure::noBookName:
                parts_.notices->mymessage(exetexts::noBookName());
                if (hooks_.openBookSettings) hooks_.openBookSettings();
                break;
            case bookexe::ExeFailure::notPublished:
                parts_.notices->mymessage(exetexts::notPublished());
                if (hooks_.publish) hooks_.publish();
                break;
            case bookexe::ExeFailure::notWritable:
                parts_.notices->mymessage(exetexts::notWritable());
                break;
            case bookexe::ExeFailure::copyFailed:
                // Only the first three characters of the scratch path precede the text;
                // "D:\tmp\book.exe" gives "D:\".
                parts_.notices->mymessage(QString::fromStdString(r.scratchCopy.string()).left(3) +
                                          exetexts::copyFailed());
                break;
            case bookexe::ExeFailure::iconFailed:
                parts_.notices->mymessage(exetexts::iconFailed());
                break;
            case bookexe::ExeFailure::other:
                // The message includes the step number from the result, encoded to GBK, followed
                // by the status message.
                parts_.notices->reportError(0, toGbk(QStringLiteral("异常X %1exe ").arg(r.step)) +
                                                   r.status.message());
                break;
            }
            // Every failure case breaks to here; only the success case returns earlier.
            emit generated(false);
        });
    return true;
}

// Made on first use and owned here, so both jobs reuse the same store for the window's lifetime.
SecretStore* ExeArea::keyring() {
    if (!keyring_) keyring_ = makeKeychainSecretStore();
    return keyring_.get();
}

// Silent unless the key was just made or moved. A made key is named together with where it is
// kept. A moved key's text already names the keyring. Both end with the backup advice.
void ExeArea::tellKeyReport(const bookexe::UpdateKeyReport& report, const std::string& publicKey) {
    if (!report.made && !report.moved) return;
    const QString print = QString::fromStdString(bookexe::keyFingerprint(publicKey));
    const QString where = report.home == bookexe::UpdateKeyHome::keyring ? exetexts::keyInKeyring()
                                                                         : exetexts::keyInFile();
    // Once per key: a lost key can no longer update readers' copies, so the author hears of it.
    parts_.notices->mymessage(
        (report.made ? exetexts::keyMade(print) + where : exetexts::keyMoved(print)) +
        exetexts::keyBackup());
}

// Uses the same gate as N1Click plus an author session with work; unlike generateTo, it does not
// require server paths here.
void ExeArea::N197Click() {
    if (!authoring(parts_) || !parts_.session->isLocal()) return;
    const OnlineSession* session = hooks_.onlineSession ? hooks_.onlineSession() : nullptr;
    if (!session || session->mode != online::LoginMode::author || !session->work) {
        parts_.notices->mymessage(exetexts::noServer());
        return;
    }
    // The dialog is made once and reused while it lives. The registered address is read from the
    // book folder only at creation.
    if (!versions_) {
        versions_ = new VersionDialog(fromGbk(bookexe::registeredAddress(parts_.session->folder())),
                                      parts_.window);
        connect(versions_, &VersionDialog::Button2Click, this, &ExeArea::registerVersion);
    }
    versions_->show();
    versions_->raise();
}

// Returns silently when the dialog is gone, there is no session with work, or a job is already
// running. The password is converted to GBK before use.
void ExeArea::registerVersion() {
    const OnlineSession* session = hooks_.onlineSession ? hooks_.onlineSession() : nullptr;
    if (!versions_ || !session || !session->work || running_) return;
    bookexe::ReleaseInput in;
    in.program = versions_->program();
    in.password = toGbk(versions_->password());
    in.bookFolder = parts_.session->folder();
    in.scratch = parts_.folders->tempData;
    bookexe::UpdateKeyReport report;
    busy(true);
    // The key is loaded, or made, synchronously, with the work area disabled around the call.
    const Status loaded = bookexe::loadOrMakeUpdateKey(
        bookexe::updateKeyPlace(*parts_.folders, session->state.userId, keyring()), in.keys,
        &report);
    busy(false);
    if (!loaded) {
        parts_.notices->mymessage(QString::fromStdString(loaded.message()));
        return;
    }
    tellKeyReport(report, in.keys.publicKey);
    auto ftp = std::shared_ptr<online::FtpConnection>(online::makeCurlFtpConnection());
    ftp->setSettings(session->work->settings());
    auto http = std::shared_ptr<online::HttpClient>(online::makeCurlHttpClient());
    const online::ServerState state = session->state;
    busy(true);
    runInBackground<bookexe::ReleaseResult>(
        this, [ftp, http, state, in] { return bookexe::releaseProgram(*ftp, *http, state, in); },
        [this](bookexe::ReleaseResult& r) {
            busy(false);
            // Only success closes the dialog and shows the download address. Refused, network and
            // other failures leave it open so the author can try again.
            switch (r.failure) {
            case bookexe::ReleaseFailure::none:
                parts_.notices->mymessage(exetexts::registered() + fromGbk(r.downloadAddress));
                if (versions_) versions_->close();
                return;
            case bookexe::ReleaseFailure::refused:
                parts_.notices->mymessage(exetexts::registerRefused());
                return;
            case bookexe::ReleaseFailure::network:
                parts_.notices->mymessage(exetexts::registerFailed());
                return;
            default:
                parts_.notices->mymessage(QString::fromStdString(r.status.message()));
            }
        });
}

} // namespace qk::ui
