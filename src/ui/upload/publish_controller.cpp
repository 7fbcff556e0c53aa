/*
 * Runs publishing of the open book in the background. `ensureServer` takes a connection and server
 * state from the author's login when none is set, and it requires a local open book. `startJob`
 * saves the entry and the catalog, marks the session busy, disables the work area and runs a
 * `PublishJob` on a worker. `finish` runs on the UI thread: it undoes that state, keeps the
 * report, updates the not-uploaded flag and saves the catalog again. `publishing_` refuses a
 * second run, and while it is set the server and connection cannot be replaced.
 */
#include "ui/upload/publish_controller.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "online/curl_transport.h"
#include "shell/folders.h"
#include "ui/app/message_box.h"
#include "ui/app/notices.h"
#include "ui/content/content_area.h"
#include "ui/login/background_task.h"
#include "ui/login/online_session.h"
#include "ui/main/main_state.h"
#include "ui/reader/reader_texts.h"
#include "ui/session/book_session.h"
#include "ui/upload/upload_panel_widget.h"

namespace qk::ui {

PublishController::PublishController(WindowParts parts, Hooks hooks)
    : QObject(parts.window), parts_(std::move(parts)), hooks_(std::move(hooks)) {
    panel_ = new UploadPanelWidget(parts_.window);
    // Notices from the upload panel go to the window's notices.
    connect(panel_, &UploadPanelWidget::noticeRaised, this,
            [this](const QString& text) { parts_.notices->mymessage(text); });
    QMenu* file = parts_.menu(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"));
    action_ = new QAction(readertexts::uploadAll(), file);
    action_->setObjectName(QStringLiteral("UploadAll"));
    // The menu ignores whether the run could start; `startJob` has already shown why not.
    connect(action_, &QAction::triggered, this, [this] { upalldataClick(); });
    file->addAction(action_);
}

PublishController::~PublishController() = default;

void PublishController::setVisible(bool visible) {
    action_->setVisible(visible);
}

void PublishController::setPublishServer(online::ServerState state,
                                         std::unique_ptr<online::FtpConnection> ftp) {
    if (publishing_) return; // the running upload keeps its connection
    server_ = std::make_unique<online::ServerState>(std::move(state));
    ftp_ = std::move(ftp);
}

void PublishController::forgetPublishServer() {
    if (publishing_) return; // the running upload keeps its connection
    ftp_.reset();
    server_.reset();
}

bool PublishController::upalldataClick() {
    // A full publish with no `after` callback, so `finish` shows the failure message itself.
    return startJob([](online::PublishJob& job, catalog::CatalogBook& book,
                       const online::PublishOptions& o) { return job.run(book, o); });
}

bool PublishController::uploadSearchData() {
    return startJob([](online::PublishJob& job, catalog::CatalogBook& book,
                       const online::PublishOptions& o) { return job.runSearchData(book, o); });
}

bool PublishController::ensureServer() {
    // The author's login names the server: publishing gets a connection of its own to it.
    if (!ftp_) {
        // A missing hook or no login leaves `ftp_` unset, and the check below then reports that
        // there is no server.
        const OnlineSession* s = hooks_.onlineSession ? hooks_.onlineSession() : nullptr;
        // A connection is made only for an author login that has a work object and at least one
        // path.
        if (s && s->mode == online::LoginMode::author && s->work && !s->state.paths.empty()) {
            auto ftp = online::makeCurlFtpConnection();
            ftp->setSettings(s->work->settings());
            setPublishServer(s->state, std::move(ftp));
        }
    }
    BookSession* session = parts_.session;
    catalog::CatalogBook* book = session->isLocal() ? session->book() : nullptr;
    // A session that is not local counts as having no book; any of the three missing gives the
    // same message.
    if (!book || !ftp_ || !server_) {
        parts_.notices->mymessage(readertexts::noServer());
        return false;
    }
    return true;
}

std::string PublishController::spaceStatistics() {
    // Returns empty while a run is going on, or after `ensureServer` has shown its message. Unlike
    // `startJob`, this job runs synchronously on the UI thread.
    if (publishing_ || !ensureServer()) return {};
    online::PublishOptions options;
    options.folder = parts_.session->folder();
    options.tempData = parts_.folders->tempData;
    options.home = parts_.folders->home;
    online::PublishJob job(*ftp_, *server_, panel_->panel());
    return job.spaceStatistics(*parts_.session->book(), options);
}

bool PublishController::startJob(Work work,
                                 std::function<void(const online::PublishOutcome&)> after) {
    if (publishing_) return false;
    if (!ensureServer()) return false;
    BookSession* session = parts_.session;
    catalog::CatalogBook* book = session->book();
    // The shown entry and the catalog are saved first.
    ContentArea* content = parts_.content;
    content->flush();
    // `entryModified` is recorded before the save is attempted.
    parts_.state->entryModified = content->isModified();
    // A failed entry save or catalog save stops here, before any state is changed; `saveCatalog`
    // reports its own failure.
    if (content->isModified() && !content->savedata()) return false;
    if (!hooks_.saveCatalog()) return false;

    online::PublishOptions options;
    options.folder = session->folder();
    options.tempData = parts_.folders->tempData;
    options.home = parts_.folders->home;
    options.skinChoice = skinChoiceFile(*parts_.folders);
    // An interrupted run goes on where it stopped, as the panel's "取消" leaves it.
    options.resume = true;

    // All busy state is set before the task starts, and `finish` clears it again.
    publishing_ = true;
    session->setBusy(true);
    parts_.workArea->setEnabled(false);
    panel_->clearHistory();
    panel_->panel().clearCancel();
    // Raw pointers are safe to hand to the worker only because `setPublishServer` and
    // `forgetPublishServer` do nothing while `publishing_` is set, which keeps the connection and
    // server alive for the run.
    online::UploadPanel* panel = &panel_->panel();
    online::FtpConnection* ftp = ftp_.get();
    online::ServerState* server = server_.get();
    // The book is left alone by the UI while the work area is disabled.
    runInBackground<online::PublishOutcome>(
        this,
        [ftp, server, panel, book, options, work = std::move(work)] {
            online::PublishJob job(*ftp, *server, *panel);
            return work(job, *book, options);
        },
        [this, after = std::move(after)](online::PublishOutcome& outcome) {
            finish(outcome, after);
        });
    return true;
}

void PublishController::finish(online::PublishOutcome& outcome,
                               const std::function<void(const online::PublishOutcome&)>& after) {
    publishing_ = false;
    parts_.session->setBusy(false);
    // The report is kept for `lastReport` after the run.
    report_ = outcome.report;
    panel_->hide();
    parts_.workArea->setEnabled(true);
    BookSession* session = parts_.session;
    if (catalog::CatalogBook* book = session->isLocal() ? session->book() : nullptr) {
        // When the job reports `rekeyed`, the content view gets the book's new keys.
        if (outcome.rekeyed) parts_.content->setBookKeys(book->keys);
        parts_.state->changesNotUploaded = book->notUploaded ? 1 : 0;
        // The uploaded flags changed in the catalog.
        hooks_.saveCatalog();
    }
    // With an `after` callback, messaging is left to it. Without one, a failure is shown unless it
    // was a space refusal.
    if (after)
        after(outcome);
    else if (!report_.status && !report_.spaceRefused)
        parts_.notices->mymessage(QString::fromStdString(report_.status.message()));
    // `finished` is emitted after every run, successful or not.
    emit finished();
}

bool PublishController::keepOpenForUpload() {
    // Returning true refuses the close.
    if (publishing_) return true;
    BookSession* session = parts_.session;
    // This only sets the flag, and only when a connection exists; it never clears it.
    if (session->isLocal() && session->book() && ftp_ && session->book()->notUploaded)
        parts_.state->changesNotUploaded = 1;
    return false;
}

bool PublishController::askUploadPendingChanges() {
    const auto answer =
        askQuestion(parts_.window, parts_.notices->caption(), readertexts::uploadPending(),
                    QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // Yes starts the full upload and tells the caller to wait for it instead of closing.
        upalldataClick();
        return true;
    }
    // No drops both not-uploaded flags and saves the catalog, so the book is no longer marked as
    // pending.
    parts_.state->changesNotUploaded = 0;
    BookSession* session = parts_.session;
    if (session->isLocal() && session->book()) session->book()->notUploaded = false;
    hooks_.saveCatalog();
    return false;
}

} // namespace qk::ui
