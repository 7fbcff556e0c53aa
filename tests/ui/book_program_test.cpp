// A book program made from a published book: started, it opens the book in reader mode with the
// name, version and icon it carries, reaches the reader's login and then the server's catalog.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

#include "bookexe/book_program_input.h"
#include "bookexe/book_program_job.h"
#include "bookexe/program_file.h"
#include "bookexe/update_signature.h"
#include "catalog/book_folder.h"
#include "catalog/catalog_book.h"
#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/download/reader_options.h"
#include "online/paths_in_force.h"
#include "publish_book_fixture.h"
#include "shell/gbk.h"
#include "shell/start_settings.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/bookexe/exe_area.h"
#include "ui/bookexe/exe_panel.h"
#include "ui/login/login_window.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/settings/settings_dialog.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::QkbookApp;

namespace {

// A minimal RTF document with one paragraph, used as the single entry's text.
const char* kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello reader\\par}";

// Each test gets a running local server stack, an FTP connection configured for it, and server
// state for user and book "author" under books/author/ with keys {9, 77}. The author's book is
// created with the same keys, which is why a generated program reports pack key 9.
class BookProgram : public ::testing::Test {
protected:
    void SetUp() override {
        stack = std::make_unique<qktest::LocalStack>();
        // Stops the test at once if the stack did not come up and prints its start error.
        ASSERT_TRUE(stack->running()) << stack->startError();
        ftp = qk::online::makeCurlFtpConnection();
        ftp->setSettings(stack->ftpSettings());
        state.paths = qk::online::webpathcl(stack->webHost(), "books/author/", "books/author/");
        state.userId = "author";
        state.bookId = "author";
        state.keys = {9, 77};
        state.homeFolder = dir.path() / "home";
        author = std::make_unique<qktest::AuthorBook>(dir.path() / "book", state.keys);
    }

    // A one-entry book whose readers log in through the login window.
    void publish() {
        ASSERT_TRUE(author->addText("text", kRtf, dir.path() / "scratch"));
        ASSERT_TRUE(author->save());
        // Writes an all-zero start settings record of kSize bytes as bookstart1 before publishing.
        std::string record(qk::StartSettings::kSize, '\0');
        qktest::writeBytes(author->folder / "db" / "upset" / "bookstart1", record);
        pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
        pb.params.loginname = "reader1";
        pb.params.loginpass = "secret123";
        // Marks the book as not yet uploaded before upalldata runs.
        author->book.notUploaded = true;
        qk::online::UploadPanel panel;
        qk::online::Publisher p(*ftp, state, pb, panel);
        const qk::online::PublishReport r = p.upalldata();
        ASSERT_TRUE(r.status) << r.status.message();
        std::string out;
        // Registers reader1 with the stack's account tool, sending the password on standard input;
        // a nonzero exit code fails the test and prints the tool's output.
        ASSERT_EQ(stack->accountTool({"reader", "add", "--book", stack->book().string(), "--user",
                                      "reader1", "--password-stdin", "--read", "5"},
                                     "secret123\n", &out),
                  0)
            << out;
    }

    // Builds a program from the running test program's own file, the author's book, a GBK-encoded
    // name, version 1.2 and the public half of a fresh key pair; saveexe also gets the FTP
    // connection and server state.
    qk::bookexe::BookProgramResult generate(const fs::path& output) {
        qk::bookexe::BookProgramInput in;
        in.programFile = uitest::programPath().toStdString();
        in.output = output;
        in.bookFolder = author->folder;
        in.tempData = dir.path() / "tmp";
        in.bookName = qk::gbk::fromUtf8("程序书");
        in.version = "1.2";
        qk::bookexe::KeyPair keys;
        EXPECT_TRUE(qk::bookexe::makeKeyPair(keys));
        in.publicKey = keys.publicKey;
        return qk::bookexe::saveexe(*ftp, state, in);
    }

