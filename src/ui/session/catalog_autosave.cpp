#include "ui/session/catalog_autosave.h"

#include "catalog/catalog_book.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace {
constexpr int kPollMs = 250;
}

CatalogAutosave::CatalogAutosave(BookSession* session, std::function<void(const Status&)> failed,
                                 QObject* parent)
    : QObject(parent), session_(session), failed_(std::move(failed)) {
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &CatalogAutosave::poll);
    poll_.start();
    quiet_.start();
}

void CatalogAutosave::poll() {
    const catalog::CatalogBook* book = session_->isLocal() ? session_->book() : nullptr;
    if (!book || session_->busy()) return;
    if (book->changes != seen_) {
        // Still being edited: wait until the edits pause.
        seen_ = book->changes;
        quiet_.restart();
        return;
    }
    if (book->catalogChanged && quiet_.elapsed() >= delayMs_) saveNow();
}

bool CatalogAutosave::saveNow() {
    if (!session_->isLocal() || !session_->book() || session_->busy()) return true;
    const Status st = session_->save();
    if (st) {
        failing_ = false;
        return true;
    }
    // Said once; the catalog stays marked changed and the next pause tries again.
    if (!failing_ && failed_) failed_(st);
    failing_ = true;
    quiet_.restart();
    return false;
}

} // namespace qk::ui
