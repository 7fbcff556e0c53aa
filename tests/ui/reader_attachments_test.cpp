// A reader's attachments in the window: a book published to the real local stack with
// attachments on an entry everyone may read and on one above the reader's level; the reader
// opens the first entry's attachment with a double click and cannot reach the other's.
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/paths_in_force.h"
#include "publish_book_fixture.h"
#include "shell/start_settings.h"
#include "store/attachments/entry_attachments.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/attach/attachment_area.h"
#include "ui/login/login_window.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/session/book_session.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
using qk::ui::QkbookApp;

namespace {

// The author publishes a book with two entries to the local stack, each carrying one attachment. A
// reader with read level 5 is added and opens the book in the program. Only the entry without a
// level restriction and its attachment can be reached.
TEST(ReaderAttachments, DownloadedOnDemandUnderTheEntrysReadingRights) {
    qktest::LocalStack stack;
    ASSERT_TRUE(stack.running()) << stack.startError();
    qktest::TempEnv env;
    qktest::TempDir dir;

    // The author's book: "open" (everyone) and "high" (level 6), each with an attachment.
    qk::online::ServerState state;
    state.paths = qk::online::webpathcl(stack.webHost(), "books/author/", "books/author/");
    state.userId = "author";
    state.bookId = "author";
    state.keys = {9, 77};
    state.homeFolder = dir.path() / "home";
    qktest::AuthorBook author(dir.path() / "book", state.keys);
    const fs::path src = dir.path() / "src";
    qktest::writeBytes(src / "page.htm", "<html><body>entry</body></html>");
    qktest::writeBytes(src / "notes.pdf", "%PDF-1.4 the reader's attachment");
    qktest::writeBytes(src / "secret.pdf", "%PDF-1.4 above the reader");
    auto* open = author.addFile("open", src / "page.htm");
    // Read level 6 is one above the level 5 given to the reader below, which is what keeps this
    // entry out of reach.
    auto* high = author.addFile("high", src / "page.htm", {}, /*readLevel=*/6);
    ASSERT_TRUE(open && high);
    ASSERT_TRUE(qk::store::attachFiles(author.book, *open, author.folder, {src / "notes.pdf"}));
    ASSERT_TRUE(qk::store::attachFiles(author.book, *high, author.folder, {src / "secret.pdf"}));
    ASSERT_TRUE(author.save());
    // The start settings are kSize zero bytes. This leaves direct login off, so the reader login
    // window appears below.
    qktest::writeBytes(author.folder / "db" / "upset" / "bookstart1",
                       std::string(qk::StartSettings::kSize, '\0'));
    qk::online::PublishBook pb = author.publishBook(dir.path() / "home", dir.path() / "tmp");
    pb.params.loginname = "reader1";
    pb.params.loginpass = "secret123";
    author.book.notUploaded = true;
    auto ftp = qk::online::makeCurlFtpConnection();
    ftp->setSettings(stack.ftpSettings());
    qk::online::UploadPanel panel;
    qk::online::Publisher publisher(*ftp, state, pb, panel);
    const qk::online::PublishReport r = publisher.upalldata();
    ASSERT_TRUE(r.status) << r.status.message();
    std::string out;
    // The reader account is added on the server side through the stack's account tool. The
    // password goes in on stdin, and a nonzero exit fails the test and prints the tool's output.
    ASSERT_EQ(stack.accountTool({"reader", "add", "--book", stack.book().string(), "--user",
                                 "reader1", "--password-stdin", "--read", "5"},
                                "secret123\n", &out),
              0)
        << out;

    // The reader opens the published book.
    uitest::BoxAnswerer boxes(QMessageBox::Ok);
    QkbookApp::Options options;
    options.programFile = uitest::programPath().toStdString();
    // "linkbook", the book address and "bendb" are joined without separators. This is the argument
    // form that starts the program as a reader of that book.
    options.arguments = {QStringLiteral("linkbook") + QString::fromStdString(stack.bookAddress()) +
                         QStringLiteral("bendb")};
    QkbookApp app(options);
    QSignalSpy finished(&app, &QkbookApp::finished);
    ASSERT_EQ(app.start(), QkbookApp::Start::Running);
    qk::ui::MainWindow* main = app.mainWindow();
    // The login window can take up to a minute to appear. The test fills its Edit1 and Edit2 boxes
    // and presses Button1 to log in.
    ASSERT_TRUE(uitest::waitUntil([&] { return main->readerLoginWindow() != nullptr; }, 60000));
    qk::ui::LoginWindow* login = main->readerLoginWindow();
    login->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("reader1"));
    login->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("secret123"));
    login->Button1Click();
    QTreeView* tree = main->catalogPane()->catalogTree();
    // Both entries are listed in the catalog. The level check happens only when an entry is
    // selected.
    ASSERT_TRUE(uitest::waitUntil(
        [&] { return main->state().catalogLoaded && tree->model()->rowCount() == 2; }, 60000));

    auto* area = main->findChild<qk::ui::AttachmentArea*>();
    ASSERT_NE(area, nullptr);
    fs::path opened;
    // The opener is replaced, so no external program starts. It only records the path the area
    // would open.
    area->setOpener([&](const fs::path& f, bool) { opened = f; });
    tree->setCurrentIndex(tree->model()->index(0, 0));
    // The session must have made the first entry current before the attachment list is shown.
    ASSERT_TRUE(uitest::waitUntil([&] { return main->session()->current() == 0; }));
    area->showAction()->trigger();
    // The attachment list fills on demand after showAction, so the test waits for its single row.
    ASSERT_TRUE(uitest::waitUntil([&] { return area->list()->topLevelItemCount() == 1; }));
    QTreeWidgetItem* item = area->list()->topLevelItem(0);
    EXPECT_EQ(item->text(1), QStringLiteral("notes.pdf"));
    // A reader's list has nothing to import or delete.
    EXPECT_FALSE(uitest::named<QWidget>(area->panel(), "Button21")->isEnabled());
    area->list()->setCurrentItem(item);
    // "双击打开运行" through the list's own double-click wiring.
    emit area->list()->itemDoubleClicked(item, 1);
    // On timeout, the failure message adds whether the panel was visible and the text of the last
    // message box. This helps tell a failed download from a hidden panel.
    ASSERT_TRUE(uitest::waitUntil([&] { return !opened.empty(); }, 10000))
        << "panel shown: " << area->panel()->isVisible() << ", messages: "
        << (boxes.seen().empty() ? std::string() : boxes.seen().back().text.toStdString());
    // The opened file holds the exact bytes the author attached, so the download arrived intact.
    EXPECT_EQ(qktest::readBytes(opened), "%PDF-1.4 the reader's attachment");

    // The entry above the reader's level is not shown, and neither are its attachments.
    tree->setCurrentIndex(tree->model()->index(1, 0));
    // processEvents lets the selection change reach the session. The session then still points at
    // entry 0, and the list still shows only notes.pdf.
    QApplication::processEvents();
    EXPECT_EQ(main->session()->current(), 0);
    EXPECT_EQ(area->list()->topLevelItemCount(), 1);
    EXPECT_EQ(area->list()->topLevelItem(0)->text(1), QStringLiteral("notes.pdf"));

    // Closing the main window ends the run. The finished spy confirms the shutdown within a
    // minute.
    main->close();
    ASSERT_TRUE(uitest::waitUntil([&] { return finished.count() > 0; }, 60000));
}

} // namespace
