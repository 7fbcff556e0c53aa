// The main window's menus and tool buttons that are not the catalog's own: text tools, links,
// import and the reader's context menu.
#include "ui/main/main_window.h"

namespace qk::ui {

void MainWindow::initMenus() {
    // The menus come with the catalog editing and reading work.
}

} // namespace qk::ui
