// Publishing the open book from the main window to the real local stack: the upload panel with
// its lines and progress, the cancel link, and the question at closing when changes wait.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSplitter>
#include <cmath>
#include <gtest/gtest.h>

#include "catalog/book_folder.h"
#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/paths_in_force.h"
#include "publish_book_fixture.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/start_settings.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/main/main_window.h"
#include "ui/upload/author_catalog_restore.h"
#include "ui/upload/upload_panel_widget.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::QkbookApp;

namespace {

// Each test gets its own local server stack, temporary environment and folder. The helpers must
// run in the order SetUp, makeBook, startWithBook, because the later ones dereference `author` and
// `main`, which the earlier ones fill in.
class UploadPanel : public ::testing::Test {
protected:
    void SetUp() override {
        stack = std::make_unique<qktest::LocalStack>();
        // The ASSERT ends the test here when the stack did not come up, and prints the stack's own
        // start error as the reason.
        ASSERT_TRUE(stack->running()) << stack->startError();
    }

    // A book folder of `count` small PDF entries, packed with the account's keys.
    void makeBook(int count) {
        // The book folder is created under `dir` with the account's keys, the same `keys` that the
        // server state gets later.
        author = std::make_unique<qktest::AuthorBook>(dir.path() / "book", keys);
        for (int i = 0; i < count; ++i) {
            // Entry i becomes the file doc<i>.pdf, holding a minimal PDF header and end marker,
            // and is added under the name "doc<i>". For example, count 3 gives doc0, doc1 and
            // doc2.
            const fs::path file = dir.path() / "src" / ("doc" + std::to_string(i) + ".pdf");
            qktest::writeBytes(file, "%PDF-1.4 entry " + std::to_string(i) + "\n%%EOF\n");
            // An ASSERT inside this void helper only returns from makeBook; the calling test keeps
            // running after a failure here.
            ASSERT_TRUE(author->addFile("doc" + std::to_string(i), file));
        }
        ASSERT_TRUE(author->save());
        // Both halves of the keys go into bookkeys.ini, section "keys", as decimal strings: `pack`
        // under "dajm" and `unpack` under "readdajm".
        qk::writeinifile(author->folder / "bookkeys.ini", "keys", "dajm",
                         std::to_string(keys.pack));
        qk::writeinifile(author->folder / "bookkeys.ini", "keys", "readdajm",
                         std::to_string(keys.unpack));
    }

    // Opens the program on the book that makeBook built. With `withServer` false it returns before
    // any publish server is set, so an upload has nowhere to go.
    std::unique_ptr<QkbookApp> startWithBook(bool withServer = true) {
        QkbookApp::Options options;
        options.programFile = fs::path(uitest::programPath().toStdString());
        options.bookFolder = QString::fromStdString(author->folder.string());
        auto app = std::make_unique<QkbookApp>(options);
        // The spy exists before start() is called, so a `finished` emitted at any later point is
        // counted by the close loops at the end of each test.
        finished = std::make_unique<QSignalSpy>(app.get(), &QkbookApp::finished);
        EXPECT_EQ(app->start(), QkbookApp::Start::Running);
        main = app->mainWindow();
        EXPECT_NE(main->book(), nullptr);
        if (!withServer) return app;

        qk::online::ServerState state;
        // The web paths, user id and book id all name "author" on the local stack's web host. The
        // state carries the account's keys, which publishing uses for the book.
        state.paths = qk::online::webpathcl(stack->webHost(), "books/author/", "books/author/");
        state.userId = "author";
        state.bookId = "author";
        state.keys = keys;
        state.homeFolder = dir.path() / "home";
        // A curl FTP connection set to the stack's FTP settings; it is moved into the main window,
        // which keeps it.
        auto ftp = qk::online::makeCurlFtpConnection();
        ftp->setSettings(stack->ftpSettings());
        main->setPublishServer(state, std::move(ftp));
        return app;
    }

    // Looks up the menu by object name "FileMenu" and then the action "UploadAll". The result is
    // null if either is missing, so callers check it before use.
    QAction* uploadAction() const {
        QMenu* file = main->menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
        return file ? file->findChild<QAction*>(QStringLiteral("UploadAll")) : nullptr;
    }

    // The spy is created before trigger() so that a publish finishing during the trigger is still
    // counted. Returns false when the action is missing or nothing finishes within 60 s.
    bool publishAndWait() {
        QSignalSpy done(main, &qk::ui::MainWindow::publishFinished);
        QAction* upload = uploadAction();
        if (!upload) return false;
        upload->trigger();
        return uitest::waitUntil([&] { return done.count() > 0; }, 60000);
    }

