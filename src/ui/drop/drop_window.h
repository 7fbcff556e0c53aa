#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "import/drop/drop_rules.h"

class QAction;
class QLabel;
class QMenu;

namespace qk::ui {

class MainWindow;

// The drop window (TForm7): a small frameless tool window that stays on top, hidden at start.
// Text or files dropped on it and the clipboard (on demand, or whenever it changes while the
// monitor is on) become entries; it carries a screen colour picker. It is the program's main
// form: the program ends when it closes, and its close runs the cleanup of the run. Closing
// the main window only starts this window's one-shot close timer. What a drop becomes is the
// DropCapture area's work; this class only takes it in.
class DropWindow : public QWidget {
    Q_OBJECT
public:
    enum class DropMode { Text, Files };

    explicit DropWindow(QWidget* parent = nullptr);
    ~DropWindow() override;

    void setMainWindow(MainWindow* mainWindow) { mainWindow_ = mainWindow; }
    // Where the window's position is kept ("\qkinif.ini", section "form7").
    void setUserSettingsFile(std::filesystem::path file) { userSettingsFile_ = std::move(file); }
    // True while drops and the editing items are refused (browse-only, or the main window
    // is busy).
    void setRefusing(std::function<bool()> f) { refusing_ = std::move(f); }

    // Starts the one-shot close timer; the close itself runs once the current event is done.
    void startCloseTimer();
    bool closeTimerActive() const { return closeTimer_.isActive(); }
    bool ended() const { return ended_; }

    // Ctrl+N, registered by the main window at start for this window.
    void hotKeyPressed();

    // Exit code the program ends with (nonzero after a failed start).
    void setExitCode(int code) { exitCode_ = code; }

    // `showform7` (at the stored place), `hideform7`, `form7dw`.
    void showform7();
    void hideform7();
    void form7dw();

    DropMode dropMode() const { return mode_; }
    void setDropMode(DropMode mode);
    bool clipboardMonitor() const { return monitor_; }
    void setClipboardMonitor(bool on);
    bool colourPicker() const { return picker_.isActive(); }
    void setColourPicker(bool on);
    // One tick of the colour picker: the screen pixel at `global`.
    void pickColourAt(const QPoint& global);
    QMenu* menu() const { return menu_; }
    QAction* action(const char* objectName) const;
    // A drop as the window takes it (the drag and drop events come here; tests too). The
    // question about file drops in text mode is asked through `ask` (nullptr: a message box).
    void takeDrop(const QString& text, const QStringList& localFiles);
    void setAsk(std::function<bool(const QString&)> ask) { ask_ = std::move(ask); }

signals:
    // The close went through: the run is cleaned up and the program may end.
    void programEnded(int exitCode);
    void textDropped(const QString& text);
    void filesDropped(const QStringList& files); // in import order, pages last
    void newEntryFromClipboard();                // "新建目录粘贴(&N)" and the monitor
    void importRequested();                      // "批量导入文档(&D)"
    void mainWindowRequested(bool maximized);    // double click, "显示主窗口(&S)"
    void helpRequested();                        // "帮助(&H)"

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void buildMenu();
    void menuAboutToShow();
    void onClipboardChanged();
    void testMouseLeft();
    bool refusing() const { return refusing_ && refusing_(); }
    void saveFormPosition();
    // Hooks of later work, called in the order of the program's end.
    void sendPendingCounterReply(); // counter service reply handle (updates work)
    bool showClosingSplashFirst();  // the closing splash, when the book has one
    void startDownloadedUpdater();  // an updater program that was downloaded

    QPointer<MainWindow> mainWindow_;
    std::filesystem::path userSettingsFile_;
    std::function<bool()> refusing_;
    std::function<bool(const QString&)> ask_;
    QTimer closeTimer_;
    QTimer hover_;  // Timer3
    QTimer picker_; // Timer2
    QWidget* panel_ = nullptr;
    QLabel* labels_[4] = {}; // Label6, Label7, Label8, Label5
    QMenu* menu_ = nullptr;
    DropMode mode_ = DropMode::Text;
    bool monitor_ = false;
    import::drop::ClipboardMemory clipboardMemory_;
    QPoint dragOffset_;
    bool ended_ = false;
    int exitCode_ = 0;
};

} // namespace qk::ui
