// Attachments and entry reading passwords of a published book, read back by a reader from the
// real local stack.
#include <gtest/gtest.h>

#include <memory>

#include "local_stack.h"
#include "online/curl_transport.h"
#include "online/download/online_book.h"
#include "online/paths_in_force.h"
#include "online/upload/publisher.h"
#include "publish_book_fixture.h"
#include "store/attachments/attachment_file.h"
#include "store/attachments/entry_attachments.h"
#include "store/password/entry_password.h"
#include "temp_env.h"

namespace qk::online {
namespace {

namespace fs = std::filesystem;

// An UploadPanel that discards every message, so publishing runs without output.
class QuietPanel : public UploadPanel {
public:
    void show(std::string_view) override {}
    void notice(std::string_view) override {}
};

class AttachmentsStack : public ::testing::Test {
protected:
    // The same keys {9, 77} go to both the ServerState and the AuthorBook, so the publisher and
    // the book it sends agree on them.
    void SetUp() override {
        stack = std::make_unique<qktest::LocalStack>();
        // Every later step needs the local stack, so the test stops here with the stack's start
        // error if it is not running.
        ASSERT_TRUE(stack->running()) << stack->startError();
        // Both path arguments name the same author folder on the stack's web host.
        state.paths = webpathcl(stack->webHost(), "books/author/", "books/author/");
        state.userId = "author";
        state.bookId = "author";
        state.keys = {9, 77};
        state.homeFolder = dir.path() / "home";
        ftp = makeCurlFtpConnection();
        // The FTP connection gets the stack's FTP settings before any publish uses it.
        ftp->setSettings(stack->ftpSettings());
        author = std::make_unique<qktest::AuthorBook>(dir.path() / "book", state.keys);
    }
    // The flag is set after publishBook builds pb and before the Publisher is made, so the
    // Publisher sees the book as not yet uploaded.
    PublishReport publish() {
        pb = author->publishBook(dir.path() / "home", dir.path() / "tmp");
        author->book.notUploaded = true;
        QuietPanel panel;
        Publisher p(*ftp, state, pb, panel);
        return p.upalldata();
    }
    // Registers reader1 with read level 5 through the account tool, then opens the book, logs in
    // and fetches the tree. The checks are EXPECTs, so a failure is reported but the book is still
    // returned.
    std::unique_ptr<OnlineBook> openAsReader(HttpClient& http, ReaderUi& ui) {
        std::string out;
        // The password goes in on stdin. The tool's output is captured in out and shown only if
        // the exit code is not 0.
        EXPECT_EQ(stack->accountTool({"reader", "add", "--book", stack->book().string(), "--user",
                                      "reader1", "--password-stdin", "--read", "5"},
                                     "secret123\n", &out),
                  0)
            << out;
        ReaderOptions o;
        const fs::path r = dir.path() / "reader";
        o.folders.home = r / "home";
        o.folders.appData = r / "config";
        o.folders.settings = r / "config" / "QKwebset";
        o.folders.temp = r / "tmp";
        o.folders.tempWork = r / "tmp" / "webqktmp1o";
        o.folders.tempData = r / "tmp" / "webtmpdatao";
        o.folders.readerForm = true;
        auto b = std::make_unique<OnlineBook>(http, ui, o);
        EXPECT_TRUE(b->getbookwebcs(stack->bookAddress()));
        EXPECT_TRUE(b->login("reader1", "secret123"));
        EXPECT_TRUE(b->downtree());
        return b;
    }

    // Declared first, so it is built before and destroyed after every other member, all of which
    // use paths under it.
    qktest::TempDir dir;
    std::unique_ptr<qktest::LocalStack> stack;
    ServerState state;
    std::unique_ptr<FtpConnection> ftp;
    std::unique_ptr<qktest::AuthorBook> author;
    PublishBook pb;
};

// Three entries are published: "open" with two attachments, "locked" with an entry password, and
// "high" with one attachment and read level 6. A reader given read level 5 then checks what comes
// back.
TEST_F(AttachmentsStack, AttachmentsTravelAndTheProtectedEntryAsks) {
    const fs::path src = dir.path() / "src";
    qktest::writeBytes(src / "doc.pdf", "%PDF-1.4 body");
    std::string big;
    for (int i = 0; i < 300000; ++i)
        big.push_back(static_cast<char>((i * 31) % 251));
    qktest::writeBytes(src / "notes.txt", "attached notes");
    qktest::writeBytes(src / "data.bin", big);
    auto* open = author->addFile("open", src / "doc.pdf");
    auto* locked = author->addFile("locked", src / "doc.pdf");
    // Read level 6 is above the level 5 given to reader1, so this entry is unreadable for the
    // reader.
    auto* high = author->addFile("high", src / "doc.pdf", {}, /*readLevel=*/6);
    ASSERT_TRUE(open && locked && high);
    ASSERT_TRUE(store::attachFiles(author->book, *open, author->folder,
                                   {src / "notes.txt", src / "data.bin"}));
    ASSERT_TRUE(store::attachFiles(author->book, *high, author->folder, {src / "notes.txt"}));
    store::PasswordChange pw;
    pw.newPassword = pw.confirmation = "opensesame";
    ASSERT_TRUE(store::setEntryPassword(author->book, *locked, pw).ok());
    ASSERT_TRUE(author->save());
    PublishReport r = publish();
    ASSERT_TRUE(r.status) << r.status.message();
    EXPECT_EQ(r.entriesSent, 3u);

    auto http = makeCurlHttpClient();
    ReaderUi ui;
    auto reader = openAsReader(*http, ui);
    // Tree order matches the order of addFile: 0 is open, 1 is locked, 2 is high.
    ASSERT_EQ(reader->book().tree.size(), 3u);

    // The attachment comes on demand through the checking page and opens as the author's.
    EntryRead a = reader->attachmentFile(0);
    ASSERT_TRUE(a.status) << a.status.message();
    store::AttachmentFile file(a.dataFile);
    ASSERT_TRUE(file.load());
    ASSERT_EQ(file.count(), 2u);
    // data.bin is listed first even though notes.txt was attached first.
    EXPECT_EQ(file.list()[0].name, "data.bin");
    const fs::path out = dir.path() / "opened" / "data.bin";
    ASSERT_TRUE(file.extract(0, out));
    // The whole 300000-byte attachment survives the round trip unchanged.
    EXPECT_EQ(qktest::readBytes(out), big);

    // An entry the reader may not read gives no attachment and no request.
    const std::size_t before = reader->requests();
    EXPECT_FALSE(reader->attachmentFile(2).status);
    EXPECT_EQ(reader->requests(), before);
    // An entry without attachments has none on the server.
    EXPECT_FALSE(reader->attachmentFile(1).status);

    // The protected entry asks: only the author's password opens it.
    const catalog::CatalogNode* node = reader->book().tree.nodeAt(1);
    // The locked entry is its own protecting entry.
    EXPECT_EQ(store::protectingEntry(*node), node);
    EXPECT_FALSE(store::passwordOpens(*node, "guess"));
    EXPECT_TRUE(store::passwordOpens(*node, "opensesame"));
    // Node 0 has no password, and showmlmm gives false for it.
    EXPECT_FALSE(store::showmlmm(*reader->book().tree.nodeAt(0)));
    reader->logout();
}

} // namespace
} // namespace qk::online
