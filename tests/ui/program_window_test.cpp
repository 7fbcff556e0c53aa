// The desktop program in-process: the windows, the empty state, the close and the cleanup.
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/ini_file.h"
#include "shell/instance_registry.h"
#include "shell/line_list_file.h"
#include "shell/viewer_handoff.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/app/single_instance.h"
#include "ui/chm/chm_window.h"
#include "ui/content/desktop_launcher.h"
#include "ui/drop/drop_window.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"
#include "ui/session/book_session.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::QkbookApp;

namespace {

// The fixture builds QkbookApp inside the test process. Each test gets fresh folders from TempEnv,
// and the run's scratch folders sit under its runtime folder.
class ProgramTest : public ::testing::Test {
protected:
    fs::path privateTemp() const { return env.runtime() / "qkbook"; }
    fs::path tempWork() const { return privateTemp() / "webqktmp1"; }
    fs::path tempData() const { return privateTemp() / "webtmpdata"; }

    std::unique_ptr<QkbookApp> startApp(const fs::path& programFile, QStringList args = {}) {
        QkbookApp::Options options;
        options.programFile = programFile;
        options.arguments = std::move(args);
        auto app = std::make_unique<QkbookApp>(options);
        // The spy is made before start() so an end that happens during the start is still counted.
        // It replaces any spy from an earlier startApp.
        finished = std::make_unique<QSignalSpy>(app.get(), &QkbookApp::finished);
        // `started` stays Failed until a start has run, so a test that skips startApp sees Failed.
        started = app->start();
        return app;
    }
    // Closes the main window the way the user does and waits for the program's end.
    bool closeAndWait(QkbookApp& app) {
        // This assumes a main window exists; tests call it only after start() gave Running.
        app.mainWindow()->close();
        return uitest::waitUntil([&] { return finished->count() > 0; });
    }

