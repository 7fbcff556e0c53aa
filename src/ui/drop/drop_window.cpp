/*
 * Builds the always-on-top drop window: a coloured panel with an arrow icon and four hidden colour
 * labels, a context menu whose actions are later found by object name, and three timers. Drops,
 * clipboard changes and the Ctrl+N hotkey become signals (textDropped, filesDropped,
 * newEntryFromClipboard) for receivers to act on. The window itself keeps only the drop mode, the
 * monitor flag, a clipboard memory and its place, stored under "form7" in the settings file.
 * Closing it runs the end-of-run cleanup through the main window and then emits programEnded; once
 * ended_ is set, later closes are just accepted.
 */
#include "ui/drop/drop_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QWindow>
#include <string>

#include "shell/ini_file.h"
#include "ui/app/gbk_text.h"
#include "ui/app/program_texts.h"
#include "ui/drop/drop_texts.h"
#include "ui/main/main_window.h"

namespace qk::ui {

namespace drop = import::drop;

namespace {
// Face of the window when shown: Panel1 67 x 56 at its origin.
constexpr int kPanelWidth = 67;
constexpr int kPanelHeight = 56;
constexpr int kTaskBarAllowance = 40;

// bounded(10) yields 0 to 9. These values go to the import::drop placement rules, so placement
// differs slightly from run to run.
int random10() {
    return static_cast<int>(QRandomGenerator::global()->bounded(10));
}

// Falls back to the primary screen, then to a fixed 1024 x 768 rectangle when no screen exists.
// Placement therefore always has a width and height to work with.
QRect screenRect(const QWidget* w) {
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}
} // namespace

DropWindow::DropWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form7"));
    // The program ends through programEnded, not because some window was the last to close.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // panel.
    setAutoFillBackground(true);
    QPalette windowColours = palette();
    windowColours.setColor(QPalette::Window, QColor(52, 13, 236));
    setPalette(windowColours);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    panel_->setAutoFillBackground(true);
    // The window itself takes the panel's mouse: dragging, double click, menu.
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette panelColours = panel_->palette();
    panelColours.setColor(QPalette::Window, QColor(46, 197, 65));
    panel_->setPalette(panelColours);
    auto* image = new QLabel(panel_);
    image->setObjectName(QStringLiteral("Image1"));
    image->move(4, 4);
    image->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(24, 24));
    auto* caption = new QLabel(panel_);
    caption->setObjectName(QStringLiteral("Label4"));
    caption->move(30, 8);
    // Entries 0 to 2 are the R, G and B labels and entry 3 is the hex label; pickColourAt fills
    // labels_ in this same order.
    const char* names[4] = {"Label6", "Label7", "Label8", "Label5"};
    const char* texts[4] = {"R=255", "G=255", "B=255", "$"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromLatin1(texts[i]), panel_);
        l->setObjectName(QString::fromLatin1(names[i]));
        QFont f = l->font();
        f.setPixelSize(9);
        l->setFont(f);
        // The three colour rows sit at x 2 and y 2 + 12*i; for example, i = 1 gives (2, 14, 40,
        // 12). The hex label sits apart at (34, 38).
        l->setGeometry(i < 3 ? 2 : 34, i < 3 ? 2 + 12 * i : 38, 40, 12);
        // The labels stay hidden until setColourPicker(true) shows them.
        l->setVisible(false);
        labels_[i] = l;
    }
    setAcceptDrops(true);
    buildMenu();

    // Placed near the top right corner of the screen, hidden (one pixel).
    const drop::Rect at =
        drop::creationPlace(screenRect(this).width(), random10(), random10(), 1, 1);
    move(at.left, at.top);
    // The window stays 1 x 1 until showform7 resizes it to 67 x 56; hideform7 shrinks it back.
    resize(1, 1);

    // A 10 ms single shot means close() runs from the event loop, after the caller's current event
    // has finished.
    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(10);
    connect(&closeTimer_, &QTimer::timeout, this, &QWidget::close);
    hover_.setObjectName(QStringLiteral("Timer3"));
    hover_.setInterval(drop::kHoverTestMs);
    connect(&hover_, &QTimer::timeout, this, &DropWindow::testMouseLeft);
    picker_.setObjectName(QStringLiteral("Timer2"));
    // While the picker is on, the screen colour under the cursor is sampled once a second.
    picker_.setInterval(1000);
    connect(&picker_, &QTimer::timeout, this, [this] { pickColourAt(QCursor::pos()); });
    // This connection is always live; onClipboardChanged itself ignores changes while the monitor
    // is off.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &DropWindow::onClipboardChanged);
}

