/*
 * Holds the one open book, however it was opened, and the index of its current entry, and reports
 * each move to the registered observers and then to the currentEntryChanged signal. Opening any
 * book first calls closeBook(), so bookClosing fires while book() is still set and observers see
 * the entry drop to -1. select() asks the gate before moving, while show() moves without asking.
 * Both end in notify(), which skips the observer that asked for the move.
 */
#include "ui/session/book_session.h"

#include <algorithm>

#include "ui/reader/reader_session.h"

namespace qk::ui {

BookSession::BookSession(QObject* parent) : QObject(parent) {}

BookSession::~BookSession() = default;

void BookSession::openLocal(catalog::OpenedBook opened, std::filesystem::path folder) {
    closeBook();
    local_ = std::move(opened.book);
    book_ = local_.get();
    location_ = opened.location;
    folder_ = std::move(folder);
    if (book_) emit bookOpened();
}

void BookSession::openOnline(std::shared_ptr<ReaderSession> reader) {
    closeBook();
    reader_ = std::move(reader);
    // book_ points into the catalog held by the reader session, so keeping reader_ here keeps that
    // catalog alive as long as the book is open.
    book_ = reader_ ? &reader_->book().book() : nullptr;
    if (book_) emit bookOpened();
}

void BookSession::openBorrowed(catalog::CatalogBook* book) {
    closeBook();
    book_ = book;
    if (book_) emit bookOpened();
}

void BookSession::closeBook() {
    if (book_) emit bookClosing();
    // The old index is kept so observers hear (previous, -1) once the book is gone; nothing is
    // sent when no entry was current.
    const int previous = current_;
    current_ = -1;
    book_ = nullptr;
    local_.reset();
    reader_.reset();
    folder_.clear();
    location_ = {};
    if (previous >= 0) notify(previous, -1, nullptr);
}

Status BookSession::save() {
    // Only a local book is written; online and borrowed books return an ok status. The wait hook
    // runs first so a save still being written off the UI thread ends before this one starts.
    if (!local_) return {};
    if (waitForSave_) waitForSave_();
    return catalog::BookFolder::save(*local_, location_);
}

void BookSession::addObserver(EntryObserver* observer) {
    // Null and duplicate observers are ignored, so an observer added twice is told only once.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void BookSession::removeObserver(EntryObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

bool BookSession::valid(int index) const {
    return book_ && index >= 0 && book_->tree.nodeAt(static_cast<std::size_t>(index)) != nullptr;
}

catalog::CatalogNode* BookSession::currentNode() const {
    return valid(current_) ? book_->tree.nodeAt(static_cast<std::size_t>(current_)) : nullptr;
}

BookSession::SelectResult BookSession::select(int index, EntryObserver* origin) {
    if (!valid(index)) return SelectResult::Refused;
    // Reselecting the current entry succeeds without asking the gate.
    if (index == current_) return SelectResult::Shown;
    // The target's reading right is checked before leaving the current entry, so a refused read
    // never prompts about the current entry's edits.
    if (gate_ && !gate_->mayRead(index)) return SelectResult::Refused;
    if (gate_ && valid(current_) && !gate_->mayLeave(current_)) return SelectResult::Stayed;
    // The gate's question may have run the event loop; the book may be gone.
    if (!valid(index)) return SelectResult::Refused;
    const int previous = current_;
    current_ = index;
    notify(previous, index, origin);
    return SelectResult::Shown;
}

void BookSession::show(int index, EntryObserver* origin) {
    if (!valid(index)) index = -1;
    // Nothing is sent when there was and still is no entry. Otherwise observers hear even an
    // unchanged index: show(5) while 5 is current sends (5, 5).
    if (index < 0 && current_ < 0) return;
    const int previous = current_;
    current_ = index;
    notify(previous, index, origin);
}

void BookSession::notify(int previous, int current, EntryObserver* origin) {
    // An observer may go away while others are told.
    const std::vector<EntryObserver*> observers = observers_;
    // Each observer in the copy is called only if it is still in the live list, so one removed
    // during the loop is skipped.
    for (EntryObserver* o : observers)
        if (o != origin && std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            o->currentEntryChanged(previous, current);
    emit currentEntryChanged(previous, current);
}

} // namespace qk::ui
