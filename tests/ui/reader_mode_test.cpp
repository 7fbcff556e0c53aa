// Reader mode of the program against the real local stack: a book is published, then the program
// is started with "linkbook" + its address + "bendb" and reads it as a reader.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "content_book_fixture.h"
#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/download/reader_options.h"
#include "online/paths_in_force.h"
#include "publish_book_fixture.h"
#include "shell/display_settings.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "shell/start_settings.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_model.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/login/login_window.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"
#include "ui/reader/reader_session.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::QkbookApp;

namespace {

// A minimal RTF document. Its text "Hello reader" is searched for in the text view once the entry
// has been downloaded and unpacked.
const char* kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello reader\\par}";

// Reader flags written into the book's start settings before publishing. The defaults turn on
// direct login and the points question, and leave offline reading and hiding of unreadable entries
// off.
struct BookFlags {
    bool directLogin = true;
    bool askPoints = true;
    bool offline = false;
    bool hideUnreadable = false;
};

// Each test gets its own local stack from SetUp, publishes with publish() and starts the program
// with startReader(). startReader stores its result in `started` and replaces the `finished` spy,
// so closeAndWait always waits on the app started last.
class ReaderMode : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp skips the test body when the stack cannot start, and reports
        // the stack's start error.
        stack = std::make_unique<qktest::LocalStack>();
        ASSERT_TRUE(stack->running()) << stack->startError();
    }

    // Publishes: a rich-text entry, a free PDF, a PDF costing 5 points and one above the
    // reader's level; the reader account "reader1" (level 5, 5 points) is the preset account.
    // `settings` adds to the book's settings folder before it goes up.
    void publish(const BookFlags& flags,
                 const std::function<void(const fs::path&)>& settings = {}) {
        state.paths = qk::online::webpathcl(stack->webHost(), "books/author/", "books/author/");
        state.userId = "author";
        state.bookId = "author";
        state.keys = {9, 77};
        state.homeFolder = dir.path() / "home";
        // Entries are added in the order text, free, paid, secret. These become catalog rows 0 to
        // 3, which the tests select by index.
        author = std::make_unique<qktest::AuthorBook>(dir.path() / "book", state.keys);
        const fs::path src = dir.path() / "src";
        fs::create_directories(src);
        ASSERT_TRUE(author->addText("text", kRtf, dir.path() / "scratch"));
        ASSERT_TRUE(author->addFile(
            "free", contenttest::writePdf(src / "free.pdf", QStringLiteral("free page"))));
        ASSERT_TRUE(author->addFile(
            "paid", contenttest::writePdf(src / "paid.pdf", QStringLiteral("paid page")), {}, 0, 0,
            /*points=*/5));
        // The secret entry reuses the free PDF written just above. Read level 9 is above the
        // reader's 5.
        ASSERT_TRUE(author->addFile("secret", src / "free.pdf", {}, /*readLevel=*/9));
        ASSERT_TRUE(author->save());

        // The book's start settings carry the reader flags.
        std::string record(qk::StartSettings::kSize, '\0');
        namespace f = qk::online::startflag;
        // Direct login is turned on with its own value, kDirectLoginOn, rather than 1 like the
        // other flags.
        record[f::kDirectLogin] = flags.directLogin ? char(f::kDirectLoginOn) : '\0';
        record[f::kAskPoints] = flags.askPoints ? 1 : 0;
        record[f::kOffline] = flags.offline ? 1 : 0;
        record[f::kHideUnreadable] = flags.hideUnreadable ? 1 : 0;
        qktest::writeBytes(author->folder / "db" / "upset" / "bookstart1", record);
        // The callback runs after the start settings are written, so it can read and change them
        // before the upload.
        if (settings) settings(author->folder);

        auto ftp = qk::online::makeCurlFtpConnection();
        ftp->setSettings(stack->ftpSettings());
        pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
        // The book name is stored as GBK. The reader's window shows it as its title unless the
        // settings package gives another.
        pb.params.bookname = qk::gbk::fromUtf8("在线书");
        // This preset account in the published parameters fills the login boxes when direct login
        // is off.
        pb.params.loginname = "reader1";
        pb.params.loginpass = "secret123";
        author->book.notUploaded = true;
        qk::online::UploadPanel panel;
        qk::online::Publisher p(*ftp, state, pb, panel);
        qk::online::PublishReport r = p.upalldata();
        ASSERT_TRUE(r.status) << r.status.message();

        std::string out;
        // The account gets read level 5 and 5 points. The password goes in on stdin, and a nonzero
        // exit fails with the tool's output.
        ASSERT_EQ(
            stack->accountTool({"reader", "add", "--book", stack->book().string(), "--user",
                                "reader1", "--password-stdin", "--read", "5", "--points", "5"},
                               "secret123\n", &out),
            0)
            << out;
    }

    // Starts the program as a reader of the published book and returns it even if the start
    // failed. The caller checks `started`.
    std::unique_ptr<QkbookApp> startReader() {
        QkbookApp::Options options;
        options.programFile = fs::path(uitest::programPath().toStdString());
        options.arguments = {QStringLiteral("linkbook") +
                             QString::fromStdString(stack->bookAddress()) +
                             QStringLiteral("bendb")};
        auto app = std::make_unique<QkbookApp>(options);
        finished = std::make_unique<QSignalSpy>(app.get(), &QkbookApp::finished);
        started = app->start();
        return app;
    }

    // The catalog is ready only when a reader session exists, the catalog is marked loaded and the
    // tree has at least one row. waitUntil's default timeout applies.
    bool waitForCatalog(qk::ui::MainWindow* main) {
        return uitest::waitUntil([main] {
            return main->readerSession() && main->state().catalogLoaded &&
                   main->catalogPane()->catalogTree()->model()->rowCount() > 0;
        });
    }

    // Selects a top-level entry the way a click does.
    static void select(qk::ui::MainWindow* main, int row) {
        QTreeView* tree = main->catalogPane()->catalogTree();
        tree->setCurrentIndex(tree->model()->index(row, 0));
    }

    // Returns an empty string when the status-bar label is missing, so a comparison fails instead
    // of crashing.
    static QString points(qk::ui::MainWindow* main) {
        auto* label = main->statusBar()->findChild<QLabel*>(QStringLiteral("StatusBar1Points"));
        return label ? label->text() : QString();
    }

    // Closing the main window ends the run. The result tells whether the finished signal came
    // within waitUntil's default time.
    bool closeAndWait(QkbookApp& app) {
        app.mainWindow()->close();
        return uitest::waitUntil([&] { return finished->count() > 0; });
    }

    qktest::TempEnv env;
    qktest::TempDir dir;
    std::unique_ptr<qktest::LocalStack> stack;
    qk::online::ServerState state;
    std::unique_ptr<qktest::AuthorBook> author;
    qk::online::PublishBook pb;
    std::unique_ptr<QSignalSpy> finished;
    // Stays Failed until startReader stores the real start result.
    QkbookApp::Start started = QkbookApp::Start::Failed;
};

