/*
 * Installs an application-wide event filter that decides each key press in the main window. It
 * reads the window's state into a FilterState, translates the key, asks import::drop::filterKey
 * for a KeyAction, and then pages the content area, shows a no-right notice, swallows the key or
 * lets it pass. The print allowance is the only state kept between presses: allowPrintOnce sets
 * it, and after each decision the filter stores back whatever value filterKey left in the state.
 */
#include "ui/drop/key_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTabWidget>

#include "shell/start_settings.h"
#include "ui/app/notices.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_tree_view.h"
#include "ui/content/content_area.h"
#include "ui/content/pdf_tool_bar.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/drop/drop_texts.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace drop = import::drop;

namespace {

// Byte 635 of the start record: "46.不启动空格及回车快捷翻页".
constexpr std::size_t kReadingKeysOffByte = 635;

// Return and keypad Enter both map to Enter. Keys not listed keep KeyPress's default key, while
// the modifiers are always copied.
drop::KeyPress keyPress(const QKeyEvent* e) {
    drop::KeyPress k;
    const Qt::KeyboardModifiers m = e->modifiers();
    k.ctrl = m & Qt::ControlModifier;
    k.shift = m & Qt::ShiftModifier;
    k.alt = m & Qt::AltModifier;
    switch (e->key()) {
    case Qt::Key_Space:
        k.key = drop::Key::Space;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        k.key = drop::Key::Enter;
        break;
    case Qt::Key_N:
        k.key = drop::Key::N;
        break;
    case Qt::Key_C:
        k.key = drop::Key::C;
        break;
    case Qt::Key_F:
        k.key = drop::Key::F;
        break;
    case Qt::Key_P:
        k.key = drop::Key::P;
        break;
    case Qt::Key_S:
        k.key = drop::Key::S;
        break;
    case Qt::Key_F8:
        k.key = drop::Key::F8;
        break;
    case Qt::Key_Menu:
        k.key = drop::Key::ContextMenu;
        break;
    default:
        break;
    }
    return k;
}

} // namespace

// The filter watches the whole application. The guard is parented to the window so it is destroyed
// with it, and the destructor removes the filter.
KeyGuard::KeyGuard(WindowParts parts) : QObject(parts.window), parts_(std::move(parts)) {
    qApp->installEventFilter(this);
}

KeyGuard::~KeyGuard() {
    qApp->removeEventFilter(this);
}

// No open book folder gives false. A start record of 635 bytes or fewer gives false. Otherwise any
// nonzero value at byte 635 gives true.
bool KeyGuard::readingKeysOff() const {
    const std::filesystem::path book = parts_.session->folder();
    if (book.empty()) return false;
    const StartSettings s = readfilestart1(startSettingsFile(book));
    return s.bytes.size() > kReadingKeysOffByte && s.bytes[kReadingKeysOffByte] != 0;
}

drop::FilterState KeyGuard::state() const {
    drop::FilterState s;
    ContentArea* content = parts_.content;
    const catalog::CatalogBook* book = parts_.session->book();
    s.readerMode = parts_.state->readerMode;
    // The start record is read only in reader mode, not on every key press.
    s.readingKeysOff = s.readerMode && readingKeysOff();
    QTabWidget* tabs = parts_.catalog->pageControl();
    // Having no tab widget counts as the catalog tab being active.
    s.catalogTabActive = !tabs || tabs->currentIndex() == 0;
    QWidget* focus = QApplication::focusWidget();
    s.catalogHasFocus = focus && focus == parts_.catalog->commands()->view();
    s.browseOnly = content->book().browseOnly;
    s.catalogEmpty = !book || book->tree.empty();
    s.textViewReadOnly = content->textView()->isReadOnly();
    s.noCopy = content->dispatcher().copyProtected();
    // Printing is treated as forbidden only while an entry is open (currentIndex 0 or more).
    s.noPrint = content->currentIndex() >= 0 && content->dispatcher().snapshot().printForbidden();
    s.searchBoxHasFocus = focus && (focus->objectName() == QLatin1String("Edit1") ||
                                    focus->objectName() == QLatin1String("Edit2"));
    s.printAllowance = printAllowance_;
    // This is true only when the PDF panel is both the active page widget and inside the active
    // page host, and copying is not allowed for this book.
    s.protectedPdfShown = content->activePageWidget() == content->pageView()->pdfPanel() &&
                          content->activeView() == content->pageHost() &&
                          !pdfCopyingAllowed(*content, parts_.session->folder());
    return s;
}

bool KeyGuard::eventFilter(QObject* watched, QEvent* event) {
    // Key events reach the window first and then its widget: widgets only, so each press is
    // decided once.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // Presses in other top-level windows, such as the drop window, pass untouched.
    if (w->window() != parts_.window) return false;
    try {
        drop::FilterState s = state();
        const drop::KeyAction a = drop::filterKey(keyPress(static_cast<QKeyEvent*>(event)), s);
        // The allowance is stored back for every outcome, including Pass, so a swallowed Ctrl key
        // ends it.
        printAllowance_ = s.printAllowance;
        switch (a) {
        case drop::KeyAction::Pass:
            return false;
        case drop::KeyAction::NextPage:
            parts_.content->nextEntry();
            return true;
        case drop::KeyAction::PreviousPage:
            parts_.content->previousEntry();
            return true;
        case drop::KeyAction::SwallowNoRight:
            parts_.notices->mymessage(QString::fromUtf8(drop_texts::kNoRight));
            return true;
        case drop::KeyAction::Swallow:
            return true;
        }
    } catch (...) {
        // A key never fails: it passes.
    }
    // An exception while reading state or deciding lets the key pass, as do actions not handled
    // above.
    return false;
}

} // namespace qk::ui
