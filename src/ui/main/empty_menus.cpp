#include "ui/main/empty_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace qk::ui {

namespace {

bool showsSomething(const QMenu* menu) {
    for (const QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        if (!a->menu() || showsSomething(a->menu())) return true;
    }
    return false;
}

} // namespace

void hideEmptyMenus(QMenuBar* bar) {
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        // The areas settle their items only when a menu is about to open: they settle now.
        emit menu->aboutToShow();
        if (!menu->actions().isEmpty() && !showsSomething(menu)) top->setVisible(false);
    }
}

} // namespace qk::ui
