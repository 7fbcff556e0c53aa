#pragma once

#include <QCursor>

namespace qk::ui {

// The program's three screen cursors: 1 a link ("handcur"), 2 a readable entry ("handread"),
// 3 a download ("handdown"). Standard shapes stand in for the original cursor pictures.
inline QCursor screenCursor(int number) {
    switch (number) {
    case 1:
        return QCursor(Qt::PointingHandCursor);
    case 2:
        return QCursor(Qt::OpenHandCursor);
    case 3:
        return QCursor(Qt::ClosedHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace qk::ui
