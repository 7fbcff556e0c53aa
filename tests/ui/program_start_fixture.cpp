#include "program_start_fixture.h"

#include "ui/main/main_window.h"
#include "ui_test_support.h"

namespace uitest {

bool startOnBook(const std::filesystem::path& folder, std::unique_ptr<qk::ui::QkbookApp>& app,
                 std::unique_ptr<QSignalSpy>& finished) {
    qk::ui::QkbookApp::Options options;
    options.programFile = std::filesystem::path(programPath().toStdString());
    options.bookFolder = QString::fromStdString(folder.string());
    app = std::make_unique<qk::ui::QkbookApp>(options);
    finished = std::make_unique<QSignalSpy>(app.get(), &qk::ui::QkbookApp::finished);
    return app->start() == qk::ui::QkbookApp::Start::Running && app->mainWindow();
}

void endProgram(qk::ui::QkbookApp& app, QSignalSpy& finished) {
    if (qk::ui::MainWindow* main = app.mainWindow()) main->close();
    waitUntil([&] { return finished.count() > 0; });
}

} // namespace uitest
