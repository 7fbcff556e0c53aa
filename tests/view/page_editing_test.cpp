/*
 * Checks the editing helpers: font point sizes to HTML sizes, names for copies handed to outside
 * programs, style insertion, which entries may be edited, and when a loaded page enters design
 * mode by itself. The OutsideEdit tests drive a hand-set clock. Each appactivate call compares the
 * time the clock reports for the handed-out file with the recorded time, and reports a take-back
 * only when they differ. The last part checks how outside viewer windows are recognised by title
 * and where they are placed.
 */
#include <gtest/gtest.h>

#include <map>

#include "catalog/content_kinds.h"
#include "view/editing/outside_edit.h"
#include "view/editing/page_editing.h"

namespace {

using namespace qk::view::editing;
namespace k = qk::catalog::kind;
namespace fs = std::filesystem;

TEST(PageEditing, FontDialogPointsAsHtmlSizes) {
    // The bands read from the table are 9 or less → 1, 10–11 → 2, 12–13 → 3, 14–17 → 4, 18–23 → 5,
    // 24–35 → 6, and 36 or more → 7.
    const std::pair<int, int> cases[] = {{1, 1},  {9, 1},  {10, 2}, {11, 2}, {12, 3},
                                         {13, 3}, {14, 4}, {17, 4}, {18, 5}, {23, 5},
                                         {24, 6}, {35, 6}, {36, 7}, {72, 7}};
    for (auto [points, size] : cases)
        EXPECT_EQ(htmlFontSize(points), size) << points << " pt";
}

TEST(PageEditing, OutsideCopyNamesReplaceTheLastFourCharacters) {
    // For Word ".doc" becomes "yse.doc". For Excel and PowerPoint the replacement is "eyse" plus
    // the extension.
    EXPECT_EQ(outsideCopyPath("/t/abc.doc", k::Word), fs::path("/t/abcyse.doc"));
    EXPECT_EQ(outsideCopyPath("/t/abc.xls", k::Excel), fs::path("/t/abceyse.xls"));
    EXPECT_EQ(outsideCopyPath("/t/abc.ppt", k::PowerPoint), fs::path("/t/abceyse.ppt"));
    // The rule counts characters: a Word 97 entry is a ".doc" whatever its working name.
    EXPECT_EQ(outsideCopyPath("/t/abc.docx", k::Word), fs::path("/t/abc.yse.doc"));
    // For Docx the ".docx" ending becomes "yse.docx", unlike the Word case above.
    EXPECT_EQ(outsideCopyPath("/t/abc.docx", k::Docx), fs::path("/t/abcyse.docx"));
    EXPECT_EQ(outsideCopyPath("/t/abc.xlsx", k::Xlsx), fs::path("/t/abceyse.xlsx"));
    // An Html entry gets no outside copy. A name as short as "a.d" gets none either.
    EXPECT_FALSE(outsideCopyPath("/t/abc.htm", k::Html));
    EXPECT_FALSE(outsideCopyPath("/t/a.d", k::Word));
}

TEST(PageEditing, NoUnderlineStyleGoesBeforeTheBodyOnce) {
    std::string page = "<html><head></head><BODY>x<a href=y>l</a></BODY></html>";
    // The style goes just before the upper-case <BODY>, wrapped in \n\r on both sides, and the
    // call reports true.
    ASSERT_TRUE(insertNoUnderlineStyle(page));
    EXPECT_EQ(page, "<html><head></head>\n\r<style>a{TEXT-DECORATION:none}</style>\n\r"
                    "<BODY>x<a href=y>l</a></BODY></html>");
    const std::string once = page;
    // A second call changes nothing and reports false, so the style is never doubled.
    EXPECT_FALSE(insertNoUnderlineStyle(page));
    EXPECT_EQ(page, once);
    std::string noBody = "<p>text</p>";
    // With no body tag there is nowhere to insert, so the call returns false and leaves the text
    // as it was.
    EXPECT_FALSE(insertNoUnderlineStyle(noBody));
    EXPECT_EQ(noBody, "<p>text</p>");
}

TEST(PageEditing, WhichEntriesMayBeEdited) {
    // A picture in the picture viewer may not; a GIF, always a page, may.
    EXPECT_FALSE(checkpicweb(k::Jpeg, 0));
    // Passing a second argument of 1 lets the same JPEG be edited.
    EXPECT_TRUE(checkpicweb(k::Jpeg, 1));
    EXPECT_TRUE(checkpicweb(k::Gif, 0));
    EXPECT_TRUE(designModeKind(k::Gif, false));
    EXPECT_TRUE(designModeKind(k::Bitmap, false));
    EXPECT_FALSE(designModeKind(k::Word, false));
    EXPECT_TRUE(designModeKind(k::Word, true)); // without content, whatever the kind
    // Source view is allowed for Html and refused for Bitmap.
    EXPECT_TRUE(sourceViewKind(k::Html, false));
    EXPECT_FALSE(sourceViewKind(k::Bitmap, false));
}

TEST(PageEditing, DesignModeByItselfAfterLoad) {
    // The baseline is a file address, browser state 50 and a displayed .htm file, which enters
    // design mode. Each with(...) copies it and changes one field.
    LoadedPage p;
    p.address = "file:///t/a.htm";
    p.browserState = 50;
    p.displayedFile = "/t/a.htm";
    EXPECT_TRUE(entersDesignModeOnLoad(p));
    auto with = [&](auto change) {
        LoadedPage q = p;
        change(q);
        return entersDesignModeOnLoad(q);
    };
    EXPECT_FALSE(with([](LoadedPage& q) { q.browserState = 1; }));
    EXPECT_FALSE(with([](LoadedPage& q) { q.browserState = 30; })) << "empty entries wait";
    // A running import overrides the state 1 that otherwise refuses.
    EXPECT_TRUE(with([](LoadedPage& q) { q.browserState = 1, q.importRunning = true; }));
    EXPECT_FALSE(with([](LoadedPage& q) { q.address = "about:blank"; }));
    EXPECT_FALSE(with([](LoadedPage& q) { q.displayedFile = "/t/a.doc"; }));
    EXPECT_FALSE(with([](LoadedPage& q) { q.frameCount = 2; }));
    EXPECT_FALSE(with([](LoadedPage& q) { q.textViewReadOnly = true; }));
    EXPECT_FALSE(with([](LoadedPage& q) { q.catalogTabActive = false; }));
}

TEST(PageEditing, EditCommandScriptQuotesItsValues) {
    // The command runs inside a try/catch in an immediately called function, with '1' as the value
    // when none is given.
    EXPECT_EQ(editCommandScript("BOLD"),
              "(function(){try{document.execCommand('BOLD',false,'1');}catch(e){}})();");
    // The single quote in the value is escaped with a backslash, so the value cannot close the
    // script string.
    EXPECT_NE(editCommandScript("FONTNAME", "a'b").find("'a\\'b'"), std::string::npos);
}

// Outside edits with a clock the test turns.
struct Clock {
    // Maps each path to the time text the test wants OutsideEdit to see. A path not in the map
    // reads as an empty string.
    std::map<fs::path, std::string> times;
    // The lambda captures this, so a Clock must stay where it was built; a copy would still read
    // the original's map.
    OutsideEdit edit{[this](const fs::path& f) {
        auto it = times.find(f);
        return it == times.end() ? std::string() : it->second;
    }};
};

TEST(OutsideEdit, TakesBackOnlyWhatChanged) {
    Clock c;
    const fs::path copy = fs::temp_directory_path(); // exists; its time is the clock's
    c.times[copy] = "2026-01-01 10:00:00";
    // Handing out the copy records its current time, 10:00, as the reference.
    c.edit.handOutCopy(k::Word, copy);
    EXPECT_EQ(c.edit.appactivate().browserState, 0) << "nothing saved outside";
    c.times[copy] = "2026-01-01 10:05:00";
    // The clock moved to 10:05, so the Word copy is reported for take-back, with its file.
    const auto back = c.edit.appactivate();
    EXPECT_EQ(back.browserState, kTakeBackWord);
    EXPECT_EQ(back.file, copy);
    // The take-back recorded 10:05, so asking again without a change reports nothing.
    EXPECT_EQ(c.edit.appactivate().browserState, 0) << "taken back once";
    c.times[copy] = "2026-01-01 10:09:00";
    EXPECT_EQ(c.edit.appactivate().browserState, kTakeBackWord) << "the copy stays handed out";
}

TEST(OutsideEdit, PageHandedToTheHtmlEditor) {
    Clock c;
    const fs::path page = fs::temp_directory_path();
    c.times[page] = "t1";
    // A page handed to the HTML editor records t1 the same way.
    c.edit.handOutPage(page);
    EXPECT_EQ(c.edit.appactivate().browserState, 0);
    c.times[page] = "t2";
    EXPECT_EQ(c.edit.appactivate().browserState, kTakeBackPage);
    // After the take-back the recorded time is the new one, t2.
    EXPECT_EQ(c.edit.recordedTime(), "t2");
}

} // namespace

#include "view/outside_window.h"

namespace {

TEST(OutsideWindow, FoundByTitleAndLaidBesideTheCatalog) {
    using qk::view::viewerTitleMatches;
    // A title matches by the viewer program's name or by the file name, with the name in either
    // position.
    EXPECT_TRUE(viewerTitleMatches("Microsoft Visio - a", qk::catalog::kind::Visio, "a.vsd"));
    EXPECT_TRUE(viewerTitleMatches("a.vsd - LibreOffice Draw", qk::catalog::kind::Visio, "a.vsd"));
    EXPECT_TRUE(viewerTitleMatches("AutoCAD 2004", qk::catalog::kind::CadExchange, "x.dxf"));
    EXPECT_TRUE(viewerTitleMatches("Adobe Photoshop", qk::catalog::kind::Photoshop, "p.psd"));
    EXPECT_FALSE(viewerTitleMatches("Terminal", qk::catalog::kind::Photoshop, "p.psd"));
    // In the expected rectangle, 360 is 100 + 260 and 1560 is 1920 − 360.
    EXPECT_EQ(qk::view::outsideViewerRect(100, 50, 260, 40, 1920, 1080),
              (qk::view::WindowRect{360, 150, 1560, 910}));
}

} // namespace
