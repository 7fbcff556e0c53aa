/*
 * Table tests for small localising helpers: decoding decimal character references to GBK,
 * inserting a tag before a file's last dot, naming a page's resource folder, telling page names
 * apart, and resolving a reference against a page address the way a browser does.
 */
#include <gtest/gtest.h>

#include "shell/gbk.h"
#include "import/localise/html_char_refs.h"
#include "import/localise/localised_name.h"
#include "import/localise/web_reference.h"

namespace lc = qk::import::localise;

namespace {

std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

// Only a well-formed decimal reference within Unicode and outside the surrogate range is replaced.
// Anything else stays as written, and a valid character GBK cannot hold becomes "?".
TEST(LocaliseHelpers, HtmlasicpathDecodesDecimalReferencesToGbk) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {"&#20013;.gif", G("中.gif")},
        {"a&#65;b", "aAb"},
        {"&#20013;&#25991;", G("中文")},
        {"&#abc;", "&#abc;"},         // not a number
        {"&#;x", "&#;x"},             // empty number
        {"&#20013", "&#20013"},       // no closing ";"
        {"&#1114112;", "&#1114112;"}, // past Unicode
        {"&#55296;", "&#55296;"},     // a surrogate
        {"&amp;&#38;", "&amp;&"},     // other entities untouched
        {"&#128512;", "?"},           // not in GBK
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lc::htmlasicpath(c.in), c.want) << c.in;
}

// The tag goes before the last dot only. A name with no dot is unchanged, and a name that is only
// a leading dot and extension gets the tag in front.
TEST(LocaliseHelpers, ChangefilenameInsertsBeforeTheLastDot) {
    EXPECT_EQ(lc::changefilename("photo.gif", "qk1"), "photoqk1.gif");
    EXPECT_EQ(lc::changefilename("a.b.c.png", "qk12"), "a.b.cqk12.png");
    EXPECT_EQ(lc::changefilename("readme", "qk1"), "readme");
    EXPECT_EQ(lc::changefilename(".hidden", "qk1"), "qk1.hidden");
}

// The resource folder swaps the page's extension for ".files" in the same folder. isPageName looks
// at the last extension only, in any letter case, so "c.shtml.gif" and a bare "htm" are not pages.
TEST(LocaliseHelpers, ResourceFolderAndPageNames) {
    EXPECT_EQ(lc::resourceFolderOf("/x/y/page.html"), std::filesystem::path("/x/y/page.files"));
    EXPECT_EQ(lc::resourceFolderOf("/x/{ID}.htm"), std::filesystem::path("/x/{ID}.files"));
    EXPECT_TRUE(lc::isPageName("A.HTM"));
    EXPECT_TRUE(lc::isPageName("b.html"));
    EXPECT_FALSE(lc::isPageName("c.shtml.gif"));
    EXPECT_FALSE(lc::isPageName("htm"));
}

TEST(LocaliseHelpers, WebReferencesResolveLikeABrowser) {
    const std::string base = "http://h.test:8080/dir/sub/page.html?q=1";
    struct Case {
        std::string ref, want;
    } cases[] = {
        {"pic.gif", "http://h.test:8080/dir/sub/pic.gif"},
        {"./img/a.png", "http://h.test:8080/dir/sub/img/a.png"},
        {"../a.png", "http://h.test:8080/dir/a.png"},
        {"../../../../a.png", "http://h.test:8080/a.png"},
        {"/root.css", "http://h.test:8080/root.css"},
        {"//other.test/x.js", "http://other.test/x.js"},
        {"img\\b.gif", "http://h.test:8080/dir/sub/img/b.gif"},
        {"c.gif#frag", "http://h.test:8080/dir/sub/c.gif"},
        {"https://s.test/y.png", "https://s.test/y.png"},
        {"www.w.test/z.png", "http://www.w.test/z.png"},
        {"mailto:a@b.test", ""},
        {"javascript:void(0)", ""},
        {"file:///etc/passwd", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lc::resolveWebReference(base, c.ref), c.want) << c.ref;
    EXPECT_EQ(lc::resolveWebReference("file:///tmp/x.html", "a.gif"), "");
    EXPECT_EQ(lc::resolveWebReference("http://h.test", "a.gif"), "http://h.test/a.gif");
    EXPECT_TRUE(lc::isWebReference("HTTP://x"));
    EXPECT_TRUE(lc::isWebReference("www.x"));
    EXPECT_FALSE(lc::isWebReference("x/www.y"));
}

} // namespace