TEST_F(ReaderMode, LinkedBookShowsServerCatalogAndEntriesOnDemand) {
    publish({});
    // Every message box is answered Yes, so the points question is accepted. seen() keeps each box
    // that was shown.
    uitest::BoxAnswerer answerer(QMessageBox::Yes);
    auto app = startReader();
    ASSERT_EQ(started, QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app->mainWindow();
    ASSERT_TRUE(waitForCatalog(main));

    // The catalog came from the server, in the "o" scratch folders, with no author tools.
    QTreeView* tree = main->catalogPane()->catalogTree();
    // All four entries are listed because hiding unreadable entries is off by default.
    ASSERT_EQ(tree->model()->rowCount(), 4);
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("text"));
    EXPECT_EQ(tree->model()->index(2, 0).data().toString(), QStringLiteral("paid"));
    EXPECT_TRUE(main->state().readerMode);
    // A reader has no local book object; the catalog comes only from the reader session.
    EXPECT_EQ(main->book(), nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("在线书"));
    EXPECT_EQ(main->folders().tempData.filename(), "webtmpdatao");
    qk::ui::CatalogCommands* commands = main->catalogPane()->commands();
    EXPECT_FALSE(commands->toolBar()->isVisible());
    EXPECT_FALSE(commands->menu()->menuAction()->isVisible());
    auto* upload = main->findChild<QAction*>(QStringLiteral("UploadAll"));
    ASSERT_NE(upload, nullptr);
    EXPECT_FALSE(upload->isVisible());
    auto* settings = main->findChild<QMenu*>(QStringLiteral("SettingsMenu"));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->menuAction()->isVisible());
    // The full 5 points show before any paid entry is opened.
    EXPECT_EQ(points(main), QStringLiteral(" 可用积分:5"));

    // The first entry is shown: its rich text was downloaded and unpacked.
    qk::ui::ContentArea* content = main->contentArea();
    ASSERT_TRUE(uitest::waitUntil([&] {
        return qk::gbk::toUtf8(content->textView()->plainText()).find("Hello reader") !=
               std::string::npos;
    }));
    // Opening the rich-text entry showed no message box.
    EXPECT_TRUE(answerer.seen().empty());
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(main->grab().save(QString::fromLocal8Bit(dir) + "/main-window-reader.png"));
    }

    // A free PDF shows in the page view.
    select(main, 1);
    ASSERT_TRUE(uitest::waitUntil([&] {
        return content->pageView()->pdfDocument()->status() == QPdfDocument::Status::Ready;
    }));
    EXPECT_EQ(content->pageView()->pdfDocument()->pageCount(), 1);
    // Showing the free PDF leaves the points unchanged.
    EXPECT_EQ(points(main), QStringLiteral(" 可用积分:5"));

    // The paid entry asks first ("28"), then costs its 5 points once.
    select(main, 2);
    // Selecting the paid entry asks once. After Yes, the points drop from 5 to 0.
    ASSERT_TRUE(uitest::waitUntil([&] { return points(main) == QStringLiteral(" 可用积分:0"); }));
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text,
              QStringLiteral("目录:paid 要5个积分\n剩余积分：5\n是否要阅读该目录？"));
    EXPECT_EQ(main->readerSession()->book().points(), 0);
    // The request count is taken here so later views can be shown to come from the cache.
    const auto requestsBefore = main->readerSession()->book().requests();
    select(main, 0);
    select(main, 2);
    // Leaving the paid entry and coming back asks nothing and charges nothing more.
    EXPECT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(main->readerSession()->book().points(), 0);
    // The copy in the cache is current: shown without asking the server again.
    EXPECT_EQ(main->readerSession()->book().requests(), requestsBefore);

    // Above the reader's level: refused, nothing downloaded.
    select(main, 3);
    // Selecting the level-9 entry sends no request to the server.
    EXPECT_EQ(main->readerSession()->book().requests(), requestsBefore);

    if (const char* shots = std::getenv("QK_UI_SCREENSHOT_DIR")) {
        const QString folder = QString::fromLocal8Bit(shots);
        for (int row : {0, 1}) {
            select(main, row);
            // A predicate that is never true turns waitUntil into a plain 1.5-second wait.
            uitest::waitUntil([] { return false; }, 1500); // let the page paint
            main->grab().save(folder + QStringLiteral("/reader_mode_%1.png").arg(row));
        }
    }

    // The content folder path is taken while the session is still open, so it can be checked after
    // shutdown.
    const fs::path content0 = main->readerSession()->book().contentFolder();
    EXPECT_TRUE(fs::exists(content0));
    ASSERT_TRUE(closeAndWait(*app));
    // The run's downloaded content goes with it.
    EXPECT_FALSE(fs::exists(content0));
}

