/*
 * Sorts a menu bar's top-level entries so that menus whose object names appear in a fixed list
 * come first in that list's order, then re-adds them to the bar in that order.
 */
#include "ui/main/menu_order.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <algorithm>

namespace qk::ui {

void orderMenus(QMenuBar* bar) {
    static const QStringList order = {
        QStringLiteral("FileMenu"),         QStringLiteral("CatalogMenu"),
        QStringLiteral("EditMenu"),         QStringLiteral("TextMenu"),
        QStringLiteral("PageMenu"),         QStringLiteral("ViewMenu"),
        QStringLiteral("ReaderMenu"),       QStringLiteral("ServerMenu"),
        QStringLiteral("UpdateServerMenu"), QStringLiteral("SettingsMenu"),
        QStringLiteral("ExportMenu"),       QStringLiteral("HelpMenu")};
    QList<QAction*> actions = bar->actions();
    const auto rank = [&](const QAction* a) {
        const qsizetype i = a->menu() ? order.indexOf(a->menu()->objectName()) : -1;
        // A plain action, or a menu with an unlisted name, ranks as order.size() (12), so all such
        // entries tie and go last.
        return i < 0 ? order.size() : i;
    };
    // A stable sort keeps tied entries, the unknown ones included, in the order the bar had them.
    std::stable_sort(actions.begin(), actions.end(),
                     [&](const QAction* a, const QAction* b) { return rank(a) < rank(b); });
    // Every action is taken off first, so that addActions appends them again in sorted order.
    for (QAction* a : actions)
        bar->removeAction(a);
    bar->addActions(actions);
}

} // namespace qk::ui
