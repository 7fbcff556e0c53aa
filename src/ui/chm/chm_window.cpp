#include "ui/chm/chm_window.h"

namespace qk::ui {

ChmWindow::ChmWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Fchm"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(600, 420);
}

} // namespace qk::ui
