#include "ui/bookexe/program_update_controller.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "bookexe/icon_file.h"
#include "bookexe/self_update.h"
#include "bookexe/update_check.h"
#include "online/curl_transport.h"
#include "shell/delphi_time.h"
#include "ui/app/gbk_text.h"
#include "ui/app/notices.h"
#include "ui/bookexe/exe_texts.h"
#include "ui/login/background_task.h"
#include "ui/main/main_state.h"

namespace qk::ui {

namespace {

constexpr int kDownloadDelayMs = 500;
constexpr int kCheckTimeoutMs = 8000;

} // namespace

ProgramUpdateController::ProgramUpdateController(WindowParts parts, Hooks hooks)
    : QObject(parts.window), parts_(std::move(parts)), hooks_(std::move(hooks)) {}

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

void ProgramUpdateController::showIdentity() {
    if (!info_.hasBook) return;
    QMainWindow* w = parts_.window;
    if (!info_.fields.bookName.empty()) w->setWindowTitle(fromGbk(info_.fields.bookName));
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

void ProgramUpdateController::checkForUpdate() {
    if (!info_.hasBook || info_.publicKey.empty()) return;
    const std::filesystem::path programDir = parts_.folders->programFile.parent_path();
    const std::filesystem::path stamp = parts_.folders->settings / "inifile.ini";
    const double now = dtime::now();
    if (!bookexe::versionCheckDue(stamp, now)) return;
    auto http = std::shared_ptr<online::HttpClient>(online::makeCurlHttpClient());
    http->setTimeoutMs(kCheckTimeoutMs, kCheckTimeoutMs);
    const bookexe::VersionCheck check = bookexe::jcnewversion(
        *http, bookexe::versionCheckAddress(bookAddress(), info_.fields.version), stamp,
        bookexe::locationWritable(programDir), now);
    switch (check.answer) {
    case 0:
        parts_.notices->mymessage(exetexts::readOnlyLocation());
        return;
    case 3:
        // A reader may read what is cached; the login goes on with the note.
        parts_.notices->mymessage(exetexts::proxyHint());
        return;
    case 2:
        return;
    default:
        break;
    }
    switch (check.reply.kind) {
    case bookexe::Softpath::download: {
        const std::string address = check.reply.address;
        QTimer::singleShot(kDownloadDelayMs, this, [this, address] { downloadUpdate(address); });
        break;
    }
    case bookexe::Softpath::hint:
        QDesktopServices::openUrl(QUrl(fromGbk(check.reply.address)));
        parts_.notices->mymessage(exetexts::hintUpdate());
        break;
    case bookexe::Softpath::force:
        QDesktopServices::openUrl(QUrl(fromGbk(check.reply.address)));
        parts_.notices->mymessage(exetexts::forceUpdate());
        if (hooks_.requestClose) hooks_.requestClose();
        break;
    default:
        break;
    }
}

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
            updaterPending_ = true;
            connect(qApp, &QCoreApplication::aboutToQuit, this,
                    &ProgramUpdateController::startUpdaterAtEnd);
            if (hooks_.requestClose) hooks_.requestClose();
        });
}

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
