/*
 * Handles a book program's own updates at start-up. It reads what the running program carries
 * (book fields, icon, public key, version strings), shows that identity in the window, and checks
 * a server for newer versions. carriesBook must run first, since showIdentity, checkForUpdate and
 * bookAddress all read the info_ it fills. The reader's check runs synchronously and the author's
 * in the background; carryOut turns either outcome into notices, opened links or a delayed
 * download. A verified download sets updaterPending_, asks the window to close, and
 * startUpdaterAtEnd launches the updater detached when the application quits.
 */
#include "ui/bookexe/program_update_controller.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "bookexe/icon_file.h"
#include "bookexe/self_update.h"
#include "bookexe/update_check.h"
#include "online/curl_transport.h"
#include "online/login_support.h"
#include "shell/delphi_time.h"
#include "shell/version.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/bookexe/exe_texts.h"
#include "ui/login/background_task.h"
#include "ui/login/login_window.h"
#include "ui/main/main_state.h"

namespace qk::ui {

namespace {

// A reader's download starts this many milliseconds after the check decides on it, from the event
// loop rather than inside carryOut.
constexpr int kDownloadDelayMs = 500;
// Passed as both values of setTimeoutMs for each check request.
constexpr int kCheckTimeoutMs = 8000;

} // namespace

ProgramUpdateController::ProgramUpdateController(WindowParts parts, Hooks hooks)
    : QObject(parts.window), parts_(std::move(parts)), hooks_(std::move(hooks)) {
    // Kept as a replaceable member; by default it hands the address to the desktop's handler.
    openUrl_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

// The result is cached. loaded_ is set before reading, so a failed read is not retried, and a
// failed read resets info_ to its defaults.
bool ProgramUpdateController::carriesBook() {
    if (loaded_) return info_.hasBook;
    loaded_ = true;
    const std::filesystem::path program = parts_.folders->programFile;
    if (program.empty()) return false;
    if (!bookexe::readProgramInfo(program, info_)) info_ = {};
    // This copy started: what an earlier update left behind goes.
    if (info_.hasBook) bookexe::removeUpdateLeftovers(program);
    return info_.hasBook;
}

std::string ProgramUpdateController::bookAddress() const {
    return "http://" + info_.fields.address;
}

// Does nothing for a program without a book. The version label is looked up by object name and
// skipped if absent. The window icon changes only when the carried icon converts to PNG data that
// loads.
void ProgramUpdateController::showIdentity() {
    if (!info_.hasBook) return;
    QMainWindow* w = parts_.window;
    if (auto* version = w->findChild<QLabel*>(QStringLiteral("StatusBar1Version")))
        version->setText(exetexts::versionPanel(fromGbk(info_.fields.version)));
    const std::string png = bookexe::iconAsPng(info_.icon);
    QPixmap picture;
    if (!png.empty() && picture.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                             static_cast<uint>(png.size())))
        QApplication::setWindowIcon(QIcon(picture));
    // The author's version strings: the about box of the book.
    QMenu* help = parts_.menu(QStringLiteral("HelpMenu"), QStringLiteral("帮助(&H)"));
    QAction* about = help->addAction(exetexts::about());
    about->setObjectName(QStringLiteral("AboutBook"));
    connect(about, &QAction::triggered, this, [this] {
        QString text = fromGbk(info_.fields.bookName) + QStringLiteral("\n") +
                       exetexts::versionPanel(fromGbk(info_.fields.version));
        for (const auto& [key, value] : info_.versionStrings)
            text += QStringLiteral("\n") + QString::fromStdString(key) + QStringLiteral(": ") +
                    fromGbk(value);
        QMessageBox::about(parts_.window, exetexts::about(), text);
    });
}

// A reader checks one address built from the book's address and its version. An author checks the
// list derived from the home folder and kVersion.
bookexe::StartCheckInput ProgramUpdateController::checkInput(bool reader) const {
    const FolderSet& folders = *parts_.folders;
    const std::filesystem::path programDir = folders.programFile.parent_path();
    bookexe::StartCheckInput in;
    in.reader = reader;
    if (reader)
        in.addresses = {bookexe::versionCheckAddress(bookAddress(), info_.fields.version)};
    else
        in.addresses = bookexe::authorCheckAddresses(folders.home, kVersion);
    in.stampFile = folders.settings / "inifile.ini";
    in.writableLocation = bookexe::locationWritable(programDir);
    in.offlineReading = reader && hooks_.offlineReading && hooks_.offlineReading();
    std::string host;
    int port = 0;
    std::error_code ec;
    // Any of three signs sets the flag: a "notestline" file beside the program, a proxy host saved
    // in the home folder, or a proxy in the environment. The host and port found are not kept.
    in.proxyOrNoTest = std::filesystem::exists(programDir / "notestline", ec) ||
                       !online::loadProxySettings(folders.home).host.empty() ||
                       online::systemProxyFromEnvironment(host, port);
    in.now = dtime::now();
    return in;
}

namespace {

// The check's client: the proxy of "qkProxy.ini" (its password stays in the keyring: a proxy
// that wants one answers with a failure, which lets the login go on).
std::shared_ptr<online::HttpClient> checkClient(const FolderSet& folders) {
    auto http = std::shared_ptr<online::HttpClient>(online::makeCurlHttpClient());
    http->setTimeoutMs(kCheckTimeoutMs, kCheckTimeoutMs);
    online::ProxySettings proxy = online::loadProxySettings(folders.home);
    if (!proxy.host.empty()) http->setProxy(proxy);
    return http;
}

// A program whose file name contains "qkpusoft" is the updater run, which skips both checks.
bool isUpdaterRun(const std::filesystem::path& program) {
    return program.filename().string().find("qkpusoft") != std::string::npos;
}

} // namespace

// Returns true when the program should stop. The reader's check blocks the GUI thread, bounded by
// the check timeouts. Without a book or public key, nothing is checked.
bool ProgramUpdateController::checkForUpdate() {
    if (!info_.hasBook || info_.publicKey.empty() || isUpdaterRun(parts_.folders->programFile))
        return false;
    const bookexe::StartCheckInput in = checkInput(true);
    return carryOut(bookexe::testupsoft(*checkClient(*parts_.folders), in), true);
}

// The login window is held by QPointer because it may be closed before the answer arrives.
void ProgramUpdateController::checkAuthorVersion(LoginWindow* login) {
    if (!login || isUpdaterRun(parts_.folders->programFile)) return;
    const bookexe::StartCheckInput in = checkInput(false);
    auto http = checkClient(*parts_.folders);
    QPointer<LoginWindow> window(login);
    runInBackground<bookexe::StartCheck>(
        this, [http, in] { return bookexe::testupsoft(*http, in); },
        [this, window](bookexe::StartCheck& check) {
            if (!carryOut(check, false)) return;
            // Closing the login window that waits ends the program; after a login the window.
            if (window && window->isVisible())
                window->close();
            else if (hooks_.requestClose)
                hooks_.requestClose();
        });
}

void ProgramUpdateController::openAddress(const std::string& gbkAddress) {
    if (openUrl_) openUrl_(QUrl(fromGbk(gbkAddress)));
}

// Returns true only for a network failure or a forced update, the cases where the program should
// not go on; every other outcome only informs.
bool ProgramUpdateController::carryOut(const bookexe::StartCheck& check, bool reader) {
    switch (check.outcome) {
    case bookexe::CheckOutcome::goOn:
        return false;
    case bookexe::CheckOutcome::readOnly:
        parts_.notices->mymessage(exetexts::readOnlyLocation());
        return false;
    case bookexe::CheckOutcome::proxyNote:
        parts_.notices->mymessage(exetexts::proxyHint(check.textNumber));
        return false;
    case bookexe::CheckOutcome::networkDown:
        parts_.notices->mymessage(exetexts::networkDown(check.textNumber));
        return true;
    case bookexe::CheckOutcome::update:
        break;
    }
    switch (check.reply.kind) {
    case bookexe::Softpath::download:
        if (reader) {
            const std::string address = check.reply.address;
            // The timer uses this as its context, so the download is dropped if the controller is
            // destroyed first.
            QTimer::singleShot(kDownloadDelayMs, this,
                               [this, address] { downloadUpdate(address); });
            return false;
        }
        // The author's own program is not replaced from the net: the author is pointed to it.
        openAddress(check.reply.address);
        parts_.notices->mymessage(exetexts::hintUpdate());
        return false;
    case bookexe::Softpath::hint:
        openAddress(check.reply.address);
        parts_.notices->mymessage(exetexts::hintUpdate());
        return false;
    case bookexe::Softpath::force:
        openAddress(check.reply.address);
        parts_.notices->mymessage(exetexts::forceUpdate());
        return true;
    // Any other reply kind lets the program go on.
    default:
        return false;
    }
}

// The public key is copied from the running program, so the download is verified against the key
// this copy carries. On failure the current version keeps running, and the reason goes to stderr
// and a notice.
void ProgramUpdateController::downloadUpdate(const std::string& address) {
    const std::filesystem::path programDir = parts_.folders->programFile.parent_path();
    const std::string key = info_.publicKey;
    auto http = std::shared_ptr<online::HttpClient>(online::makeCurlHttpClient());
    runInBackground<Status>(
        this,
        [http, address, programDir, key] {
            return bookexe::downloadUpdate(*http, address, programDir, key);
        },
        [this](Status& done) {
            if (!done) {
                std::fprintf(stderr, "qkbook: update refused: %s\n", done.message().c_str());
                parts_.notices->mymessage(exetexts::unsignedUpdate() + QStringLiteral("\n") +
                                          QString::fromStdString(done.message()));
                return;
            }
            // The new copy starts once this one has ended.
            std::fprintf(stderr, "qkbook: update downloaded and verified\n");
            // The updater starts only from aboutToQuit, once this copy is ending; the close
            // request leads there.
            updaterPending_ = true;
            connect(qApp, &QCoreApplication::aboutToQuit, this,
                    &ProgramUpdateController::startUpdaterAtEnd);
            if (hooks_.requestClose) hooks_.requestClose();
        });
}

// Clearing the flag first makes any later call do nothing. Nothing is started when no updater is
// found or the list cannot be written.
void ProgramUpdateController::startUpdaterAtEnd() {
    if (!updaterPending_) return;
    updaterPending_ = false;
    const std::filesystem::path program = parts_.folders->programFile;
    // Checked again: the folder may have changed while the program ran.
    const std::filesystem::path updater =
        bookexe::pendingUpdater(program.parent_path(), info_.publicKey);
    if (updater.empty() || !bookexe::writeUpdaterList(program.parent_path(), program)) return;
    QProcess::startDetached(QString::fromStdString(updater.string()), {});
}

} // namespace qk::ui
