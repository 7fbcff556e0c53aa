/*
 * Tests the page background helpers. A background value is accepted only inside a ".files" folder.
 * A body tag's background attribute is rewritten unless it names an existing local picture, and
 * the same is applied to a whole page text or file. Repairs for a page already loaded are decided
 * and turned into script, and the current body background value is read. The fixture creates
 * p.files/bg.jpg so the existing-picture cases have a real file.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/page/page_background.h"

using namespace qk::view;

class Background : public ::testing::Test {
protected:
    // Values naming p.files/bg.jpg resolve to this file under the folder passed to the helpers.
    void SetUp() override { qktest::writeBytes(dir.path() / "p.files" / "bg.jpg", "jpg"); }
    qktest::TempDir dir;
};

TEST_F(Background, Getbackfile) {
    // The value is percent-decoded and its slashes become backslashes. A path outside a ".files"
    // folder, or one starting with "..", gives nullopt.
    EXPECT_EQ(*getbackfile("p.files/my%20bg.jpg"), "p.files\\my bg.jpg");
    EXPECT_FALSE(getbackfile("images/bg.jpg"));
    EXPECT_FALSE(getbackfile("../p.files/bg.jpg"));
}

// The new attribute is placed right after "<body". When requested, bgproperties="fixed" is
// appended at the end unless a bgproperties attribute is already present.
TEST_F(Background, SetbodyfileCases) {
    struct Case {
        const char* tag;
        bool fixed;
        const char* out;
    } cases[] = {
        {"<body>", false, "<body background=\"book.jpg\">"},
        {"<body text=red>", true, "<body background=\"book.jpg\" text=red bgproperties=\"fixed\">"},
        // Quoted value outside a ".files" folder: replaced, later attributes kept.
        {"<body background=\"img/x.jpg\" text=red>", false,
         "<body background=\"book.jpg\" text=red>"},
        // Quoted value naming an existing local file: kept.
        {"<body background=\"p.files/bg.jpg\">", false, "<body background=\"p.files/bg.jpg\">"},
        // Unquoted value ending at a space: the attributes after it are dropped.
        {"<body background=x.jpg text=red>", false, "<body background=\"book.jpg\">"},
        // Unquoted value running to the end of the tag.
        {"<body background=gone.files/x.jpg>", false, "<body background=\"book.jpg\">"},
        {"<body background=p.files/bg.jpg>", false, "<body background=p.files/bg.jpg>"},
        {"<body bgproperties=fixed>", true, "<body background=\"book.jpg\" bgproperties=fixed>"},
    };
    // The third argument is the folder that background values are resolved against.
    for (const auto& c : cases)
        EXPECT_EQ(setbodyfile(c.tag, "book.jpg", dir.path(), c.fixed), c.out) << c.tag;
}

TEST_F(Background, PageWithoutBodyGetsOneAfterHead) {
    // With no body tag, one is inserted straight after </head> and the CRLF and blank before the
    // text are dropped. A page with neither a body nor a head gives nullopt.
    auto out = sethtmlbakText("<html><head></head>\r\n text</html>", "b.jpg", dir.path(), true);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out,
              "<html><head></head><body background=\"b.jpg\" bgproperties=\"fixed\">text</html>");
    EXPECT_FALSE(sethtmlbakText("<html>neither</html>", "b.jpg", dir.path(), false));
}

TEST_F(Background, FileRewriteOnlyWithPictureOrForce) {
    auto page = dir.path() / "p.htm";
    qktest::writeBytes(page, "<html><body>x</body></html>");
    auto missing = dir.path() / "none.jpg";
    // The third argument forces the change. Without it, a missing picture leaves the file
    // untouched but still returns true. With it, the background names the missing file anyway.
    ASSERT_TRUE(sethtmlbak(page, missing, false, false));
    EXPECT_EQ(qktest::readBytes(page), "<html><body>x</body></html>");
    ASSERT_TRUE(sethtmlbak(page, missing, true, false));
    EXPECT_EQ(qktest::readBytes(page),
              "<html><body background=\"" + missing.string() + "\">x</body></html>");
}

TEST_F(Background, RepairDecisionForTheLoadedPage) {
    auto pic = dir.path() / "p.files" / "bg.jpg";
    auto keep = savebkimageDecision("file:///p.files/bg.jpg", dir.path(), pic, false, true);
    EXPECT_TRUE(keep.setFixed);
    EXPECT_FALSE(keep.newBackground);
    auto replace = savebkimageDecision("other.jpg", dir.path(), pic, false, false);
    ASSERT_TRUE(replace.newBackground);
    auto forced = savebkimageDecision("p.files/bg.jpg", dir.path(), pic, true, false);
    EXPECT_TRUE(forced.newBackground);
    auto none = savebkimageDecision("x.jpg", dir.path(), dir.path() / "no.jpg", true, true);
    EXPECT_FALSE(none.setFixed);
    EXPECT_FALSE(none.newBackground);
}

TEST_F(Background, RepairScript) {
    EXPECT_EQ(backgroundRepairScript({}), "");
    BackgroundRepair r;
    r.setFixed = true;
    r.newBackground = "/tmp/a'b.jpg";
    std::string js = backgroundRepairScript(r);
    EXPECT_NE(js.find("backgroundAttachment='fixed'"), std::string::npos);
    EXPECT_NE(js.find("\"file:///tmp/a'b.jpg\""), std::string::npos);
}

// The attribute name is matched without case, and single, double or no quotes are accepted. Only
// the body tag is searched, and an unclosed quote runs to the end of the text.
TEST(BodyBackgroundValue, QuotedUnquotedAndMissing) {
    const std::pair<const char*, const char*> cases[] = {
        {"<html><BODY Background=\"a.files/b.gif\" text=red>", "a.files/b.gif"},
        {"<body background='x y.jpg'>", "x y.jpg"},
        {"<body background=pic.gif bgcolor=white>", "pic.gif"},
        {"<body bgcolor=white>", ""},
        {"<html><p background=\"no.gif\">", ""},
        {"<body background=\"unterminated", "unterminated"},
    };
    for (const auto& [page, value] : cases)
        EXPECT_EQ(qk::view::bodyBackgroundValue(page), value) << page;
}
