#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "shell/status.h"

namespace qk::ui {

class BookSession;

// Saves the open local book's catalog a short while after the last edit, so that a session end
// or a kill loses nothing; and at once when the program is made to end. A failed save keeps the
// catalog marked changed and is reported once until a save succeeds again.
class CatalogAutosave : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 2000;

    CatalogAutosave(BookSession* session, std::function<void(const Status&)> failed,
                    QObject* parent = nullptr);

    void setDelay(int ms) { delayMs_ = ms; }
    // Saves now when the catalog changed; false when the save failed (it was reported).
    bool saveNow();

private:
    void poll();

    BookSession* session_;
    std::function<void(const Status&)> failed_;
    QTimer poll_;
    QElapsedTimer quiet_; // since the last edit seen
    std::uint64_t seen_ = 0;
    int delayMs_ = kDelayMs;
    bool failing_ = false;
};

} // namespace qk::ui