    qktest::TempEnv env;
    qktest::TempDir dir;
    std::unique_ptr<qktest::LocalStack> stack;
    std::unique_ptr<qk::online::FtpConnection> ftp;
    qk::online::ServerState state;
    std::unique_ptr<qktest::AuthorBook> author;
    qk::online::PublishBook pb;
};

TEST_F(BookProgram, UnpublishedBookGivesNoProgram) {
    ASSERT_TRUE(author->addText("text", kRtf, dir.path() / "scratch"));
    ASSERT_TRUE(author->save());
    const qk::bookexe::BookProgramResult r = generate(dir.path() / "book.exe");
    // Without a publish step, saveexe reports notPublished and leaves no output file.
    EXPECT_EQ(r.failure, qk::bookexe::ExeFailure::notPublished);
    EXPECT_FALSE(fs::exists(dir.path() / "book.exe"));
}

TEST_F(BookProgram, GeneratedProgramReachesTheReaderLoginAndTheCatalog) {
    publish();
    const fs::path program = dir.path() / "app" / "book.exe";
    fs::create_directories(program.parent_path());
    const qk::bookexe::BookProgramResult r = generate(program);
    ASSERT_TRUE(r.status) << r.status.message();
    qk::bookexe::ProgramInfo info;
    // readProgramInfo reads back what saveexe embedded: the book flag, the web address (host plus
    // "/books/author/") and pack key 9 from state.keys.
    ASSERT_TRUE(qk::bookexe::readProgramInfo(program, info));
    ASSERT_TRUE(info.hasBook);
    EXPECT_EQ(info.fields.address, stack->webHost() + "/books/author/");
    EXPECT_EQ(info.packKey, 9);

    QkbookApp::Options options;
    options.programFile = program;
    // With login set, startup opens the reader login window, which the wait below expects.
    options.login = true;
    auto app = std::make_unique<QkbookApp>(options);
    QSignalSpy finished(app.get(), &QkbookApp::finished);
    ASSERT_EQ(app->start(), QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app->mainWindow();
    ASSERT_TRUE(uitest::waitUntil([&] { return main->readerLoginWindow() != nullptr; }));
    EXPECT_TRUE(main->state().readerMode);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("程序书"));
    auto* version = main->statusBar()->findChild<QLabel*>(QStringLiteral("StatusBar1Version"));
    ASSERT_NE(version, nullptr);
    // The status bar shows "版本：" followed by the version given to generate.
    EXPECT_EQ(version->text(), QStringLiteral("版本：1.2"));

    qk::ui::LoginWindow* login = main->readerLoginWindow();
    EXPECT_TRUE(login->isVisible());
    login->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("reader1"));
    login->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("secret123"));
    // Submits the reader1 credentials that publish() registered on the server.
    login->Button1Click();
    // One row, the single entry published in publish().
    ASSERT_TRUE(uitest::waitUntil([main] {
        return main->state().catalogLoaded &&
               main->catalogPane()->catalogTree()->model()->rowCount() == 1;
    }));
    // The server's book name ("book") does not replace the caption the program carries.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("程序书"));
    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
}