    qktest::TempEnv env;
    std::unique_ptr<QSignalSpy> finished;
    QkbookApp::Start started = QkbookApp::Start::Failed;
};

fs::path realProgram() {
    return fs::path(uitest::programPath().toStdString());
}

TEST_F(ProgramTest, StartsWithTitleStatusBarAndEmptyState) {
    auto app = startApp(realProgram());
    ASSERT_EQ(started, QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app->mainWindow();
    ASSERT_NE(main, nullptr);

    EXPECT_EQ(main->windowTitle(), QStringLiteral("青柏在线软件 2.4.3"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("青柏在线软件 2.4.3"));
    EXPECT_TRUE(main->isVisible());

    auto* version = main->statusBar()->findChild<QLabel*>("StatusBar1Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("版本：2.4.3"));
    EXPECT_EQ(main->statusBar()->objectName(), "StatusBar1");

    // Windows carry their form names, the drop window stays hidden.
    EXPECT_EQ(main->objectName(), "Form1");
    EXPECT_EQ(app->dropWindow()->objectName(), "Form7");
    EXPECT_FALSE(app->dropWindow()->isVisible());
    // The help-file window comes with its first use.
    EXPECT_EQ(main->exportArea()->chmWindow(), nullptr);

    // The empty state: no catalog, nothing shown, flags reset, a new book's start record.
    auto* tree = main->findChild<QTreeView*>("TreeView1");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->model() == nullptr || tree->model()->rowCount() == 0);
    // Tree rows are 20 pixels high even for an empty style option and index.
    EXPECT_EQ(tree->itemDelegate()->sizeHint({}, {}).height(), 20);
    EXPECT_TRUE(main->contentArea()->isEmpty());
    const auto& state = main->state();
    EXPECT_FALSE(state.readerMode);
    EXPECT_FALSE(state.catalogLoaded);
    EXPECT_FALSE(state.entryModified);
    EXPECT_EQ(main->session()->book(), nullptr);
    EXPECT_EQ(main->session()->current(), -1);
    EXPECT_EQ(state.serverPathWord, "mldata");
    EXPECT_FALSE(state.foreignLanguage);
    EXPECT_EQ(main->startSettings().bookGuid.size(), 38u);
    EXPECT_EQ(main->startSettings().notesFileName.size(), 15u); // yymmddhhnnss.bj
    EXPECT_EQ(main->catalogPane()->pageControl()->currentIndex(), 0);
    const QString tabs[] = {"目录", "搜索", "收藏", "索引"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(main->catalogPane()->pageControl()->tabText(i), tabs[i]);
    // The hot key taken at start is expected to be released by the end, as checked after closing.
    EXPECT_TRUE(main->hotKeyRegistered());

    // Folders of the run: private scratch folders under the runtime folder.
    EXPECT_EQ(main->folders().tempWork, tempWork());
    EXPECT_EQ(main->folders().tempData, tempData());
    EXPECT_TRUE(fs::is_directory(tempWork()));
    EXPECT_TRUE(fs::is_directory(tempData()));

    EXPECT_TRUE(closeAndWait(*app));
    // The exit code comes as the first argument of the finished signal.
    EXPECT_EQ(finished->at(0).at(0).toInt(), 0);
}

TEST_F(ProgramTest, ClosingTheMainWindowEndsThroughTheDropWindow) {
    auto app = startApp(realProgram());
    ASSERT_EQ(started, QkbookApp::Start::Running);
    // The drop window is moved to a known place so the ini file can be checked for 33 and 44 after
    // the end.
    app->dropWindow()->move(33, 44);

    app->mainWindow()->close();
    // The main window's own close is only a request: the drop window's timer ends the program.
    EXPECT_TRUE(app->dropWindow()->closeTimerActive());
    EXPECT_EQ(finished->count(), 0);
    ASSERT_TRUE(uitest::waitUntil([&] { return finished->count() > 0; }));
    EXPECT_TRUE(app->dropWindow()->ended());
    EXPECT_FALSE(app->mainWindow()->isVisible());
    EXPECT_FALSE(app->mainWindow()->hotKeyRegistered());

    // The drop window's place is kept for the next run.
    const fs::path userIni = env.config() / "qkbook" / "QKwebset" / "qkinif.ini";
    EXPECT_EQ(qk::readinifile(userIni, "form7", "left"), "33");
    EXPECT_EQ(qk::readinifile(userIni, "form7", "top"), "44");
    EXPECT_FALSE(qk::readinifile(userIni, "form7", "width").empty());
}

// deleteallfile removes the run's own scratch files, its registry line, and nothing else.
struct CleanupCase {
    // Used as the test-name suffix and by PrintTo.
    const char* name;
    // Copied into the main window's state before close, selecting page-editing or reading cleanup.
    bool pageEditing;
    // Expected outcome: true when the book1 data folder is gone and listed in filebak.
    bool dataSubfolderRemoved;
};

// Lets gtest print a case by its name in failure messages instead of raw bytes.
void PrintTo(const CleanupCase& c, std::ostream* os) {
    *os << c.name;
}

// The same file layout is checked once per CleanupCase mode.
class CleanupTest : public ProgramTest, public ::testing::WithParamInterface<CleanupCase> {};

TEST_P(CleanupTest, RemovesOnlyTheRunsScratchFiles) {
    auto app = startApp(realProgram());
    ASSERT_EQ(started, QkbookApp::Start::Running);
    qk::ui::MainState& state = app->mainWindow()->state();
    // As a login leaves it.
    state.userName = "author";
    state.bookId = "book1";
    state.pageEditing = GetParam().pageEditing;
    const fs::path registry = tempData() / "opfilehandle.ini";
    // The registry gets this process as "author" and another user with a made-up pid; only the
    // first line must go.
    ASSERT_TRUE(qk::registerInstance(registry, "author", ::getpid()));
    ASSERT_TRUE(qk::registerInstance(registry, "someone", 999999));
    qktest::writeBytes(tempWork() / "book1" / "page" / "a.htm", "x");
    qktest::writeBytes(tempData() / "book1" / "main.rtf", "x");
    qktest::writeBytes(tempData() / "rtf.tmp", "x");
    qktest::writeBytes(tempData() / "htmtmp.mht", "x");
    qktest::writeBytes(tempData() / "keep.txt", "x");
    // keep.txt and book2 belong to nothing this run set up, so they must survive.
    qktest::writeBytes(tempWork() / "book2" / "other.htm", "x");

    ASSERT_TRUE(closeAndWait(*app));

    EXPECT_FALSE(fs::exists(tempWork() / "book1"));
    EXPECT_FALSE(fs::exists(tempData() / "rtf.tmp"));
    EXPECT_FALSE(fs::exists(tempData() / "htmtmp.mht"));
    // In reading mode the book1 data folder is removed and its name is written as the one line of
    // filebak. In page editing the folder stays and filebak is empty.
    EXPECT_EQ(fs::exists(tempData() / "book1"), !GetParam().dataSubfolderRemoved);
    const auto filebak = qk::readLineList(tempData() / "filebak");
    EXPECT_EQ(filebak.size(), GetParam().dataSubfolderRemoved ? 1u : 0u);
    if (!filebak.empty()) {
        EXPECT_EQ(filebak[0], "book1");
    }
    // Not the run's: left alone.
    EXPECT_TRUE(fs::exists(tempData() / "keep.txt"));
    EXPECT_TRUE(fs::exists(tempWork() / "book2" / "other.htm"));
    EXPECT_FALSE(qk::IniFile::load(registry).hasKey("winhandle", "author"));
    EXPECT_TRUE(qk::IniFile::load(registry).hasKey("winhandle", "someone"));
}

// The instances are named Reading and PageEditing after the case's name field.
INSTANTIATE_TEST_SUITE_P(Modes, CleanupTest,
                         ::testing::Values(CleanupCase{"Reading", false, true},
                                           CleanupCase{"PageEditing", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, FilesHandedToViewersStayAtExitAndGoAtTheNextStart) {
    // A run that has ended left the file its viewer had.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const fs::path earlier = qk::handedFilesFolder(privateTemp(), ended);
    qktest::writeBytes(earlier / "old.pdf", "x");

    auto app = startApp(realProgram());
    ASSERT_EQ(started, QkbookApp::Start::Running);
    EXPECT_FALSE(fs::exists(earlier));
    app->mainWindow()->state().bookId = "book1";
    // The file name is the literal "{id}.pdf".
    const fs::path shown = tempData() / "book1" / "{id}.pdf";
    qktest::writeBytes(shown, "%PDF");
    qk::ui::DesktopLauncher launcher;
    // /bin/true opens nothing and succeeds. The scratch folder tells the launcher where handed
    // files are kept.
    launcher.setOpener("/bin/true");
    launcher.setScratchFolder(privateTemp());
    ASSERT_TRUE(launcher.open(shown, shown.parent_path()).has_value());

    ASSERT_TRUE(closeAndWait(*app));
    // At exit the shown file leaves book1, but its bytes stay under this pid's handed-files
    // folder. Like the earlier pid's folder above, it is for the next start to remove.
    EXPECT_FALSE(fs::exists(shown));
    EXPECT_EQ(qktest::readBytes(qk::handedFilesFolder(privateTemp(), ::getpid()) / "{id}.pdf"),
              "%PDF");
}

TEST_F(ProgramTest, BookIdThatIsNotAPlainNameRemovesNothingOutside) {
    auto app = startApp(realProgram());
    ASSERT_EQ(started, QkbookApp::Start::Running);
    qktest::writeBytes(privateTemp() / "victim" / "f.txt", "x");
    // A book id with "../" would reach beyond the scratch folders; the file there must still exist
    // after the close cleanup.
    app->mainWindow()->state().bookId = "../victim";
    ASSERT_TRUE(closeAndWait(*app));
    EXPECT_TRUE(fs::exists(privateTemp() / "victim" / "f.txt"));
}

TEST_F(ProgramTest, LinkedBookOnTheCommandLineStartsInReaderMode) {
    // Nothing answers at this address: the start shows why and the program ends.
    uitest::BoxAnswerer answerer;
    // Port 9 on localhost gives no answer, so the linked book cannot load. BoxAnswerer records the
    // one message box that follows.
    auto app = startApp(realProgram(), {"linkbookhttp://127.0.0.1:9/book/bendb", "gomls12goend"});
    ASSERT_EQ(started, QkbookApp::Start::Running);
    const auto& state = app->mainWindow()->state();
    EXPECT_TRUE(state.readerMode);
    // The book address and start entry are expected exactly as taken apart from the two arguments.
    EXPECT_EQ(state.bookAddress, "http://127.0.0.1:9/book/");
    EXPECT_EQ(state.commandLine.startEntry, "12");
    // Reader mode works in the "o" form of the scratch folders.
    EXPECT_EQ(app->mainWindow()->folders().tempWork, privateTemp() / "webqktmp1o");
    EXPECT_EQ(app->mainWindow()->folders().tempData, privateTemp() / "webtmpdatao");
    EXPECT_TRUE(fs::is_directory(privateTemp() / "webtmpdatao"));
    ASSERT_TRUE(uitest::waitUntil([&] { return finished->count() > 0; }));
    // The failed connection ends the program with a nonzero code, and the main window is never
    // left visible.
    EXPECT_NE(finished->at(0).at(0).toInt(), 0);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_TRUE(
        answerer.seen()[0].text.startsWith(QStringLiteral("网络连接有错误，请稍候再试下!\r")))
        << answerer.seen()[0].text.toStdString();
    EXPECT_FALSE(app->mainWindow()->isVisible());
}

TEST_F(ProgramTest, UnsafeScratchFolderStopsTheStartBeforeAnyWindow) {
    // A scratch folder that is a link could point anywhere: refused.
    fs::create_directories(env.root() / "elsewhere");
    // The private temp folder is a symlink made before the start. The start must fail with a
    // nonzero code and create neither window.
    fs::create_directory_symlink(env.root() / "elsewhere", privateTemp());
    auto app = startApp(realProgram());
    EXPECT_EQ(started, QkbookApp::Start::Failed);
    EXPECT_NE(app->exitCode(), 0);
    EXPECT_EQ(app->mainWindow(), nullptr);
    EXPECT_EQ(app->dropWindow(), nullptr);
}

TEST_F(ProgramTest, StartedFromInsideTheTempFolderShowsTheArchiveMessageAndEnds) {
    // A program file unpacked into the temp folder, as an archive tool leaves it.
    const fs::path unpacked = privateTemp() / "unpacked" / "qkbook";
    // Only the program file's place under the private temp folder matters here; the file itself is
    // empty.
    qktest::writeBytes(unpacked, "");
    uitest::BoxAnswerer answerer;
    auto app = startApp(unpacked);
    // The start still reports Running. The message box and the nonzero end come afterwards,
    // through the event loop.
    ASSERT_EQ(started, QkbookApp::Start::Running);
    ASSERT_TRUE(uitest::waitUntil([&] { return finished->count() > 0; }));
    EXPECT_NE(finished->at(0).at(0).toInt(), 0);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text,
              QStringLiteral("软件不能在压缩状态下运行，请解压缩到硬盘后运行!"));
    // The box caption carries the version after the word for notice.
    EXPECT_EQ(answerer.seen()[0].caption, QStringLiteral("提示 2.4.3"));
    EXPECT_FALSE(app->mainWindow()->isVisible());
}

TEST_F(ProgramTest, SecondStartInProcessHandsOverAndCreatesNoWindow) {
    auto first = startApp(realProgram());
    ASSERT_EQ(started, QkbookApp::Start::Running);
    // The spy records command lines that the first copy's single-instance side receives from later
    // starts.
    QSignalSpy received(first->instance(), &qk::ui::SingleInstance::commandLineReceived);

    // The same check a second start makes, from a plain client (a second QkbookApp would block
    // this thread while it waits for the answer).
    QProcess second;
    second.setProcessEnvironment(uitest::processEnvironment(env));
    second.start(uitest::programPath(), {"linkbookABCbendb", "gomls12goend"});
    // The child's state is polled through waitUntil instead of a blocking wait, since the first
    // copy answering the connection lives in this process.
    ASSERT_TRUE(uitest::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(received.count(), 1);
    // The arguments must arrive whole and in their order.
    EXPECT_EQ(received.at(0).at(0).toStringList(),
              QStringList({"linkbookABCbendb", "gomls12goend"}));
    EXPECT_TRUE(first->mainWindow()->isVisible());
    // The first copy keeps its window and still ends normally when closed.
    EXPECT_TRUE(closeAndWait(*first));
}

} // namespace
