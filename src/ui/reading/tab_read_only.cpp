/*
 * Keeps the text view and catalog tree read-only while the left pane shows any page but index 0,
 * and restores the shown entry's own state on return. On first leaving page 0 it saves the
 * editor's read-only flag and the tree's edit triggers. Each lock is reported through the content
 * area's catalogReadOnlyChanged signal. It also listens to that signal, so a display made while
 * locked updates the saved state and is locked again. locking_ marks its own report so that echo
 * is ignored.
 */
#include "ui/reading/tab_read_only.h"

#include <QMainWindow>
#include <QTabWidget>
#include <QTreeView>

#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_state.h"

namespace qk::ui {

TabReadOnly::TabReadOnly(WindowParts parts) : QObject(parts.window), parts_(std::move(parts)) {
    // A first copy of the tree's edit triggers, taken in case restoration ever runs before any
    // lock has saved them.
    treeTriggers_ = parts_.catalog->catalogTree()->editTriggers();
    connect(parts_.catalog->pageControl(), &QTabWidget::currentChanged, this,
            &TabReadOnly::pageChanged);
    // A display sets the editors for its entry (and says so); while locked they stay read-only.
    connect(parts_.content, &ContentArea::catalogReadOnlyChanged, this, &TabReadOnly::displayed);
}

void TabReadOnly::lock() {
    RichTextView* text = parts_.content->textView();
    text->setReadOnly(true);
    parts_.catalog->catalogTree()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    locking_ = true;
    // The signal belongs to the content area and is delivered here too. locking_ is set around the
    // emit so displayed ignores this same-thread echo instead of treating it as a new display.
    emit parts_.content->catalogReadOnlyChanged(true);
    locking_ = false;
}

void TabReadOnly::pageChanged(int index) {
    RichTextView* text = parts_.content->textView();
    if (!text) return;
    if (index != 0) {
        // State is saved only on the first lock. Moving from page 0 to 2 and then to 3 keeps what
        // page 0 had, not the locked state.
        if (!locked_) {
            entryReadOnly_ = text->isReadOnly();
            treeTriggers_ = parts_.catalog->catalogTree()->editTriggers();
            locked_ = true;
        }
        lock();
        return;
    }
    if (!locked_) return;
    locked_ = false;
    // `dataedit(1)`: reader mode stays as it is.
    if (parts_.state && parts_.state->readerMode) return;
    text->setReadOnly(entryReadOnly_);
    parts_.catalog->catalogTree()->setEditTriggers(treeTriggers_);
    emit parts_.content->catalogReadOnlyChanged(entryReadOnly_);
}

void TabReadOnly::displayed(bool readOnly) {
    // Outside a lock, and for the guard's own report, nothing happens. A display made while locked
    // is recorded, and a writable one is locked again at once.
    if (!locked_ || locking_) return;
    entryReadOnly_ = readOnly;
    if (!readOnly) lock();
}

} // namespace qk::ui
