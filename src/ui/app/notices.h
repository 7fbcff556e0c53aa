#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <string>
#include <string_view>

namespace qk::appearance {
class MessageTable;
}

namespace qk::ui {

// The program's two ways of reporting failures, and its plain notices:
// - the error log: a numbered message appended to "qkerror.txt" and shown in a box;
// - the deferred message: a message code shown from the message table 600 ms later, once the
//   failing routine has returned;
// - `mymessage`: a box with the notice caption, not logged.
// Boxes carry the message table's caption ("提示 2.4.3", "QKDX 2.4.3" in foreign-language mode).
class Notices : public QObject {
    Q_OBJECT
public:
    static constexpr int kDeferredDelayMs = 600;

    // `messages` is owned by the main window and outlives this object.
    Notices(const appearance::MessageTable& messages, QWidget* boxParent);

    void setHome(std::filesystem::path home) { home_ = std::move(home); }
    void setSupportAddress(std::string addressGbk) { support_ = std::move(addressGbk); }
    const std::string& supportAddress() const { return support_; }

    QString caption() const;

    // Logs and shows an error; returns the message (GBK) as logged. `textGbk` is the failure's
    // own text (an exception message).
    std::string reportError(int number, std::string_view textGbk);
    // A notice box without logging.
    void mymessage(const QString& text);

    // Stores the code and starts the one-shot timer; a later code replaces an earlier one that
    // has not been shown yet.
    void postMessage(int code);
    int pendingCode() const { return pendingCode_; }
    bool messagePending() const { return timer_.isActive(); }

signals:
    // An error was reported: the busy panel goes away and the main panel works again.
    void errorReported();
    // Before a box is shown (tests and the status line follow what is shown).
    void aboutToShow(const QString& caption, const QString& text);

private:
    void showPendingMessage();
    void show(const QString& text, bool error);

    const appearance::MessageTable& messages_;
    QWidget* boxParent_;
    std::filesystem::path home_;
    std::string support_;
    QTimer timer_;
    int pendingCode_ = 0;
};

} // namespace qk::ui
