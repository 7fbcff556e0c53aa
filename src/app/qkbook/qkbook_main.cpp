/*
 * Builds QkbookApp from the command line and the program file, ties its finished signal to the
 * event loop's exit and enters the loop only when start reports Running.
 */
#include <QApplication>

#include "shell/folders.h"
#include "ui/app/qkbook_app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qkbook"));
    // The drop window ends the program, not the last window that closes.
    QApplication::setQuitOnLastWindowClosed(false);

    qk::ui::QkbookApp program(
        qk::ui::QkbookApp::parseOptions(QApplication::arguments(), qk::currentProgramFile()));
    QObject::connect(&program, &qk::ui::QkbookApp::finished, &app, &QCoreApplication::exit);
    // HandedOver and Failed end the process without an event loop.
    switch (program.start()) {
    case qk::ui::QkbookApp::Start::HandedOver:
        return 0;
    case qk::ui::QkbookApp::Start::Failed:
        return program.exitCode();
    case qk::ui::QkbookApp::Start::Running:
        break;
    }
    return app.exec();
}
