#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "catalog/book_folder.h"
#include "catalog/catalog_book.h"
#include "shell/status.h"

// The open book (a local book folder, or an online book read in reader mode) and its current
// entry. Panes observe it and ask it to select an entry; the pane that asked is not told about
// its own change, so nothing echoes back and forth. The content area is the gate: it checks the
// reading right of the new entry and asks about the edits of the one being left.
namespace qk::ui {

class ReaderSession;

class EntryObserver {
public:
    virtual ~EntryObserver() = default;
    // The current entry changed, or another entry took its index (previous == current, after
    // an insertion before it or its deletion). -1: none.
    virtual void currentEntryChanged(int previous, int current) = 0;
};

class EntryGate {
public:
    virtual ~EntryGate() = default;
    // The reading right of the entry at `index`; a refusal has been said.
    virtual bool mayRead(int index) = 0;
    // The entry at `current` may be left (its edits saved or dropped as the user chose).
    virtual bool mayLeave(int current) = 0;
};

class BookSession : public QObject {
    Q_OBJECT
public:
    enum class SelectResult { Shown, Refused, Stayed };

    explicit BookSession(QObject* parent = nullptr);
    ~BookSession() override;

    // --- The open book -------------------------------------------------------------------
    // A local book opened from its folder; the session owns it from now on. The book open
    // before is closed first (bookClosing).
    void openLocal(catalog::OpenedBook opened, std::filesystem::path folder);
    // An online book in reader mode, its catalog loaded: the catalog lives in the reader
    // session (whoever reloads it closes the book first).
    void openOnline(std::shared_ptr<ReaderSession> reader);
    // A book whose catalog someone else keeps (panes tested on their own).
    void openBorrowed(catalog::CatalogBook* book);
    void closeBook();

    catalog::CatalogBook* book() const { return book_; }
    bool isLocal() const { return local_ != nullptr; }
    ReaderSession* reader() const { return reader_.get(); }
    std::shared_ptr<ReaderSession> readerShared() const { return reader_; }
    const std::filesystem::path& folder() const { return folder_; }
    const catalog::CatalogLocation& location() const { return location_; }
    // `savemldata` of a local book whose catalog changed; ok when there is nothing to do. A
    // save being written off the UI thread finishes first (see setPendingSaveWait).
    Status save();
    void setPendingSaveWait(std::function<void()> wait) { waitForSave_ = std::move(wait); }
    // A job works on the book off the UI thread (publishing): nothing else may touch it.
    void setBusy(bool busy) { busy_ = busy; }
    bool busy() const { return busy_; }

    // --- The current entry ---------------------------------------------------------------
    void addObserver(EntryObserver* observer);
    void removeObserver(EntryObserver* observer);
    void setGate(EntryGate* gate) { gate_ = gate; }
    int current() const { return current_; }
    catalog::CatalogNode* currentNode() const;
    // Moves to `index` after the gate's checks; observers other than `origin` follow.
    SelectResult select(int index, EntryObserver* origin = nullptr);
    // Moves to `index` without the checks (the edits were saved before: catalog edits,
    // imports, a link just stored); the observers follow even when the index is the same.
    void show(int index, EntryObserver* origin = nullptr);

signals:
    void currentEntryChanged(int previous, int current);
    // A book was opened (book() is set) or is about to close (book() still set).
    void bookOpened();
    void bookClosing();

private:
    void notify(int previous, int current, EntryObserver* origin);
    bool valid(int index) const;

    std::unique_ptr<catalog::CatalogBook> local_;
    std::shared_ptr<ReaderSession> reader_;
    catalog::CatalogBook* book_ = nullptr;
    std::filesystem::path folder_;
    catalog::CatalogLocation location_;
    std::vector<EntryObserver*> observers_;
    EntryGate* gate_ = nullptr;
    int current_ = -1;
    bool busy_ = false;
    std::function<void()> waitForSave_;
};

} // namespace qk::ui