DropWindow::~DropWindow() = default;

// The object names are the keys that action() looks up. Each caller dereferences what action()
// returns, so every name looked up elsewhere must be added here.
void DropWindow::buildMenu() {
    namespace t = drop_texts;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const char* caption) {
        QAction* a = menu_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    connect(add("N1", t::kPaste), &QAction::triggered, this, &DropWindow::newEntryFromClipboard);
    // The insert-paste item exists but is never shown; menuAboutToShow hides it again each time.
    add("I1", t::kInsertPaste)->setVisible(false);
    QAction* monitor = add("N14", t::kMonitorOn);
    monitor->setCheckable(true);
    // The toggle reads monitor_, not the action's checked state, and setClipboardMonitor then sets
    // both the check mark and the caption.
    connect(monitor, &QAction::triggered, this, [this] { setClipboardMonitor(!monitor_); });
    connect(add("D1", t::kImport), &QAction::triggered, this, &DropWindow::importRequested);
    QAction* files = add("N11", t::kFileDrops);
    QAction* text = add("N12", t::kTextDrops);
    files->setCheckable(true);
    text->setCheckable(true);
    // This initial check matches mode_'s default, DropMode::Text.
    text->setChecked(true);
    // Qt toggles a checkable item on every click, so clicking the already checked item would
    // uncheck it. setDropMode re-sets both check marks, keeping exactly one checked.
    connect(files, &QAction::triggered, this, [this] { setDropMode(DropMode::Files); });
    connect(text, &QAction::triggered, this, [this] { setDropMode(DropMode::Text); });
    // The picker toggles from whether its timer is running, so the menu item and colourPicker()
    // agree.
    connect(add("RGB1", t::kPickerOn), &QAction::triggered, this,
            [this] { setColourPicker(!picker_.isActive()); });
    menu_->addSeparator();
    connect(add("N2", t::kShowMain), &QAction::triggered, this,
            [this] { emit mainWindowRequested(true); });
    connect(add("N4", t::kClose), &QAction::triggered, this, &DropWindow::hideform7);
    connect(add("N8", t::kHelp), &QAction::triggered, this, &DropWindow::helpRequested);
    connect(menu_, &QMenu::aboutToShow, this, &DropWindow::menuAboutToShow);
}

// Linear search over the menu's actions by object name. It returns the first match, or nullptr
// when no action has that name.
QAction* DropWindow::action(const char* objectName) const {
    for (QAction* a : menu_->actions())
        if (a->objectName() == QLatin1String(objectName)) return a;
    return nullptr;
}

// When refused, the paste, import, monitor and both drop-mode items are hidden, while show-main,
// close and help stay visible.
void DropWindow::menuAboutToShow() {
    // mainWindow_ is a QPointer, so a destroyed main window reads as null and does not count as
    // disabled.
    const bool refused = refusing() || (mainWindow_ && !mainWindow_->isEnabled());
    for (const char* name : {"N1", "D1", "N14", "N11", "N12"})
        action(name)->setVisible(!refused);
    action("I1")->setVisible(false);
    if (refused) action("N14")->setChecked(false);
}

void DropWindow::startCloseTimer() {
    closeTimer_.start();
}

void DropWindow::showform7() {
    // Resizing first means form7dw passes the panel size, not 1 x 1, as the current geometry to
    // placeFromSettings.
    resize(kPanelWidth, kPanelHeight);
    form7dw();
    show();
    raise();
    setWindowOpacity(drop::opacityOf(drop::kAlphaShown));
}

void DropWindow::hideform7() {
    resize(1, 1);
    hide();
    // Hiding the drop window asks for the main window, shown without maximizing.
    emit mainWindowRequested(false);
}

