/*
 * Tests the server settings record and the settings form. encodeServerConfig writes a fixed
 * 708-byte record at fixed offsets, and decodeServerConfig reads it back, cutting long values and
 * tolerating short input. applyServerForm checks and normalizes the form's text fields into a
 * ServerConfig. It also returns what the form should show, the site-root part and the previous FTP
 * path. On an error it leaves the record as it was.
 */
#include "online/server_config.h"

#include <gtest/gtest.h>

#include "shell/record_codec.h"

namespace qk::online {
namespace {

// Field offsets: web address at 0, FTP path at 65, password at 194, HTTP path at 309, port at 440,
// user at 444, space limit at 500, book id at 665. The byte at 65 is 12, the length of
// "wwwroot/book".
TEST(ServerConfigRecord, LayoutAndRoundTrip) {
    ServerConfig c;
    c.webAddress = "127.0.0.1:8631";
    c.ftpPath = "wwwroot/book";
    c.ftpPassword = "secret";
    c.httpPath = "book";
    c.ftpPort = 2121;
    c.ftpUser = "author";
    c.spaceLimitMb = 50;
    c.bookId = "author2026131208301500";
    std::string bytes = encodeServerConfig(c);
    ASSERT_EQ(bytes.size(), 708u);
    RecordReader r(bytes);
    EXPECT_EQ(r.str(0, 64), c.webAddress);
    EXPECT_EQ(r.u8(65), 12);
    EXPECT_EQ(r.str(65, 128), "wwwroot/book");
    EXPECT_EQ(r.str(194, 50), "secret");
    EXPECT_EQ(r.str(309, 128), "book");
    EXPECT_EQ(r.i32(440), 2121);
    EXPECT_EQ(r.str(444, 32), "author");
    EXPECT_EQ(r.i32(500), 50);
    EXPECT_EQ(r.str(665, 41), c.bookId);
    // These offsets fall between or after fields and must stay zero.
    for (std::size_t off : {245u, 300u, 438u, 477u, 504u, 505u, 600u, 707u})
        EXPECT_EQ(r.u8(off), 0) << off;
    EXPECT_EQ(decodeServerConfig(bytes), c);
}

// Each string field has its own maximum: 100 characters of address become 64, a 60-character
// password becomes 50, and a 50-character book id becomes 41.
TEST(ServerConfigRecord, LongValuesAreCutAtTheirMaximum) {
    ServerConfig c;
    c.webAddress = std::string(100, 'w');
    c.ftpPassword = std::string(60, 'p');
    c.bookId = std::string(50, 'b');
    ServerConfig back = decodeServerConfig(encodeServerConfig(c));
    EXPECT_EQ(back.webAddress.size(), 64u);
    EXPECT_EQ(back.ftpPassword.size(), 50u);
    EXPECT_EQ(back.bookId.size(), 41u);
    // A short record reads as empty fields instead of failing.
    EXPECT_EQ(decodeServerConfig(std::string(10, '\0')).ftpPort, 0);
}

// Defaults let error cases give only name, form and message; accepted cases fill in every expected
// value.
struct FormCase {
    const char* name;
    ServerForm form;
    const char* error = nullptr; // nullptr: accepted
    const char* web = "";
    const char* ftp = "";
    const char* http = "";
    const char* siteRoot = "";
    int port = 0;
    int space = 0;
    const char* shownPort = "";
};

// Traces of siteRoot, the raw FTP path minus the raw HTTP path: "wwwroot/book" minus "book" gives
// "wwwroot/", and "/www/bk/" minus "/bk/" gives "/www" even though the stored paths lose their
// slashes. An unreadable port becomes 21, and an unreadable space limit becomes 0.
TEST(ServerConfigForm, FieldRules) {
    const FormCase cases[] = {
        {"plain",
         {"h.example", "wwwroot/book", "book", "u", "pw", "21", "50"},
         nullptr,
         "h.example",
         "wwwroot/book",
         "book",
         "wwwroot/",
         21,
         50,
         "21"},
        {"ftp scheme and slash",
         {"  ftp://h/ ", "wwwroot/book/", "book", "u", "pw", "2121", "0"},
         nullptr,
         "h",
         "wwwroot/book",
         "book",
         "wwwroot/",
         2121,
         0,
         "2121"},
        {"port abc",
         {"h", "a/b", "b", "u", "", "abc", "abc"},
         nullptr,
         "h",
         "a/b",
         "b",
         "a/",
         21,
         0,
         "21"},
        {"slashes around",
         {"h", "/www/bk/", "/bk/", "u", "", "21", "5"},
         nullptr,
         "h",
         "www/bk",
         "bk",
         "/www",
         21,
         5,
         "21"},
        {"web port kept",
         {"127.0.0.1:8631", "books/a", "books/a", "u", "", "2121", "1"},
         nullptr,
         "127.0.0.1:8631",
         "books/a",
         "books/a",
         "",
         2121,
         1,
         "2121"},
        {"empty address", {"   ", "a/b", "b", "u", "", "21", "1"}, "服务器名不能为空!"},
        {"empty http", {"h", "a/b", "  ", "u", "", "21", "1"}, "路径不能为空!"},
        {"http outside ftp",
         {"h", "wwwroot/book", "pub", "u", "", "21", "1"},
         "http路径要包含在ftp路径中!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerConfig rec;
        // A stored password is set so the test can check that an empty form password keeps it.
        rec.ftpPassword = "stored";
        rec.ftpPath = "old/path";
        ServerConfig before = rec;
        ServerFormResult r = applyServerForm(c.form, rec);
        if (c.error) {
            EXPECT_FALSE(r.status);
            EXPECT_EQ(r.status.message(), c.error);
            // A rejected form must not have changed any field of the record.
            EXPECT_EQ(rec, before);
            continue;
        }
        ASSERT_TRUE(r.status) << r.status.message();
        EXPECT_EQ(rec.webAddress, c.web);
        EXPECT_EQ(r.shown.webAddress, c.web);
        EXPECT_EQ(rec.ftpPath, c.ftp);
        EXPECT_EQ(rec.httpPath, c.http);
        EXPECT_EQ(r.siteRootPart, c.siteRoot);
        EXPECT_EQ(rec.ftpPort, c.port);
        EXPECT_EQ(r.shown.port, c.shownPort);
        EXPECT_EQ(rec.spaceLimitMb, c.space);
        EXPECT_EQ(r.oldFtpPath, "old/path");
        EXPECT_EQ(rec.ftpPassword, c.form.ftpPassword.empty() ? "stored" : c.form.ftpPassword);
    }
}

// An empty address also asks the caller to put the focus on the web address field.
TEST(ServerConfigForm, EmptyAddressAsksForFocus) {
    ServerConfig rec;
    EXPECT_TRUE(applyServerForm({"", "a", "a", "", "", "21", "0"}, rec).focusWebAddress);
}

} // namespace
} // namespace qk::online