    // Counts the tree nodes whose record reports onServer() equal to 1; any other value counts as
    // not uploaded.
    int uploadedEntries() const {
        int n = 0;
        for (std::size_t i = 0; i < main->book()->tree.size(); ++i)
            n += main->book()->tree.nodeAt(i)->record().onServer() == 1 ? 1 : 0;
        return n;
    }

    // Declared first, so it is constructed before and destroyed after the folder, stack and book
    // members below.
    qktest::TempEnv env;
    qktest::TempDir dir;
    qk::pack::Keys keys{9, 77};
    std::unique_ptr<qktest::LocalStack> stack;
    std::unique_ptr<qktest::AuthorBook> author;
    std::unique_ptr<QSignalSpy> finished;
    // Not owned here: the window belongs to the app that startWithBook returns.
    qk::ui::MainWindow* main = nullptr;
};

// Three entries are published through the File menu, then the test checks the server files, the
// tree flags and what the panel showed.
TEST_F(UploadPanel, MenuItemPublishesTheOpenBookWithProgress) {
    makeBook(3);
    auto app = startWithBook();
    ASSERT_NE(uploadAction(), nullptr);
    EXPECT_EQ(uploadAction()->text(), QStringLiteral("保存并上传数据"));

    qk::ui::UploadPanelWidget* panel = main->uploadPanel();
    ASSERT_NE(panel, nullptr);
    // The lambda is ANDed into this flag at every panel message. It stays true only if each
    // message appeared while the central widget was disabled and the panel visible.
    bool areaDisabledWhileRunning = true;
    QObject::connect(panel, &qk::ui::UploadPanelWidget::messageShown, panel, [&] {
        areaDisabledWhileRunning &= !main->centralWidget()->isEnabled() && panel->isVisible();
    });
    ASSERT_TRUE(publishAndWait());
    const auto& report = main->lastPublishReport();
    ASSERT_TRUE(report.status) << report.status.message();
    EXPECT_EQ(report.entriesSent, 3u);
    EXPECT_TRUE(report.catalogSent);
    EXPECT_EQ(uploadedEntries(), 3);
    // The catalog zip and the web path page are both looked for in the stack's book folder.
    EXPECT_TRUE(fs::exists(stack->book() / "mldata" / "mltreefile.zip"));
    EXPECT_TRUE(fs::exists(stack->book() / "userlogin" / "qkwebpath.asp"));

    // The panel showed each entry, then the catalog, with the transfer's size and percent.
    const QStringList& lines = panel->history();
    // With three entries, the lines ending in 0 and 2 are the first and the last entry.
    EXPECT_TRUE(lines.contains(QStringLiteral("正在上传正文数据...0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("正在上传正文数据...2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("正在上传目录数据...")));
    EXPECT_TRUE(panel->sizeText().startsWith(QStringLiteral("文件大小:")))
        << panel->sizeText().toStdString();
    EXPECT_EQ(panel->percentText(), QStringLiteral("已上传:100%"));
    EXPECT_TRUE(areaDisabledWhileRunning);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(main->centralWidget()->isEnabled());
    EXPECT_FALSE(main->book()->notUploaded);
    // close() is retried on each pass of the wait until the program reports `finished`, so the
    // test does not depend on the first close ending the program.
    ASSERT_TRUE(uitest::waitUntil([&] {
        main->close();
        return finished->count() > 0;
    }));
}

// Twelve entries are published, with a cancel issued while the second one is being sent.
TEST_F(UploadPanel, CancelStopsBeforeTheNextEntryAndTheNextRunSendsTheRest) {
    makeBook(12);
    auto app = startWithBook();
    qk::ui::UploadPanelWidget* panel = main->uploadPanel();
    int entryLines = 0;
    // Only the entry lines are counted. On the second one the cancel is clicked, so entries 0 and
    // 1 finish, the line "…2" never appears, and entriesSent is 2.
    auto cancelAtSecond = QObject::connect(
        panel, &qk::ui::UploadPanelWidget::messageShown, panel, [&](const QString& text) {
            if (!text.startsWith(QStringLiteral("正在上传正文数据..."))) return;
            if (++entryLines == 2) panel->cancelClick();
        });
    ASSERT_TRUE(publishAndWait());
    EXPECT_EQ(main->lastPublishReport().entriesSent, 2u);
    EXPECT_EQ(uploadedEntries(), 2);
    // What was sent is on the server with a catalog that names it.
    EXPECT_TRUE(main->lastPublishReport().catalogSent);
    EXPECT_FALSE(panel->history().contains(QStringLiteral("正在上传正文数据...2")));
    EXPECT_TRUE(main->centralWidget()->isEnabled());
    // Disconnected so that the second run is not cancelled as well.
    QObject::disconnect(cancelAtSecond);

    // The next run starts over without the cancel and sends only what is missing.
    ASSERT_TRUE(publishAndWait());
    ASSERT_TRUE(main->lastPublishReport().status) << main->lastPublishReport().status.message();
    // Only the missing entries go this time: 12 − 2 = 10.
    EXPECT_EQ(main->lastPublishReport().entriesSent, 10u);
    EXPECT_EQ(uploadedEntries(), 12);
    ASSERT_TRUE(uitest::waitUntil([&] {
        main->close();
        return finished->count() > 0;
    }));
}

// After a clean publish, an edit makes the close ask the question: Yes publishes and keeps the
// window open, No ends the program.
TEST_F(UploadPanel, ClosingWithChangesNotUploadedAsksAndYesPublishesFirst) {
    makeBook(2);
    auto app = startWithBook();
    ASSERT_TRUE(publishAndWait());
    ASSERT_FALSE(main->book()->notUploaded);

    // An edit waits for the upload: the close asks, Yes keeps the window and publishes.
    main->book()->markChanged();
    // Made before close(), because answering Yes starts the publish from inside close().
    QSignalSpy done(main, &qk::ui::MainWindow::publishFinished);
    {
        // The answerer is scoped so that it stops answering before the No part below creates its
        // own.
        uitest::BoxAnswerer answerer(QMessageBox::Yes);
        main->close();
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("修改的内容还没有上传，是否上传？"));
        EXPECT_TRUE(main->isVisible());
        // A close while the upload runs is refused without a question.
        if (main->publishing()) {
            main->close();
            EXPECT_TRUE(main->isVisible());
            EXPECT_EQ(answerer.seen().size(), 1u);
        }
        ASSERT_TRUE(uitest::waitUntil([&] { return done.count() > 0; }, 60000));
    }
    EXPECT_FALSE(main->book()->notUploaded);

    // Another edit, and No: the catalog is saved, the flag cleared, the program ends.
    main->book()->markChanged();
    // Answering No ends the program without an upload; the wait below is on `finished`, not on
    // publishFinished.
    uitest::BoxAnswerer answerer(QMessageBox::No);
    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished->count() > 0; }));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("修改的内容还没有上传，是否上传？"));
}

