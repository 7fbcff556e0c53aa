#pragma once

#include <QAbstractItemView>
#include <QObject>

#include "ui/main/window_parts.h"

namespace qk::ui {

// `isdataonly` / `dataedit` for the left pane's pages: while a page other than the catalog
// shows (search, favourites and bookmarks, index), the text view and the catalog are read-only
// and the edit bars go away; back on the catalog page (outside reader mode) the shown entry's
// own state returns.
class TabReadOnly : public QObject {
    Q_OBJECT
public:
    explicit TabReadOnly(WindowParts parts);

    bool locked() const { return locked_; }

private:
    void pageChanged(int index);
    void displayed(bool readOnly);
    void lock();

    WindowParts parts_;
    bool locked_ = false;
    bool locking_ = false;      // our own report of the lock
    bool entryReadOnly_ = true; // what the display decided for the shown entry
    QAbstractItemView::EditTriggers treeTriggers_;
};

} // namespace qk::ui