void DropWindow::form7dw() {
    // With no settings file, a missing file, or refusing in effect, the window keeps its current
    // place.
    if (userSettingsFile_.empty() || !std::filesystem::exists(userSettingsFile_)) return;
    if (refusing()) return;
    drop::StoredPlace stored;
    auto value = [this](const char* key) {
        // Each of the four values is read from section "form7" of the settings file and converted
        // by settingInt, the same keys saveFormPosition writes.
        return drop::settingInt(readinifile(userSettingsFile_, "form7", key));
    };
    stored.top = value("top");
    stored.left = value("left");
    stored.height = value("height");
    stored.width = value("width");
    const QRect g = geometry();
    const QRect screen = screenRect(this);
    const drop::Rect at =
        drop::placeFromSettings(stored, {g.left(), g.top(), g.width(), g.height()}, screen.width(),
                                screen.height(), kTaskBarAllowance, random10(), random10());
    setGeometry(at.left, at.top, at.width, at.height);
}

// Both check marks are set every time. For example, re-clicking a checked "files" item leaves
// Files checked and Text unchecked.
void DropWindow::setDropMode(DropMode mode) {
    mode_ = mode;
    action("N11")->setChecked(mode == DropMode::Files);
    action("N12")->setChecked(mode == DropMode::Text);
}

void DropWindow::setClipboardMonitor(bool on) {
    namespace t = drop_texts;
    monitor_ = on;
    QAction* a = action("N14");
    a->setChecked(on);
    a->setText(QString::fromUtf8(on ? t::kMonitorOff : t::kMonitorOn));
    // Resetting the memory on every switch means nothing seen under the previous monitor state
    // carries over.
    clipboardMemory_.forget();
    // What is on the clipboard now was copied before: only later copies count.
    if (on) QApplication::clipboard()->clear();
}

// The clipboard text is converted to GBK and given to clipboardMemory_.take. A new entry is
// requested only when take returns true.
void DropWindow::onClipboardChanged() {
    if (!monitor_ || refusing()) return;
    const QString text = QApplication::clipboard()->text();
    if (clipboardMemory_.take(toGbk(text))) emit newEntryFromClipboard();
}

// Turning the picker on samples immediately, so the labels do not keep the "255" placeholders for
// the first second.
void DropWindow::setColourPicker(bool on) {
    namespace t = drop_texts;
    for (QLabel* l : labels_)
        l->setVisible(on);
    action("RGB1")->setText(QString::fromUtf8(on ? t::kPickerOff : t::kPickerOn));
    if (on) {
        picker_.start();
        pickColourAt(QCursor::pos());
    } else {
        picker_.stop();
    }
}

// grabWindow(0, x, y) takes coordinates relative to the screen. For example, a cursor at (2000,
// 300) on a screen whose origin is (1920, 0) gives local (80, 300).
void DropWindow::pickColourAt(const QPoint& global) {
    QScreen* s = QGuiApplication::screenAt(global);
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QPoint local = global - s->geometry().topLeft();
    const QImage pixel = s->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    // If the grab returns nothing, the labels keep their previous values.
    if (pixel.isNull()) return;
    const QColor c = pixel.pixelColor(0, 0);
    const drop::ColourLabels l = drop::colourLabels(c.red(), c.green(), c.blue());
    const std::string texts[4] = {l.red, l.green, l.blue, l.hex};
    for (int i = 0; i < 4; ++i)
        labels_[i]->setText(QString::fromStdString(texts[i]));
}