// The desktop program publishes what qkb publishes: the numbered catalog of "filebh", the
// book name of the book settings, and a book packed with other keys repacked with the account's.
TEST_F(UploadPanel, NumberedCatalogBookNameAndKeysAreTakenFromTheBookFolder) {
    // These keys differ from the account's {9, 77}, so publishing has to repack the book with the
    // account's keys.
    const qk::pack::Keys own{5, 6};
    author = std::make_unique<qktest::AuthorBook>(dir.path() / "book", own);
    const fs::path file = dir.path() / "src" / "doc.pdf";
    qktest::writeBytes(file, "%PDF-1.4 numbered\n%%EOF\n");
    ASSERT_TRUE(author->addFile("doc", file));
    // filebh = 3 in wssetini, section "file", names the catalog on the server mltreefile3.zip
    // instead of mltreefile.zip, as checked below.
    qk::writeinifile(author->folder / "wssetini", "file", "filebh", "3");
    const qk::catalog::BookFolder folder(author->folder);
    ASSERT_TRUE(folder.saveKeys(own));
    author->book.markChanged();
    ASSERT_TRUE(qk::catalog::savemldata(author->book, folder.location(), 0));
    qk::StartSettings start = qk::newBookStartSettings(46000);
    // The book name is written into the 128-byte bookName field of a new start record, which
    // savefilestart1 then stores in the folder.
    qk::RecordWriter(start.bytes).str(qk::StartSettings::Offsets::bookName, 128, "MyBook");
    ASSERT_TRUE(qk::savefilestart1(start, {}, author->folder));

    auto app = startWithBook();
    ASSERT_TRUE(publishAndWait());
    const auto& report = main->lastPublishReport();
    ASSERT_TRUE(report.status) << report.status.message();
    EXPECT_EQ(report.entriesSent, 1u);
    EXPECT_TRUE(fs::exists(stack->book() / "mldata" / "mltreefile3.zip"));
    EXPECT_FALSE(fs::exists(stack->book() / "mldata" / "mltreefile.zip"));
    const std::string page = qktest::readBytes(stack->book() / "userlogin" / "qkwebpath.asp");
    // The web path page has to carry the name as "bookname!=!MyBook!=!".
    EXPECT_NE(page.find("bookname!=!MyBook!=!"), std::string::npos) << page;

    // The book now holds the account's keys, and the shown entry still opens.
    EXPECT_EQ(folder.keys(), keys);
    EXPECT_EQ(main->book()->keys, keys);
    EXPECT_TRUE(folder.open().ok());
}

