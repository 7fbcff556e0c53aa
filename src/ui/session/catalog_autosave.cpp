/*
 * Polls the session every 250 ms and saves the local book's catalog once its change counter has
 * stayed still for delayMs_. A poll that sees a new counter only records it and restarts the quiet
 * timer. A later poll with the same counter, a changed catalog and no save running starts one.
 * Example: with the default 2000 ms, the save starts at the first poll at least 2000 ms after the
 * last change was seen. The image is taken on the UI thread, written in the background, and
 * finished only if the same book is still open.
 */
#include "ui/session/catalog_autosave.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <memory>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "ui/login/background_task.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace {
constexpr int kPollMs = 250;
constexpr int kWaitMs = 30000;
} // namespace

CatalogAutosave::CatalogAutosave(BookSession* session, std::function<void(const Status&)> failed,
                                 QObject* parent)
    : QObject(parent), session_(session), failed_(std::move(failed)) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &CatalogAutosave::poll);
    poll_.start();
    quiet_.start();
    session_->setPendingSaveWait([this] { waitForRunningSave(); });
}

CatalogAutosave::~CatalogAutosave() {
    // The hook is removed so the session cannot call into this destroyed object.
    if (session_) session_->setPendingSaveWait({});
}

void CatalogAutosave::waitForRunningSave() {
    // Waits at most 30 s, pumping events except user input so the background completion can run
    // and clear running_. When time runs out it returns even if the save is still running.
    QDeadlineTimer deadline(kWaitMs);
    while (running_ && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

void CatalogAutosave::poll() {
    const catalog::CatalogBook* book = session_->isLocal() ? session_->book() : nullptr;
    // Online and borrowed books are skipped, as is any book held by a running job.
    if (!book || session_->busy()) return;
    if (book->changes != seen_) {
        // Still being edited: wait until the edits pause.
        seen_ = book->changes;
        quiet_.restart();
        return;
    }
    if (book->catalogChanged && !running_ && quiet_.elapsed() >= delayMs_) startSave();
}

void CatalogAutosave::startSave() {
    catalog::CatalogBook* book = session_->book();
    std::optional<catalog::CatalogSave> taken =
        catalog::CatalogSave::take(*book, session_->location());
    // When take() yields nothing, running_ stays false and no write is started.
    if (!taken) return;
    running_ = true;
    auto save = std::make_shared<catalog::CatalogSave>(std::move(*taken));
    QPointer<BookSession> session(session_);
    runInBackground<Status>(
        this, [save] { return save->write(); },
        [this, save, session, book](Status& st) {
            running_ = false;
            // The book may have been closed meanwhile: then it is not this one's to finish.
            if (st && session && session->book() == book) save->finish(*book);
            saved(st);
        });
}

void CatalogAutosave::saved(const Status& st) {
    if (st) {
        failing_ = false;
        return;
    }
    // Said once; the catalog stays marked changed and the next pause tries again.
    if (!failing_ && failed_) failed_(st);
    failing_ = true;
    // Restarting the quiet timer after a failure spaces retries at least delayMs_ apart.
    quiet_.restart();
}

bool CatalogAutosave::saveNow() {
    // The session's save lets a save still being written finish first.
    if (!session_->isLocal() || !session_->book() || session_->busy()) return true;
    const Status st = session_->save();
    saved(st);
    return st.ok();
}

} // namespace qk::ui
