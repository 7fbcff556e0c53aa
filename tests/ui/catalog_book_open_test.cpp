// Opening a book folder in the program (--book), editing its catalog through the main
// window's actions and finding the edits in the saved catalog.
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

#include <csignal>

#include "catalog/book_folder.h"
#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "catalog/editing/tree_walk.h"
#include "program_start_fixture.h"
#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_model.h"
#include "ui/content/content_area.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

// A book folder whose catalog holds the given top-level entries.
void makeBook(const fs::path& folder, std::initializer_list<const char*> names) {
    fs::create_directories(folder);
    qk::catalog::CatalogBook book;
    for (const char* n : names) {
        qk::catalog::EntryRecord rec;
        rec.setEntryId(std::string("id") + n);
        book.tree.insert(nullptr, qk::catalog::Attach::Add, qk::gbk::fromUtf8(n), rec);
    }
    book.markChanged();
    ASSERT_TRUE(uitest::saveBookFolder(book, folder));
}

std::string names(const qk::catalog::CatalogTree& tree) {
    std::string out;
    qk::catalog::forEachNode(
        tree, [&](qk::catalog::CatalogNode* n) { out += qk::gbk::toUtf8(n->name()) + ";"; });
    return out;
}

TEST(CatalogBookOpen, BookOptionOpensEditsAndSavesAtClose) {
    qktest::TempEnv env;
    const fs::path folder = env.root() / "books" / "mybook";
    makeBook(folder, {"一", "二", "三"});

    qk::ui::QkbookApp::Options options;
    options.programFile = fs::path(uitest::programPath().toStdString());
    options.bookFolder = QString::fromStdString(folder.string());
    qk::ui::QkbookApp app(options);
    QSignalSpy finished(&app, &qk::ui::QkbookApp::finished);
    ASSERT_EQ(app.start(), qk::ui::QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app.mainWindow();
    ASSERT_NE(main->book(), nullptr);
    EXPECT_EQ(names(main->book()->tree), "一;二;三;");

    QTreeView* tree = main->catalogPane()->catalogTree();
    ASSERT_EQ(tree->model()->rowCount(), 3);
    EXPECT_EQ(tree->model()->index(1, 0).data().toString(), QStringLiteral("二"));
    EXPECT_EQ(main->catalogPane()->commands()->currentEntry(), 0);

    // The catalog menu is on the menu bar; its add action works on the open book.
    qk::ui::CatalogCommands* commands = main->catalogPane()->commands();
    bool inMenuBar = false;
    for (QAction* a : main->menuBar()->actions())
        inMenuBar |= a->menu() == commands->menu();
    EXPECT_TRUE(inMenuBar);
    commands->selectEntry(2);
    commands->action(QStringLiteral("SpeedButton35"))->trigger(); // up
    EXPECT_EQ(names(main->book()->tree), "一;三;二;");
    EXPECT_TRUE(main->book()->catalogChanged);

    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));

    const qk::catalog::OpenedBook again = qk::catalog::BookFolder(folder).open();
    ASSERT_TRUE(again.ok()) << again.message;
    EXPECT_EQ(names(again.book->tree), "一;三;二;");
}

// A folder without a book: the first new entry starts the book there, with its settings records,
// and the entry is in the saved catalog.
TEST(CatalogBookOpen, FirstNewEntryStartsTheBook) {
    qktest::TempEnv env;
    const fs::path folder = env.root() / "books" / "fresh";
    qk::ui::QkbookApp::Options options;
    options.programFile = fs::path(uitest::programPath().toStdString());
    options.bookFolder = QString::fromStdString(folder.string());
    qk::ui::QkbookApp app(options);
    QSignalSpy finished(&app, &qk::ui::QkbookApp::finished);
    ASSERT_EQ(app.start(), qk::ui::QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app.mainWindow();
    EXPECT_EQ(main->book(), nullptr);

    qk::ui::CatalogCommands* commands = main->catalogPane()->commands();
    commands->action(QStringLiteral("N14"))->trigger(); // "新建目录"
    ASSERT_NE(main->book(), nullptr);
    EXPECT_EQ(main->book()->tree.size(), 1u);
    EXPECT_EQ(main->contentArea()->currentIndex(), 0);
    EXPECT_TRUE(fs::is_regular_file(folder / "db" / "upset" / "booksoftinis"));
    EXPECT_TRUE(fs::is_regular_file(folder / "db" / "upset" / "bookstart1"));
    EXPECT_TRUE(fs::is_regular_file(folder / "bookkeys.ini"));

    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
    const qk::catalog::OpenedBook again = qk::catalog::BookFolder(folder).open();
    ASSERT_TRUE(again.ok()) << again.message;
    EXPECT_EQ(again.book->tree.size(), 1u);
}

// Edits reach the catalog file a moment after the last one, and at once when the program is
// made to end by a signal: nothing waits for a close that never comes.
TEST(CatalogBookOpen, EditsAreSavedAfterAPauseAndOnATerminationSignal) {
    qktest::TempEnv env;
    const fs::path folder = env.root() / "books" / "mybook";
    makeBook(folder, {"一", "二", "三"});
    qk::ui::QkbookApp::Options options;
    options.programFile = fs::path(uitest::programPath().toStdString());
    options.bookFolder = QString::fromStdString(folder.string());
    qk::ui::QkbookApp app(options);
    QSignalSpy finished(&app, &qk::ui::QkbookApp::finished);
    ASSERT_EQ(app.start(), qk::ui::QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app.mainWindow();
    qk::ui::CatalogCommands* commands = main->catalogPane()->commands();
    auto saved = [&] {
        const qk::catalog::OpenedBook b = qk::catalog::BookFolder(folder).open();
        return b.ok() ? names(b.book->tree) : std::string("unreadable");
    };

    commands->selectEntry(2);
    commands->action(QStringLiteral("SpeedButton35"))->trigger(); // up
    EXPECT_EQ(saved(), "一;二;三;"); // not yet: the author may still be editing
    // The file is written off the UI thread and the book marked saved back on it: wait for both.
    EXPECT_TRUE(uitest::waitUntil(
        [&] { return saved() == "一;三;二;" && !main->book()->catalogChanged; }, 10000));

    commands->selectEntry(0);
    commands->action(QStringLiteral("SpeedButton36"))->trigger(); // down
    ::raise(SIGTERM);
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(saved(), "三;一;二;");
}

TEST(CatalogBookOpen, FolderWithoutCatalogIsRefused) {
    qktest::TempEnv env;
    const qk::catalog::OpenedBook none = qk::catalog::BookFolder(env.root()).open();
    EXPECT_FALSE(none.ok());
    EXPECT_FALSE(none.message.empty());
}

} // namespace