// The menu "更新服务器数据": single entries and branches again, the template, the settings and
// the space statistics.
TEST_F(UploadPanel, ServerMenuSendsEntriesTemplateSettingsAndCountsTheSpace) {
    // The template file htmlmodel.htm and the settings folder db are present, so the menu runs
    // below have both to send.
    makeBook(3);
    qktest::writeBytes(author->folder / "htmlmodel.htm", "<html><body>tpl</body></html>");
    // The book's settings folder ("db") goes up as one package.
    qktest::writeBytes(author->folder / "db" / "txtinifile.ini", "[txt]\r\nbttxt=book\r\n");
    auto app = startWithBook();
    ASSERT_TRUE(publishAndWait());
    ASSERT_TRUE(main->lastPublishReport().status) << main->lastPublishReport().status.message();
    // Counts the regular files anywhere under the server's data folder, where the sent entries
    // land.
    auto entryFiles = [&] {
        int n = 0;
        for (const auto& e : fs::recursive_directory_iterator(stack->book() / "data"))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(entryFiles(), 3);
    // The entries, the template package and the settings package are removed from the server, so
    // each menu run below can be seen putting its part back.
    fs::remove_all(stack->book() / "data");
    fs::remove(stack->book() / "iniset" / "htmlmodel.zip");
    fs::remove(stack->book() / "iniset" / "setfile.zip");

    // Finds an action anywhere under the window by object name and waits up to 60 s for
    // publishFinished. Returns false if the action is missing.
    auto run = [&](const char* name) {
        QAction* a = main->findChild<QAction*>(QString::fromLatin1(name));
        if (!a) return false;
        QSignalSpy done(main, &qk::ui::MainWindow::publishFinished);
        a->trigger();
        return uitest::waitUntil([&] { return done.count() > 0; }, 60000);
    };
    // With entry 1 selected, N206 sends that one entry; with entry 2 selected, N5 sends one more,
    // so the count goes 1 and then 2.
    ASSERT_EQ(main->session()->select(1), qk::ui::BookSession::SelectResult::Shown);
    ASSERT_TRUE(run("N206"));
    EXPECT_EQ(entryFiles(), 1);
    ASSERT_EQ(main->session()->select(2), qk::ui::BookSession::SelectResult::Shown);
    ASSERT_TRUE(run("N5"));
    EXPECT_EQ(main->lastPublishReport().entriesSent, 1u);
    EXPECT_EQ(entryFiles(), 2);

    // N200 puts the template package htmlmodel.zip back.
    ASSERT_TRUE(run("N200"));
    EXPECT_TRUE(fs::exists(stack->book() / "iniset" / "htmlmodel.zip"));
    {
        // N7 reports success in a box. The test waits up to 5 s for the box, since it may come
        // after publishFinished.
        uitest::BoxAnswerer answerer(QMessageBox::Ok);
        ASSERT_TRUE(run("N7"));
        uitest::waitUntil([&] { return !answerer.seen().empty(); }, 5000);
        ASSERT_FALSE(answerer.seen().empty());
        EXPECT_EQ(answerer.seen().back().text, QStringLiteral("更新成功!"));
    }
    EXPECT_TRUE(fs::exists(stack->book() / "iniset" / "setfile.zip"));

    // The statistics count every entry, the catalog file and the settings packages.
    {
        uitest::BoxAnswerer answerer(QMessageBox::Ok);
        main->findChild<QAction*>(QStringLiteral("N136"))->trigger();
        ASSERT_EQ(answerer.seen().size(), 1u);
        const QString text = answerer.seen()[0].text;
        // The expected settings size is 1048576, plus the size of htmlmodel, plus every settmp1
        // under tempData, divided by 1024 and rounded. For example, 1048576 + 2048 = 1050624 bytes
        // shows as 1026K.
        std::int64_t config = 1048576 + fs::file_size(author->folder / "htmlmodel");
        for (const auto& e : fs::recursive_directory_iterator(main->folders().tempData))
            if (e.path().filename() == "settmp1") config += fs::file_size(e.path());
        const QString tail = QStringLiteral("K  配置文件占用空间约为:%1K")
                                 .arg(std::llround(static_cast<double>(config) / 1024.0));
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据空间:"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("K  目录空间："))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(tail)) << text.toStdString() << " / " << tail.toStdString();
    }
    // The entries sent alone leave the catalog to be uploaded: the close asks.
    uitest::BoxAnswerer answerer(QMessageBox::No);
    // The entries sent alone left the catalog waiting, so the close asks; the answer is No, set on
    // the line above.
    ASSERT_TRUE(uitest::waitUntil([&] {
        main->close();
        return finished->count() > 0;
    }));
}

// The author's catalog comes back from the server: the one published last, or the server's
// backup of the one before; the local file is kept aside.
TEST_F(UploadPanel, AuthorCatalogIsRestoredFromTheServerOrItsBackup) {
    makeBook(2);
    auto app = startWithBook();
    ASSERT_TRUE(publishAndWait());
    qk::catalog::EntryRecord rec;
    // A fixed entry id is inserted at the top level as "third". The second publish then puts a
    // three-entry catalog on the server and keeps the previous two-entry one as mltreefilebak.zip.
    rec.setEntryId("{0A1B2C3D-0000-4000-8000-00000000000E}");
    main->book()->tree.insert(nullptr, qk::catalog::Attach::Add, "third", rec);
    main->book()->markChanged();
    ASSERT_TRUE(publishAndWait());
    ASSERT_TRUE(main->lastPublishReport().status) << main->lastPublishReport().status.message();
    ASSERT_TRUE(fs::exists(stack->book() / "mldata" / "mltreefilebak.zip"));

    auto* restore = main->findChild<qk::ui::AuthorCatalogRestore*>();
    ASSERT_NE(restore, nullptr);
    // Returns false if restore() refuses to start, if nothing finishes within 30 s, or if the
    // first argument of `finished` is false.
    auto restoreAndWait = [&](bool backup) {
        QSignalSpy done(restore, &qk::ui::AuthorCatalogRestore::finished);
        if (!restore->restore(backup)) return false;
        return uitest::waitUntil([&] { return done.count() > 0; }, 30000) &&
               done.at(0).at(0).toBool();
    };
    // The backup brings back 2 entries and the latest catalog brings back 3. Each time the local
    // file is kept aside, under ~6 the first time and ~5 the second.
    ASSERT_TRUE(restoreAndWait(true));
    ASSERT_NE(main->book(), nullptr);
    EXPECT_EQ(main->book()->tree.size(), 2u);
    EXPECT_TRUE(fs::exists(author->folder / "mltreefile~6"));
    ASSERT_TRUE(restoreAndWait(false));
    ASSERT_NE(main->book(), nullptr);
    EXPECT_EQ(main->book()->tree.size(), 3u);
    EXPECT_TRUE(fs::exists(author->folder / "mltreefile~5"));
    EXPECT_TRUE(main->centralWidget()->isEnabled());

    // Nothing on the server under that name: the local catalog stays.
    fs::remove(stack->book() / "mldata" / "mltreefile.zip");
    {
        uitest::BoxAnswerer answerer(QMessageBox::Ok);
        // With the server's catalog removed, the restore fails and shows a box, and the local tree
        // keeps its 3 entries.
        EXPECT_FALSE(restoreAndWait(false));
        EXPECT_FALSE(answerer.seen().empty());
    }
    ASSERT_NE(main->book(), nullptr);
    EXPECT_EQ(main->book()->tree.size(), 3u);
    uitest::BoxAnswerer answerer(QMessageBox::No);
    // The catalog is marked as waiting for upload, so the close asks; the answerer created above
    // says No.
    ASSERT_TRUE(uitest::waitUntil([&] {
        main->close();
        return finished->count() > 0;
    }));
}

// The publish server is never set, so the upload is refused with a box and nothing is marked as
// sent.
TEST_F(UploadPanel, WithoutAServerNothingIsSent) {
    makeBook(1);
    auto app = startWithBook(/*withServer=*/false);
    ASSERT_NE(uploadAction(), nullptr);
    // Made with no button given, so it answers each box with its default or escape button.
    uitest::BoxAnswerer answerer;
    uploadAction()->trigger();
    // The refusal comes back within trigger(): no publish is running and the box has already been
    // answered.
    EXPECT_FALSE(main->publishing());
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("没有登录到服务器，不能上传数据!"));
    EXPECT_EQ(main->book()->tree.nodeAt(0)->record().onServer(), 0);
    ASSERT_TRUE(uitest::waitUntil([&] {
        main->close();
        return finished->count() > 0;
    }));
}

} // namespace
