#pragma once

class QMenuBar;

namespace qk::ui {

// A reader sees none of the author's commands: a menu of the bar whose items are all hidden
// (separators do not count, a submenu counts when something in it shows) goes too. A menu with
// no items yet is left alone, its area may still fill it.
void hideEmptyMenus(QMenuBar* bar);

} // namespace qk::ui
