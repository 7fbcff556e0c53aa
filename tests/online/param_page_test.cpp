/*
 * Tests for building and publishing the book's parameter page. buildParamPageText lays out the
 * keys in a fixed order and normalises several values; paramPageHtml wraps the text in a short
 * HTML page; upqkwebpath uploads it over a fake FTP folder tree and records the upload in an ini
 * file in the settings folder.
 */
#include "online/param_page.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "online/book_keys.h"
#include "online/param_text.h"
#include "shell/ini_file.h"
#include "temp_env.h"

namespace qk::online {
namespace {

// A book whose version string is long and whose download path is empty, so the test can check how
// the page shortens the one and fills in the other.
BookParams sampleBook() {
    BookParams b;
    b.keys = {7, 200};
    b.loginname = "guest";
    b.loginpass = "guest";
    b.bttxt = "Title";
    b.userid = "author";
    b.bookname = "Book";
    b.bookv = "1.0.0.0-extra-long";
    b.bookid = "author2026";
    b.downmlpath = "";
    return b;
}

TEST(ParamPage, KeysInOrderAndReadBack) {
    std::string text;
    ASSERT_TRUE(buildParamPageText("127.0.0.1:8631", "books/a", sampleBook(), true, 46000.5, text));
    const char* order[] = {"webname",   "datapath",  "dajm",        "mlupdate", "loginname",
                           "loginpass", "bttxt",     "tstxt",       "startbh",  "downmlpath",
                           "version",   "mlversion", "userid",      "bookname", "bookv",
                           "bookid",    "MLVERSION", "OPENVERSION", "WRITETIME"};
    // Each marker must be found at or after the previous key's position, which proves the keys
    // appear in the listed order.
    std::size_t last = 0;
    for (const char* k : order) {
        std::size_t at = text.find(paramMarker(k));
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GE(at, last) << k;
        last = at;
    }
    // The text ends with a closing marker, so the last value is delimited like the others.
    EXPECT_EQ(text.substr(text.size() - 3), "!=!");
    EXPECT_EQ(getparams(paramMarker("datapath"), text), "books/a/");
    EXPECT_EQ(getparams(paramMarker("downmlpath"), text), "mldata");
    EXPECT_EQ(getparams(paramMarker("bookv"), text), "1.0.0.0-ex");
    EXPECT_EQ(getparams(paramMarker("version"), text), "2.4.3");
    EXPECT_EQ(getparams(paramMarker("OPENVERSION"), text), "1.4.6");
    EXPECT_EQ(getparams(paramMarker("WRITETIME"), text).size(), 14u);
    // The public page carries the pack key only; the unpack key is in the login reply.
    EXPECT_EQ(text.find(paramMarker("readdajm")), std::string::npos);
    pack::Keys k = getdatajm(text);
    EXPECT_EQ(k.pack, 7);
    // With no readdajm on the page, getdatajm takes the pack key from the page and falls back to
    // the default unpack key.
    EXPECT_EQ(k.unpack, pack::kDefaultUnpackKey);

    BookParams bad = sampleBook();
    bad.bttxt = "a!=!b";
    EXPECT_FALSE(buildParamPageText("h", "p", bad, false, 0, text));
    bad.bttxt = "two\r\nlines";
    EXPECT_FALSE(buildParamPageText("h", "p", bad, false, 0, text));
}

TEST(ParamPage, NineLinePage) {
    std::string page = paramPageHtml("!=!a!=!1!=!");
    // Starts at 1 because n CRLF separators split the page into n + 1 lines; nine lines means
    // eight separators.
    int lines = 1;
    for (std::size_t at = page.find("\r\n"); at != std::string::npos;
         at = page.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 9);
    EXPECT_NE(page.find("charset=gb2312"), std::string::npos);
    EXPECT_NE(page.find("<title>New Page 1</title>"), std::string::npos);
    EXPECT_NE(page.find("\r\n!=!a!=!1!=!\r\n"), std::string::npos);
}

TEST(ParamPage, UpqkwebpathUploadsAndRecords) {
    qktest::TempDir dir;
    qktest::FakeFtp ftp;
    ftp.dirs.insert("books");
    ftp.dirs.insert("books/a");
    // The fake server has no userlogin folder yet, so the upload fails and no isup entry is
    // written to the ini file.
    EXPECT_FALSE(upqkwebpath(ftp, "books/a/", "h", "books/a/", dir.path(), false, sampleBook()));
    EXPECT_FALSE(IniFile::load(dir.path() / "saveinifile.ini").hasKey("qkwebpath", "isup"));
    ftp.dirs.insert("books/a/userlogin");
    ASSERT_TRUE(upqkwebpath(ftp, "books/a/", "h", "books/a/", dir.path(), false, sampleBook()));
    ASSERT_EQ(ftp.files.count("books/a/userlogin/qkwebpath.asp"), 1u);
    EXPECT_EQ(getparams(paramMarker("webname"), ftp.files["books/a/userlogin/qkwebpath.asp"]), "h");
    EXPECT_EQ(IniFile::load(dir.path() / "saveinifile.ini").value("qkwebpath", "isup"), "1");
}

} // namespace
} // namespace qk::online
