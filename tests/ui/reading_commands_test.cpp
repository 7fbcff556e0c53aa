// The reading commands of the window: previous and next, "运行程序" with the entry's program
// link, the clipboard as the entry's name, the scroll speed kept in the book's record, and
// the page's text size.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "catalog/book_folder.h"
#include "catalog/catalog_file.h"
#include "catalog/editing/entry_extras_file.h"
#include "content_book_fixture.h"
#include "page_book_fixture.h"
#include "shell/display_settings.h"
#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/content/content_area.h"
#include "ui/content/desktop_launcher.h"
#include "ui/content/reading_commands.h"
#include "ui/content/web_page_view.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"
#include "view/page/reading_controls.h"

namespace fs = std::filesystem;

namespace {

// A book folder whose catalog holds the given top-level entries (ids "{…-00000000000N}").
void makeBook(const fs::path& folder, int count) {
    fs::create_directories(folder);
    qk::catalog::CatalogBook book;
    // Entries are appended at top level in loop order, so entry i sits at tree index i with the
    // name "e<i>"; the id's last group stays 12 digits only while count is below 10, and three
    // entries give ids ending 0, 1 and 2.
    for (int i = 0; i < count; ++i) {
        qk::catalog::EntryRecord rec;
        rec.setEntryId("{0A1B2C3D-0000-4000-8000-00000000000" + std::to_string(i) + "}");
        book.tree.insert(nullptr, qk::catalog::Attach::Add, "e" + std::to_string(i), rec);
    }
    book.markChanged();
    ASSERT_TRUE(qk::catalog::BookFolder::save(book, qk::catalog::BookFolder(folder).location()));
}

// A script that appends its arguments, one a line, to `log`.
fs::path recorder(const fs::path& folder, const fs::path& log) {
    // The log path is written inside single quotes, so it must not itself contain a single quote;
    // owner_all makes the script executable so it can be run as the opener.
    const fs::path script = folder / "recorder.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << log.string()
                          << "'; done\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string l;
    std::getline(in, l);
    return l;
}

TEST(ReadingCommands, MovesRunsTheProgramLinkNamesFromTheClipboardAndKeepsTheSpeed) {
    qktest::TempEnv env;
    const fs::path folder = env.root() / "books" / "b";
    makeBook(folder, 3);
    const fs::path film = env.root() / "film.avi";
    std::ofstream(film) << "avi";
    qk::catalog::EntryExtras extras;
    extras.programLink = film.string();
    // The entry at index 1, the id ending 1, gets a program link to a video file, which 运行程序 reads
    // back when it runs on that entry.
    ASSERT_TRUE(qk::catalog::writeEntryExtras(qk::catalog::entryExtrasFile(folder),
                                              "{0A1B2C3D-0000-4000-8000-000000000001}", extras));

    qk::ui::QkbookApp::Options options;
    options.programFile = fs::path(uitest::programPath().toStdString());
    options.bookFolder = QString::fromStdString(folder.string());
    qk::ui::QkbookApp app(options);
    QSignalSpy finished(&app, &qk::ui::QkbookApp::finished);
    ASSERT_EQ(app.start(), qk::ui::QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app.mainWindow();
    auto* commands = main->findChild<qk::ui::ReadingCommands*>();
    ASSERT_NE(commands, nullptr);
    const fs::path log = env.root() / "opened.txt";
    // With the recorder as opener, launching writes the opened path to the log instead of starting
    // a player.
    commands->launcher().setOpener(recorder(env.root(), log).string());
    qk::ui::ContentArea* content = main->contentArea();
    // The app opens on the first entry, index 0, and the moves below count from there.
    ASSERT_EQ(content->currentIndex(), 0);

    // "下一页" / "上一页".
    commands->action(QStringLiteral("SpeedButton62"))->trigger();
    EXPECT_EQ(content->currentIndex(), 1);
    // Next to index 2, then previous back to 1, so the program link below is run on the entry
    // holding the film.
    commands->action(QStringLiteral("SpeedButton62"))->trigger();
    commands->action(QStringLiteral("SpeedButton61"))->trigger();
    EXPECT_EQ(content->currentIndex(), 1);

    // "运行程序": the entry's program link, a video, goes to the player.
    commands->action(QStringLiteral("ColorButton15"))->trigger();
    // The opener runs as its own process, so the log appears only after a while; the wait allows
    // up to 10 s.
    ASSERT_TRUE(uitest::waitUntil([&] { return fs::exists(log); }, 10000));
    EXPECT_EQ(firstLine(log), film.string());

    // "P": the clipboard's first line-free 200 characters name the entry.
    QApplication::clipboard()->setText(QStringLiteral("  第二章\r\n 开始  "));
    // The text is trimmed and the line break with the blank after it folds into one space, giving
    // "第二章 开始"; the current entry, index 1, takes that name in GBK and the catalog is marked
    // changed.
    commands->action(QStringLiteral("SpeedButton90"))->trigger();
    EXPECT_EQ(main->book()->tree.nodeAt(1)->name(), qk::gbk::fromUtf8("第二章 开始"));
    EXPECT_TRUE(main->book()->catalogChanged);

    // "更快" four times from the default: 18, 11, 4, 1, kept in the book's display record;
    // "变慢" adds 7.
    for (int i = 0; i < 4; ++i)
        commands->action(QStringLiteral("N_faster"))->trigger();
    // Reads the interval straight from the book's display settings file as an unsigned byte, so
    // the check covers what reached the disk, not only what is in memory.
    auto stored = [&] {
        return static_cast<std::uint8_t>(
            qk::readsoftinis(qk::displaySettingsFile(folder)).bytes[qk::view::kScrollIntervalByte]);
    };
    // From 4, one more step of 7 would go below zero, so the value stops at 1.
    EXPECT_EQ(stored(), 1);
    // The live script settings hold the same interval as the file.
    EXPECT_EQ(content->dispatcher().settings().scripts.storedInterval, 1);
    commands->action(QStringLiteral("N_slower"))->trigger();
    // 1 + 7 = 8: slowing adds to the floored value rather than undoing the last faster step, which
    // would have given 4.
    EXPECT_EQ(stored(), 8);

    // Closing the main window ends the app; waiting for finished lets it shut down while the
    // temporary folder still exists.
    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
}

TEST(ReadingCommands, TextSizeZoomsAShownPageOnly) {
    qktest::TempEnv env;
    contenttest::TestBook book;
    const int text = book.addPlainText("文", qk::gbk::fromUtf8("正文"));
    const int page = book.addPageWithPicture("页", 20, 20);
    qk::ui::MainWindow window(nullptr);
    qk::ui::ContentArea* area = window.contentArea();
    contenttest::ScriptedAsker asker;
    area->setAsker(&asker);
    area->openBook(book.contentBook());
    auto* commands = window.findChild<qk::ui::ReadingCommands*>();
    ASSERT_NE(commands, nullptr);
    QWebEngineView* web = area->pageView()->webView();

    ASSERT_EQ(area->treeChange(text), qk::ui::ContentArea::SwitchResult::Shown);
    // On a plain-text entry the web view is not in use, so the size command leaves its zoom at
    // 1.0.
    commands->action(QStringLiteral("TextSize4"))->trigger();
    EXPECT_DOUBLE_EQ(web->zoomFactor(), 1.0);

    ASSERT_EQ(area->treeChange(page), qk::ui::ContentArea::SwitchResult::Shown);
    // Zoom is checked only after the page view's address shows the .htm page, so the page is
    // loaded before the size commands act.
    ASSERT_TRUE(contenttest::waitForDisplays(*area, 2));
    ASSERT_TRUE(uitest::waitUntil(
        [&] { return area->pageView()->currentAddress().find(".htm") != std::string::npos; }));
    struct Case {
        const char* action;
        double zoom;
    };
    // The order 4, 0, 2 makes each step change the zoom from the one before, ending back at 1.0;
    // after each trigger that same action is the checked one.
    for (const Case& c : {Case{"TextSize4", 1.3}, Case{"TextSize0", 0.7}, Case{"TextSize2", 1.0}}) {
        commands->action(QString::fromLatin1(c.action))->trigger();
        EXPECT_DOUBLE_EQ(web->zoomFactor(), c.zoom) << c.action;
        EXPECT_TRUE(commands->action(QString::fromLatin1(c.action))->isChecked());
    }
}

} // namespace
