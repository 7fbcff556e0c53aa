/*
 * Covers the helpers that turn an entry into a viewable file. getwzfile fetches an entry through a
 * supplied callback and converts rich text into an .htm page, using either a supplied reader or a
 * built-in one. textToPage writes escaped text under a title. savelinkdata1 writes a redirect page
 * for a web address entry.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/page/entry_pages.h"
#include "view/gbk_literal.h"

using namespace qk::view;
namespace fs = std::filesystem;

TEST(EntryPages, GetwzfileConvertsRichText) {
    qktest::TempDir dir;
    // The fetch callback writes a minimal rich-text body to whatever target it is given and
    // reports success.
    auto fetch = [](int, const fs::path& target) {
        qktest::writeBytes(target, "{\\rtf1 x}");
        return true;
    };
    // The reader returns text containing '<', so the test can check that it appears escaped in the
    // page.
    auto rtf = [](const fs::path&) -> std::optional<std::string> { return std::string("a<b"); };
    auto page = dir.path() / "e.rtf";
    // For an .rtf page, getwzfile returns the .htm path beside it, removes the .rtf, and writes
    // the reader's text escaped.
    EXPECT_EQ(getwzfile(page, 1, 500, 0, true, fetch, rtf), (dir.path() / "e.htm").string());
    EXPECT_FALSE(fs::exists(page));
    EXPECT_NE(qktest::readBytes(dir.path() / "e.htm").find("a&lt;b"), std::string::npos);

    auto htm = dir.path() / "f.htm";
    EXPECT_EQ(getwzfile(htm, 2, 500, 10, true, fetch, rtf), htm.string());
    // A zero third argument, or a fetch that fails, gives the literal "no file" instead of a path.
    EXPECT_EQ(getwzfile(htm, 2, 0, 10, true, fetch, rtf), "no file");
    auto failing = [](int, const fs::path&) { return false; };
    EXPECT_EQ(getwzfile(htm, 2, 500, 10, true, failing, rtf), "no file");
}

TEST(EntryPages, TextToPage) {
    qktest::TempDir dir;
    auto page = dir.path() / "t.htm";
    ASSERT_TRUE(textToPage(G("第一行\r\n<第二行>"), page, {}, G("标题"), ""));
    std::string t = qktest::readBytes(page);
    EXPECT_NE(t.find(G("<title>标题</title>")), std::string::npos);
    EXPECT_NE(t.find(G("&lt;第二行&gt;")), std::string::npos);
}

TEST(EntryPages, WebAddressEntryPage) {
    qktest::TempDir dir;
    auto p = savelinkdata1("example.test/a", "B1", "u v", dir.path(), "{ID}");
    ASSERT_EQ(p, dir.path() / "{ID}.htm");
    EXPECT_NE(
        qktest::readBytes(p).find("URL=\"http://example.test/a?qkbkid=B1&amp;qkuseid=u%20v\""),
        std::string::npos);
    // A page name with a parent-folder step gives an empty path, so nothing is written outside the
    // folder.
    EXPECT_TRUE(savelinkdata1("x", "B", "u", dir.path(), "../evil").empty());
}

TEST(EntryPages, GetwzfileWithTheRtfReader) {
    qktest::TempDir dir;
    auto fetch = [](int, const fs::path& target) {
        qktest::writeBytes(target,
                           "{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0\\fcharset134 SimSun;}}"
                           "\\f0 \\'d6\\'d0\\'ce\\'c4<x>\\par second\\par}");
        return true;
    };
    auto page = dir.path() / "r.rtf";
    // An empty reader selects the built-in rtf reading. It turns the \'xx escapes back into GBK
    // bytes and makes each \par a paragraph end.
    ASSERT_EQ(getwzfile(page, 1, 500, 0, true, fetch, {}), (dir.path() / "r.htm").string());
    std::string html = qktest::readBytes(dir.path() / "r.htm");
    EXPECT_NE(html.find(G("中文") + "&lt;x&gt;</p>"), std::string::npos);
    EXPECT_NE(html.find("second</p>"), std::string::npos);
}