TEST_F(BookProgram, ExportPanelTakesTheIconOfAnotherBookProgramAndNeedsALogin) {
    publish();
    // A book program whose icon the author takes over: one 16x16 32-bit image.
    std::string icon("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
    // The 14 header bytes get the image's byte length, low byte first, and four more bytes before
    // the image. The image is 16 + 24 + 1024 + 64 = 1128 bytes long.
    const std::string dib = std::string("\x28\0\0\0\x10\0\0\0\x20\0\0\0\1\0\x20\0", 16) +
                            std::string(24, '\0') + std::string(16 * 16 * 4, '\x40') +
                            std::string(64, '\0');
    const auto size = static_cast<std::uint32_t>(dib.size());
    for (int i = 0; i < 4; ++i)
        icon.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    icon += std::string("\x16\0\0\0", 4) + dib;
    qktest::writeBytes(dir.path() / "other.ico", icon);
    const fs::path other = dir.path() / "other.exe";
    // The icon sits in the author's folder only while other.exe is generated, so that program
    // carries it, and is removed afterwards.
    qktest::writeBytes(author->folder / "exesofticon.ico", icon);
    ASSERT_TRUE(generate(other).status);
    fs::remove(author->folder / "exesofticon.ico");

    // The author's local book, one entry.
    const fs::path local = dir.path() / "local";
    fs::create_directories(local);
    qk::catalog::CatalogBook book;
    // A local book with one entry that has a default record, saved at the folder's standard
    // location.
    book.tree.insert(nullptr, qk::catalog::Attach::AddChild, "entry",
                     qk::catalog::EntryRecord::makeNew({}));
    book.markChanged();
    ASSERT_TRUE(qk::catalog::BookFolder::save(book, qk::catalog::BookFolder(local).location()));

    // The book settings dialog's record with the book name (a length-prefixed string).
    const std::string name = qk::gbk::fromUtf8("面板书");
    std::string record(qk::StartSettings::kSize, '\0');
    // The name's length byte goes at offset 443 and the name bytes from 444; the settings field
    // checked below is named after the same offset, "start:443".
    record[443] = static_cast<char>(name.size());
    record.replace(444, name.size(), name);
    qktest::writeBytes(qk::startSettingsFile(local), record);

    // Answers every message box with Ok, so no dialog blocks the test.
    uitest::BoxAnswerer boxes(QMessageBox::Ok);
    QkbookApp::Options options;
    options.programFile = fs::path(uitest::programPath().toStdString());
    options.bookFolder = QString::fromStdString(local.string());
    auto app = std::make_unique<QkbookApp>(options);
    QSignalSpy finished(app.get(), &QkbookApp::finished);
    ASSERT_EQ(app->start(), QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app->mainWindow();
    ASSERT_NE(main->book(), nullptr);
    std::vector<QString> shown;
    // Records every notice text, so each step can check the last message shown.
    QObject::connect(&main->notices(), &qk::ui::Notices::aboutToShow,
                     [&shown](const QString&, const QString& text) { shown.push_back(text); });

    // A book without a name: the message, then the book settings at the name.
    qktest::writeBytes(qk::startSettingsFile(local), std::string(qk::StartSettings::kSize, '\0'));
    main->exeArea()->N1Click();
    EXPECT_EQ(shown.back(), QStringLiteral("请到文书设置中设置书名"));
    EXPECT_EQ(main->exeArea()->panel(), nullptr);
    auto* settings = main->findChild<qk::ui::SettingsDialog*>(QStringLiteral("Form4"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    QWidget* nameBox = settings->findChild<QWidget*>(QStringLiteral("start:443"));
    ASSERT_NE(nameBox, nullptr);
    EXPECT_TRUE(settings->tabs()->currentWidget()->isAncestorOf(nameBox));
    settings->close();
    // Puts the named record back, so the next N1Click opens the panel.
    qktest::writeBytes(qk::startSettingsFile(local), record);

    main->exeArea()->N1Click();
    qk::ui::ExePanel* panel = main->exeArea()->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // Takes the icon out of other.exe into the local book; its bytes must equal the icon file
    // written above.
    ASSERT_TRUE(qk::bookexe::chooseBookIcon(other, 1, local));
    EXPECT_EQ(qktest::readBytes(local / "exesofticon.ico"), icon);
    panel->refresh();
    EXPECT_FALSE(panel->findChild<QSpinBox*>(QStringLiteral("UpDown1"))->isVisible());
    EXPECT_NE(panel->findChild<QPushButton*>(QStringLiteral("Button14")), nullptr);
    if (const char* shot = std::getenv("QKBOOK_SHOT")) panel->grab().save(QString::fromUtf8(shot));

    // Not logged in to a server: no program.
    EXPECT_FALSE(main->exeArea()->generateTo(dir.path() / "out.exe"));
    EXPECT_EQ(shown.back(), QStringLiteral("请先登录服务器"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.exe"));
    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
}

} // namespace
