#include <QApplication>

#include "ui/main/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("青柏在线软件 2.4.3"));
    qk::ui::MainWindow window;
    window.setWindowTitle(QStringLiteral("青柏在线软件 2.4.3"));
    window.show();
    return app.exec();
}
