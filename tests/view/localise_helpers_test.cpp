/*
 * Tests the localise helpers. Decimal character references in file names become GBK, and a marker
 * is inserted into file names. A page maps to a sibling ".files" folder, and relative web
 * references resolve against a page address. A page is planned as scrolled tiles for one picture,
 * and rules decide whether a page is turned into a picture.
 */
#include <gtest/gtest.h>

#include "shell/gbk.h"
#include "view/localise/html_char_refs.h"
#include "view/localise/localised_name.h"
#include "view/localise/page_picture.h"
#include "view/localise/web_reference.h"

namespace lc = qk::view::localise;

namespace {

// Converts a UTF-8 literal to GBK bytes so expected values compare byte for byte with the helpers'
// output.
std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

// Only well-formed decimal references to valid code points are replaced. Anything malformed, out
// of range or a surrogate stays as written, and a code point GBK cannot hold becomes "?".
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

// The text goes before the last dot. With no dot the name is unchanged, and a leading dot still
// counts, putting the text first.
TEST(LocaliseHelpers, ChangefilenameInsertsBeforeTheLastDot) {
    EXPECT_EQ(lc::changefilename("photo.gif", "qk1"), "photoqk1.gif");
    EXPECT_EQ(lc::changefilename("a.b.c.png", "qk12"), "a.b.cqk12.png");
    EXPECT_EQ(lc::changefilename("readme", "qk1"), "readme");
    EXPECT_EQ(lc::changefilename(".hidden", "qk1"), "qk1.hidden");
}

TEST(LocaliseHelpers, ResourceFolderAndPageNames) {
    // The extension is replaced by ".files" in the same folder. Page names need a .htm or .html
    // ending, in any case.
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

TEST(LocaliseHelpers, PageTilesCoverTheWholePageWithoutShiftedSeams) {
    // There are 1000/400+1 = 3 columns and 2500/1000+1 = 3 rows. Tiles run row by row, so index 2
    // is the last column of the first row and index 8 is the last row and column.
    lc::TilePlan plan = lc::planPageTiles(1000, 2500, 400, 1000);
    EXPECT_EQ(plan.width, 1000);
    EXPECT_EQ(plan.height, 2500);
    ASSERT_EQ(plan.tiles.size(), 3u * 3u); // 1000/400+1 columns, 2500/1000+1 rows
    // The last column scrolls only to 600 and lands there.
    EXPECT_EQ(plan.tiles[2].scrollLeft, 600);
    EXPECT_EQ(plan.tiles[2].destX, 600);
    // The last row likewise scrolls only to 2500 - 1000 = 1500, so every tile fits inside the
    // picture, as the loop checks.
    EXPECT_EQ(plan.tiles[8].scrollTop, 1500);
    for (const auto& t : plan.tiles) {
        EXPECT_LE(t.destX + 400, 1000);
        EXPECT_LE(t.destY + 1000, 2500);
    }
    // A page smaller than the view: one tile at the origin.
    lc::TilePlan small = lc::planPageTiles(300, 200, 800, 600);
    ASSERT_EQ(small.tiles.size(), 1u);
    EXPECT_EQ(small.tiles[0].scrollLeft, 0);
    // A zero page or view size gives no tiles.
    EXPECT_TRUE(lc::planPageTiles(0, 10, 10, 10).tiles.empty());
    EXPECT_TRUE(lc::planPageTiles(10, 10, 0, 10).tiles.empty());
    // An endless page is cut where the picture could no longer be made.
    const lc::TilePlan tall = lc::planPageTiles(2000, 10'000'000, 1000, 800);
    EXPECT_EQ(tall.width, 2000);
    EXPECT_EQ(tall.height, 50'000);
    EXPECT_EQ(tall.tiles.back().scrollTop, 50'000 - 800);
    const lc::TilePlan wide = lc::planPageTiles(90'000, 500, 1000, 800);
    EXPECT_EQ(wide.width, lc::kMaxPictureSide);
    EXPECT_EQ(wide.height, 500);
}

TEST(LocaliseHelpers, PageToPictureRules) {
    using E = lc::PictureEligibility;
    // A first argument of 1 gives outsideLink. With 0, equal second and third values or a zero
    // second value give notAPage.
    EXPECT_EQ(lc::pageToPictureEligibility(1, 10, 100), E::outsideLink);
    EXPECT_EQ(lc::pageToPictureEligibility(0, 10, 100), E::convert);
    EXPECT_EQ(lc::pageToPictureEligibility(0, 10, 10), E::notAPage);
    EXPECT_EQ(lc::pageToPictureEligibility(0, 0, 100), E::notAPage);
    EXPECT_EQ(lc::pagePictureFileName(7), "convertjpg7.jpg");
}

} // namespace
