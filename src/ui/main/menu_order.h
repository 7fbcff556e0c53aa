#pragma once

class QMenuBar;

namespace qk::ui {

// Areas ask for their menus in the order they are built; this puts the bar's menus in the
// usual order (文件, 目录, 编辑, 格式, 网页, …), unknown ones last in the order they came.
void orderMenus(QMenuBar* bar);

} // namespace qk::ui
