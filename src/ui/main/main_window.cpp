#include "ui/main/main_window.h"

#include <QLabel>
#include <QStatusBar>

namespace qk::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    auto* version = new QLabel(QStringLiteral("版本：2.4.3"), this);
    version->setObjectName("StatusBarVersion");
    statusBar()->addPermanentWidget(version);
    resize(1000, 700);
}

} // namespace qk::ui
