#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>

class QLabel;

namespace qk::ui {

class MainWindow;

// The drop window (TForm7): a small floating window, hidden at start. It is the program's main
// form: the program ends when it closes, and its close runs the cleanup of the run. Closing the
// main window only starts this window's one-shot close timer.
class DropWindow : public QWidget {
    Q_OBJECT
public:
    explicit DropWindow(QWidget* parent = nullptr);
    ~DropWindow() override;

    void setMainWindow(MainWindow* mainWindow) { mainWindow_ = mainWindow; }
    // Where the window's position is kept ("\qkinif.ini", section "form7").
    void setUserSettingsFile(std::filesystem::path file) { userSettingsFile_ = std::move(file); }

    // Starts the one-shot close timer; the close itself runs once the current event is done.
    void startCloseTimer();
    bool closeTimerActive() const { return closeTimer_.isActive(); }
    bool ended() const { return ended_; }

    // Ctrl+N, registered by the main window at start for this window.
    void hotKeyPressed();

    // Exit code the program ends with (nonzero after a failed start).
    void setExitCode(int code) { exitCode_ = code; }

signals:
    // The close went through: the run is cleaned up and the program may end.
    void programEnded(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void saveFormPosition();
    // Hooks of later work, called in the order of the program's end.
    void sendPendingCounterReply(); // counter service reply handle (updates work)
    bool showClosingSplashFirst();  // the closing splash, when the book has one
    void startDownloadedUpdater();  // an updater program that was downloaded

    QPointer<MainWindow> mainWindow_;
    std::filesystem::path userSettingsFile_;
    QTimer closeTimer_;
    QWidget* panel_ = nullptr;
    bool ended_ = false;
    int exitCode_ = 0;
};

} // namespace qk::ui