// In file mode, paths are converted with toStdString and ordered by dropQueue before filesDropped
// is emitted. In text mode, only a text-only drop is emitted. Any local file, or a drop with
// neither files nor text, reaches the question instead.
void DropWindow::takeDrop(const QString& text, const QStringList& localFiles) {
    if (mode_ == DropMode::Files) {
        if (localFiles.isEmpty() || refusing()) return;
        std::vector<std::string> paths;
        for (const QString& f : localFiles)
            paths.push_back(f.toStdString());
        QStringList queue;
        for (const std::string& p : drop::dropQueue(paths))
            queue << QString::fromStdString(p);
        emit filesDropped(queue);
        return;
    }
    if (localFiles.isEmpty() && !text.isEmpty()) {
        if (!refusing()) emit textDropped(text);
        return;
    }
    // Files in text mode: nothing textual came.
    raise();
    const QString question = QString::fromUtf8(drop_texts::kSwitchToFiles);
    // Tests answer the question through ask_; without it a Yes/No message box is used.
    const bool yes =
        ask_ ? ask_(question)
             : QMessageBox::question(this, texts::applicationTitle(), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    // A yes only changes the mode: the dropped files are not taken in and must be dropped again.
    if (yes) setDropMode(DropMode::Files);
}

void DropWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* m = event->mimeData();
    // Text mode takes text (and files, to ask about them); file mode only files.
    const bool ok = mode_ == DropMode::Files ? m->hasUrls() : (m->hasText() || m->hasUrls());
    if (ok)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropWindow::dropEvent(QDropEvent* event) {
    const QMimeData* m = event->mimeData();
    QStringList files;
    for (const QUrl& u : m->urls())
        if (u.isLocalFile()) files << u.toLocalFile();
    event->acceptProposedAction();
    const QString text = files.isEmpty() ? m->text() : QString();
    // Asked once the drag has ended, so the source program is not held.
    QTimer::singleShot(0, this, [this, text, files] { takeDrop(text, files); });
}

void DropWindow::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to QWidget, so the right button still reaches contextMenuEvent.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Dragged by its face, as by a caption.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    // This offset is used only when the system move is unavailable; mouseMoveEvent then moves the
    // window by hand.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void DropWindow::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
}

void DropWindow::mouseDoubleClickEvent(QMouseEvent*) {
    emit mainWindowRequested(false);
    // The drop window stays on top of the main window.
    raise();
}

void DropWindow::contextMenuEvent(QContextMenuEvent* event) {
    menu_->popup(event->globalPos());
}

// The hover timer polls the cursor every kHoverTestMs until testMouseLeft finds it outside the
// frame.
void DropWindow::enterEvent(QEnterEvent*) {
    setWindowOpacity(drop::opacityOf(drop::kAlphaHover));
    hover_.start();
}

// A cursor still inside the frame keeps the hover opacity and the timer running. Once it is
// outside, polling stops and the kAlphaLeft opacity applies.
void DropWindow::testMouseLeft() {
    if (frameGeometry().contains(QCursor::pos())) return;
    hover_.stop();
    setWindowOpacity(drop::opacityOf(drop::kAlphaLeft));
}

// The cleanup order is: pending reply, saved position, main window hidden, splash check, then the
// main window's link close, logout, file removal and hotkey unregistering, then the updater.
void DropWindow::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    try {
        sendPendingCounterReply();
        saveFormPosition();
        if (mainWindow_) mainWindow_->hide();
        // An ignored close leaves ended_ false, so a later close runs the whole sequence again,
        // including saving the position.
        if (showClosingSplashFirst()) {
            event->ignore();
            return;
        }
        if (mainWindow_) {
            mainWindow_->linkclosewz();
            mainWindow_->logoutAtEnd();
            mainWindow_->deleteallfile();
            mainWindow_->unregisterHotKeys();
        }
        startDownloadedUpdater();
    } catch (...) {
        // Ending never stops half-way: the rest of the cleanup is best effort.
    }
    // Even after an exception skips the rest of the cleanup, the close is accepted and
    // programEnded is still emitted, exactly once.
    ended_ = true;
    event->accept();
    emit programEnded(exitCode_);
}

// Each value is written as a decimal string under "form7"; form7dw reads back the same four keys.
void DropWindow::saveFormPosition() {
    if (userSettingsFile_.empty()) return;
    const QRect g = geometry();
    const std::pair<const char*, int> values[] = {
        {"top", g.top()}, {"left", g.left()}, {"height", g.height()}, {"width", g.width()}};
    for (const auto& [key, value] : values)
        writeinifile(userSettingsFile_, "form7", key, std::to_string(value));
}

void DropWindow::hotKeyPressed() {
    // The hotkey does the same as the menu's new-entry paste item and the clipboard monitor.
    emit newEntryFromClipboard();
}

void DropWindow::sendPendingCounterReply() {
    // Comes with the counter service of the update work; nothing is pending before that.
}

bool DropWindow::showClosingSplashFirst() {
    // The closing splash comes with the book's splash settings; without it the close goes on.
    return false;
}

void DropWindow::startDownloadedUpdater() {
    // Comes with the update work; nothing is downloaded before that.
}

} // namespace qk::ui
