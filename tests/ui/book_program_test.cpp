// A book program made from a published book: started, it opens the book in reader mode with the
// name, version and icon it carries, reaches the reader's login and then the server's catalog.
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTreeView>
#include <gtest/gtest.h>

#include "bookexe/book_program_job.h"
#include "bookexe/program_file.h"
#include "bookexe/update_signature.h"
#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/download/reader_options.h"
#include "online/paths_in_force.h"
#include "publish_book_fixture.h"
#include "shell/gbk.h"
#include "shell/start_settings.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/login/login_window.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::QkbookApp;

namespace {

const char* kRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello reader\\par}";

class BookProgram : public ::testing::Test {
protected:
    void SetUp() override {
        stack = std::make_unique<qktest::LocalStack>();
        ASSERT_TRUE(stack->running()) << stack->startError();
        ftp = qk::online::makeCurlFtpConnection();
        qk::online::FtpSettings s;
        s.host = "127.0.0.1";
        s.port = stack->ftpPort();
        s.user = stack->cred("ftpuser");
        s.password = stack->cred("ftppassword");
        ftp->setSettings(s);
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
        std::string record(qk::StartSettings::kSize, '\0');
        qktest::writeBytes(author->folder / "db" / "upset" / "bookstart1", record);
        pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
        pb.params.loginname = "reader1";
        pb.params.loginpass = "secret123";
        author->book.notUploaded = true;
        qk::online::UploadPanel panel;
        qk::online::Publisher p(*ftp, state, pb, panel);
        const qk::online::PublishReport r = p.upalldata();
        ASSERT_TRUE(r.status) << r.status.message();
        std::string out;
        ASSERT_EQ(stack->accountTool({"reader", "add", "--book", stack->book().string(), "--user",
                                      "reader1", "--password-stdin", "--read", "5"},
                                     "secret123\n", &out),
                  0)
            << out;
    }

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
    ASSERT_TRUE(qk::bookexe::readProgramInfo(program, info));
    ASSERT_TRUE(info.hasBook);
    EXPECT_EQ(info.fields.address, stack->webHost() + "/books/author/");
    EXPECT_EQ(info.packKey, 9);

    QkbookApp::Options options;
    options.programFile = program;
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
    EXPECT_EQ(version->text(), QStringLiteral("版本：1.2"));

    qk::ui::LoginWindow* login = main->readerLoginWindow();
    EXPECT_TRUE(login->isVisible());
    login->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("reader1"));
    login->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("secret123"));
    login->Button1Click();
    ASSERT_TRUE(uitest::waitUntil([main] {
        return main->state().catalogLoaded &&
               main->catalogPane()->catalogTree()->model()->rowCount() == 1;
    }));
    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }));
}

} // namespace
