#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "shell/status.h"

namespace qk::ui {

class BookSession;

// Saves the open local book's catalog a short while after the last edit, so that a session end
// or a kill loses nothing; and at once when the program is made to end. The image is taken on
// the UI thread and packed and written off it. A failed save keeps the catalog marked changed
// and is reported once until a save succeeds again.
class CatalogAutosave : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 2000;

    CatalogAutosave(BookSession* session, std::function<void(const Status&)> failed,
                    QObject* parent = nullptr);
    ~CatalogAutosave() override;

    void setDelay(int ms) { delayMs_ = ms; }
    // Saves now when the catalog changed (after a save that is running); false when the save
    // failed (it was reported).
    bool saveNow();
    bool saving() const { return running_; }

private:
    void poll();
    void startSave();
    void saved(const Status& st);
    void waitForRunningSave();

    QPointer<BookSession> session_;
    std::function<void(const Status&)> failed_;
    QTimer poll_;
    QElapsedTimer quiet_; // since the last edit seen
    std::uint64_t seen_ = 0;
    int delayMs_ = kDelayMs;
    bool failing_ = false;
    bool running_ = false;
};

} // namespace qk::ui
