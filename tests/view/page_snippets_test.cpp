/*
 * Checks inserting snippet text at markers in a page, loading up to three snippet files from a
 * folder, and the five text sizes as zoom factors.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/page/page_snippets.h"
#include "view/page/page_zoom.h"

using namespace qk::view;

TEST(Snippets, InsertionPoints) {
    // The marker is found regardless of case. With an end text of ">", the insertion goes after
    // the tag closes; without one, it goes before the marker.
    EXPECT_EQ(sethtmldm("<BODY bgcolor=x>t</body>", "<body", "[1]", ">"),
              "<BODY bgcolor=x>[1]t</body>");
    EXPECT_EQ(sethtmldm("<body>t</BODY>", "</body>", "[2]"), "<body>t[2]</BODY>");
    // Without the marker the page comes back unchanged.
    EXPECT_EQ(sethtmldm("no marker", "</head>", "[3]"), "no marker");
}

TEST(Snippets, ThreeFilesWhenPresent) {
    qktest::TempDir dir;
    auto folder = dir.path() / "inifile";
    // htmlset1 goes after <body>, and htmlset3 goes before </head>. htmlset2 is absent and
    // skipped.
    qktest::writeBytes(folder / "htmlset1", "[1]");
    qktest::writeBytes(folder / "htmlset3", "[3]");
    auto page = dir.path() / "p.htm";
    qktest::writeBytes(page, "<html><head></head><body>t</body></html>");
    ASSERT_TRUE(sethtmladdm(page, folder));
    EXPECT_EQ(qktest::readBytes(page), "<html><head>[3]</head><body>[1]t</body></html>");
}

TEST(TextSize, FiveSizesAsZoomFactors) {
    // Each size 0–4 survives the round trip, and size 2 is zoom 1.0.
    for (int s = 0; s <= 4; ++s)
        EXPECT_EQ(textSizeForZoomFactor(zoomFactorForTextSize(s)), s);
    EXPECT_EQ(zoomFactorForTextSize(2), 1.0);
    EXPECT_LT(zoomFactorForTextSize(0), zoomFactorForTextSize(1));
    // Text size applies to .htm pages, whatever the case of the extension, but not to a PDF.
    EXPECT_TRUE(textSizeApplies("file:///tmp/A.HTM"));
    EXPECT_FALSE(textSizeApplies("file:///tmp/a.pdf"));
}
