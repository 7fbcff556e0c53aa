/*
 * Starts the program in-process on a book folder, writes a one-entry catalog for such a folder,
 * and closes the program as a user would. startOnBook creates the finished spy right after the app
 * and before start(), so an end during start is still counted. endProgram waits on that same spy,
 * so the two are used as a pair.
 */
#include "program_start_fixture.h"

#include "catalog/catalog_file.h"
#include "shell/gbk.h"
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
    // Success needs both: start() reporting Running and a main window existing afterwards.
    return app->start() == qk::ui::QkbookApp::Start::Running && app->mainWindow();
}

bool saveBookFolder(qk::catalog::CatalogBook& book, const std::filesystem::path& folder) {
    qk::catalog::CatalogLocation where;
    where.workingFolder = folder;
    where.backupFolder = folder.string() + "bak";
    return static_cast<bool>(qk::catalog::savemldata(book, where, 0));
}

bool writeOneEntryBook(const std::filesystem::path& folder, const char* nameUtf8) {
    std::filesystem::create_directories(folder);
    qk::catalog::CatalogBook book;
    book.tree.insert(nullptr, qk::catalog::Attach::AddChild, qk::gbk::fromUtf8(nameUtf8),
                     qk::catalog::EntryRecord::makeNew({}));
    book.markChanged();
    return saveBookFolder(book, folder);
}

void endProgram(qk::ui::QkbookApp& app, QSignalSpy& finished) {
    if (qk::ui::MainWindow* main = app.mainWindow()) main->close();
    // With no main window nothing is closed, and this only returns when waitUntil gives up.
    waitUntil([&] { return finished.count() > 0; });
}

} // namespace uitest