TEST_F(ReaderMode, PagesCannotReadLocalFilesOutsideTheBooksScratchFolder) {
    publish({});
    auto app = startReader();
    ASSERT_EQ(started, QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app->mainWindow();
    ASSERT_TRUE(waitForCatalog(main));
    qk::ui::WebPageView* view = main->contentArea()->pageView();
    // The test requires the view to confine local files before probing that confinement.
    ASSERT_TRUE(view->localFilesConfined());

    // The reader's own files, and a page of the book in its scratch folder with a picture.
    const fs::path secret = dir.path() / "private";
    qktest::writeBytes(secret / "secret.txt", "the reader's secret");
    const fs::path scratch = main->readerSession()->book().contentFolder();
    fs::create_directories(scratch / "probe.files");
    // The same red picture is saved both inside the scratch folder and in the private folder, so
    // only the location differs.
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(Qt::red);
    for (const fs::path& f : {secret / "secret.png", scratch / "probe.files" / "own.png"})
        ASSERT_TRUE(pic.save(QString::fromStdString(f.string()), "PNG"));
    // The file URL of the private folder gives the probe page an absolute path outside its own
    // folder.
    const QString out = QUrl::fromLocalFile(QString::fromStdString(secret.string())).toString();
    // The page tries four reads: its own picture by relative path, the outside picture, and the
    // secret text through fetch and through XMLHttpRequest. Each resolves to true or false, and
    // all four results are written into the page title, which the test reads back.
    const std::string page =
        "<html><body><img id=own src='probe.files/own.png'><img id=out src='" + out.toStdString() +
        "/secret.png'><script>\n"
        "function img(id) { var i = document.getElementById(id);"
        "  return new Promise(function (ok) { if (i.complete) ok(i.naturalWidth > 0);"
        "  else { i.onload = function () { ok(true); }; i.onerror = function () { ok(false); }; }"
        "  }); }\n"
        "function read(u) { return fetch(u).then(function (r) { return r.text(); })"
        "  .then(function (t) { return t.indexOf('secret') >= 0; }, function () { return false; "
        "}); }\n"
        "function xhr(u) { return new Promise(function (ok) { try { var x = new XMLHttpRequest();"
        "  x.open('GET', u); x.onload = function () { ok(x.responseText.indexOf('secret') >= 0); };"
        "  x.onerror = function () { ok(false); }; x.send(); } catch (e) { ok(false); } }); }\n"
        "Promise.all([img('own'), img('out'), read('" +
        out.toStdString() + "/secret.txt'), xhr('" + out.toStdString() +
        "/secret.txt')]).then(function (r) { document.title = 'own=' + r[0] + ' out=' + r[1] +"
        " ' fetch=' + r[2] + ' xhr=' + r[3]; });\n"
        "</script></body></html>";
    qktest::writeBytes(scratch / "probe.htm", page);
    view->navigate((scratch / "probe.htm").string());
    // A title starting with "own=" means all four probes have settled. The wait allows 20 seconds.
    ASSERT_TRUE(uitest::waitUntil(
        [&] { return view->webView()->title().startsWith(QStringLiteral("own=")); }, 20000))
        << view->webView()->title().toStdString();
    // Only the relative picture inside the scratch folder loads. Every attempt to reach the
    // private folder fails.
    EXPECT_EQ(view->webView()->title(), QStringLiteral("own=true out=false fetch=false xhr=false"));

    // The page itself cannot be one of the reader's files either.
    qktest::writeBytes(secret / "other.htm", "<html><head><title>other</title></head></html>");
    view->navigate((secret / "other.htm").string());
    uitest::waitUntil([] { return false; }, 1500);
    // After a fixed wait, the title never becomes the outside page's title, so that page did not
    // load.
    EXPECT_NE(view->webView()->title(), QStringLiteral("other"));
    ASSERT_TRUE(closeAndWait(*app));
}

TEST_F(ReaderMode, SettingsOfTheBookApplyDeclineAndHiddenEntries) {
    BookFlags flags;
    flags.hideUnreadable = true; // "29"
    flags.askPoints = true;
    publish(flags);
    // Every message box is answered No here.
    uitest::BoxAnswerer answerer(QMessageBox::No);
    auto app = startReader();
    qk::ui::MainWindow* main = app->mainWindow();
    ASSERT_TRUE(waitForCatalog(main));
    // These options come from the start settings downloaded with the book.
    const auto& options = main->readerSession()->book().options();
    EXPECT_TRUE(options.hideUnreadable);
    EXPECT_TRUE(options.askBeforeCharging);
    EXPECT_FALSE(options.offlineAllowed);
    EXPECT_FALSE(options.realtimeUpdate);
    // The entry above the reader's level is not in the catalog.
    QTreeView* tree = main->catalogPane()->catalogTree();
    // Three rows: the level-9 entry is hidden, while the paid entry stays at row 2.
    ASSERT_EQ(tree->model()->rowCount(), 3);
    // Offline reading is not allowed: no downloading ahead.
    auto* ahead = main->findChild<QAction*>(QStringLiteral("N48"));
    ASSERT_NE(ahead, nullptr);
    EXPECT_FALSE(ahead->isVisible());

    // "No" to the points question: nothing is charged, nothing shown.
    select(main, 2);
    // The question is shown once. Answering No leaves 5 points both in the session and in the
    // status bar.
    ASSERT_TRUE(uitest::waitUntil([&] { return answerer.seen().size() == 1; }));
    EXPECT_EQ(main->readerSession()->book().points(), 5);
    EXPECT_EQ(points(main), QStringLiteral(" 可用积分:5"));
    ASSERT_TRUE(closeAndWait(*app));
}

TEST_F(ReaderMode, TheDownloadedSettingsPackageShapesTheReadersWindow) {
    // Before the upload, the callback writes into the author's folder: the title and notice text,
    // the about details, display settings, a background picture, and a picture fit mode byte in
    // the start settings.
    publish({}, [](const fs::path& book) {
        const fs::path txt = qk::settingsfiles::txtinifile(book);
        qk::writeinifile(txt, "txt", "bttxt", qk::gbk::fromUtf8("读者看到的标题"));
        qk::writeinifile(txt, "txt", "tstxt", qk::gbk::fromUtf8("本书仅供学习"));
        const fs::path about = qk::settingsfiles::inipzs(book);
        qk::writeinifile(about, "wsabout", "bookname", qk::gbk::fromUtf8("在线书"));
        qk::writeinifile(about, "wsabout", "telqq", "QQ 4242");
        qk::DisplaySettings d;
        d.transitionMode = 2;
        d.catalogFontSize = 13;
        // winRgb gives the colour in the stored form. The window palette later expects QColor(240,
        // 220, 200).
        d.mainColor = qk::winRgb(240, 220, 200);
        ASSERT_TRUE(qk::savesoftinis(d, book));
        // The window background travels in the package's "pic" folder.
        const fs::path pic = qk::settingsfiles::picFolder(book);
        fs::create_directories(pic);
        QImage back(16, 16, QImage::Format_RGB32);
        back.fill(QColor(250, 240, 200));
        ASSERT_TRUE(back.save(QString::fromStdString((pic / "softbkimg.bmp").string())));
        // The background picture is found through this "pic"/"softbkpic" key in the set ini, which
        // holds the picture's path.
        qk::writeinifile(qk::settingsfiles::setinifile(book), "pic", "softbkpic",
                         (pic / "softbkimg.bmp").string());
        std::string start = qktest::readBytes(qk::startSettingsFile(book));
        // The byte at the pictureFitMode offset is later read back as the display's
        // pictureFitMode.
        start[qk::StartSettings::Offsets::pictureFitMode] = 5;
        qktest::writeBytes(qk::startSettingsFile(book), start);
    });
    auto app = startReader();
    ASSERT_EQ(started, QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app->mainWindow();
    ASSERT_TRUE(waitForCatalog(main));

    // The title from the text settings takes the place of the book name.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("读者看到的标题"));
    auto* notice = main->findChild<QLabel*>(QStringLiteral("NoticeLine"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("本书仅供学习"));
    EXPECT_TRUE(notice->isVisibleTo(main));
    auto* about = main->findChild<QAction*>(QStringLiteral("SpeedButton78"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(main->notices().supportAddress(), "QQ 4242");
    EXPECT_EQ(main->catalogPane()->catalogTree()->font().pointSize(), 13);
    EXPECT_EQ(main->palette().color(QPalette::Window), QColor(240, 220, 200));
    // The background picture makes the window brush a texture, while the window colour stays the
    // book's main colour.
    EXPECT_EQ(main->palette().brush(QPalette::Window).style(), Qt::TexturePattern);
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(main->grab().save(QString::fromLocal8Bit(dir) + "/window-look-reader.png"));
    }
    // Readers browse: the display runs with the book's options and no editing.
    const qk::view::DisplayOptions& d = main->contentArea()->dispatcher().settings();
    // The display and the window both run in browse-only mode for readers.
    EXPECT_TRUE(d.browseOnly);
    EXPECT_EQ(d.transitionMode, 2);
    EXPECT_EQ(d.pictureFitMode, 5);
    EXPECT_TRUE(main->state().viewerOnly);
    ASSERT_TRUE(closeAndWait(*app));
}

TEST_F(ReaderMode, LoginWindowForReadersWithoutDirectLogin) {
    BookFlags flags;
    flags.directLogin = false;
    publish(flags);
    auto app = startReader();
    qk::ui::MainWindow* main = app->mainWindow();
    // With direct login off, the login window appears before any catalog is loaded.
    ASSERT_TRUE(uitest::waitUntil([&] { return main->readerLoginWindow() != nullptr; }));
    qk::ui::LoginWindow* login = main->readerLoginWindow();
    EXPECT_TRUE(login->isVisible());
    // The login title is the book name followed by a version and a login suffix.
    EXPECT_EQ(login->windowTitle(), QStringLiteral("在线书 V1.0.0.0-登录"));
    // The preset account fills the boxes.
    auto* user = login->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* password = login->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    ASSERT_TRUE(user && password);
    EXPECT_EQ(user->text(), QStringLiteral("reader1"));
    EXPECT_EQ(password->text(), QStringLiteral("secret123"));
    EXPECT_FALSE(main->state().catalogLoaded);
    // Before the login the bar shows no menu that opens empty (its items settle on opening).
    for (QAction* top : main->menuBar()->actions()) {
        if (!top->isVisible() || !top->menu()) continue;
        emit top->menu()->aboutToShow();
        const QList<QAction*> items = top->menu()->actions();
        EXPECT_TRUE(top->isVisible() &&
                    std::any_of(items.begin(), items.end(),
                                [](QAction* a) { return a->isVisible() && !a->isSeparator(); }))
            << top->text().toStdString();
    }
    // Logging in with the preset values loads all four entries and the 5 points.
    login->Button1Click();
    ASSERT_TRUE(waitForCatalog(main));
    EXPECT_EQ(main->catalogPane()->catalogTree()->model()->rowCount(), 4);
    EXPECT_EQ(points(main), QStringLiteral(" 可用积分:5"));
    ASSERT_TRUE(closeAndWait(*app));
}

TEST_F(ReaderMode, OfflineReadingAfterTheServerStops) {
    BookFlags flags;
    flags.offline = true; // "45"
    publish(flags);
    {
        uitest::BoxAnswerer answerer(QMessageBox::Yes);
        auto app = startReader();
        qk::ui::MainWindow* main = app->mainWindow();
        ASSERT_TRUE(waitForCatalog(main));
        auto* ahead = main->findChild<QAction*>(QStringLiteral("N48"));
        ASSERT_NE(ahead, nullptr);
        // With offline reading allowed, the download-ahead action N48 is shown.
        EXPECT_TRUE(ahead->isVisible());
        // "下载更新数据": every readable entry goes into the book's working folder.
        ahead->trigger();
        ASSERT_TRUE(closeAndWait(*app));
    }
    // The address is copied first because the stack object is destroyed next.
    const std::string address = stack->bookAddress();
    // Resetting the stack stops the local server. The second run must work only from what the
    // first run downloaded.
    stack.reset();
    uitest::BoxAnswerer answerer(QMessageBox::Yes);
    // startReader cannot be used here because it reads the address from the stack, which is now
    // null.
    QkbookApp::Options options;
    options.programFile = fs::path(uitest::programPath().toStdString());
    options.arguments = {QStringLiteral("linkbook") + QString::fromStdString(address) +
                         QStringLiteral("bendb")};
    auto app = std::make_unique<QkbookApp>(options);
    finished = std::make_unique<QSignalSpy>(app.get(), &QkbookApp::finished);
    ASSERT_EQ(app->start(), QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app->mainWindow();
    ASSERT_TRUE(waitForCatalog(main));
    EXPECT_TRUE(main->readerSession()->book().workingOffline());
    // Working offline is reported both by the session and by a suffix on the window title.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("在线书 离线阅读"));
    EXPECT_EQ(main->catalogPane()->catalogTree()->model()->rowCount(), 4);
    ASSERT_TRUE(uitest::waitUntil([&] {
        return qk::gbk::toUtf8(main->contentArea()->textView()->plainText()).find("Hello reader") !=
               std::string::npos;
    }));
    // Paid while online, read offline without a charge.
    select(main, 2);
    ASSERT_TRUE(uitest::waitUntil([&] {
        return main->contentArea()->pageView()->pdfDocument()->status() ==
               QPdfDocument::Status::Ready;
    }));
    ASSERT_TRUE(closeAndWait(*app));
}

} // namespace
