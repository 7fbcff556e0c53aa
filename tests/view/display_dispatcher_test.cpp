/*
 * DisplayDispatcher is exercised against fake page, text, picture, message, launcher and host
 * views plus a fake content source, with every check reading what those fakes recorded. navidata
 * takes an entry record and an index into the content source and routes the entry by its kind.
 * Some routes finish later: the test reports a load through onPageLoaded and then calls afterLoad,
 * and browserState decides what each load report means. Tests that change settings call reset so
 * the dispatcher is rebuilt after the change.
 */
#include <gtest/gtest.h>

#include "temp_env.h"
#include "view/display_dispatcher.h"
#include "view/gbk_literal.h"
#include "view_fakes.h"

using namespace qk::view;
namespace fs = std::filesystem;
using qk::catalog::EntryRecord;

namespace {

class Dispatcher : public ::testing::Test {
protected:
    // Both content folders must exist before the dispatcher writes blank, copy or generated pages
    // into them.
    void SetUp() override {
        settings.tempDataFolder = dir.path() / "webtmpdata";
        settings.tempContentFolder = settings.tempDataFolder / "book1";
        settings.programTempFolder = dir.path() / "prog";
        settings.displayNameGbk = G("青柏");
        fs::create_directories(settings.tempContentFolder);
        fs::create_directories(settings.programTempFolder);
        d = std::make_unique<DisplayDispatcher>(
            DisplayViews{page, text, picture, message, launcher, host}, content, settings);
    }

    // A fixed entry id makes derived file names predictable, such as {id}.htm for empty pages. The
    // kind is narrowed to eight bits. The default length of 1000 keeps the entry from counting as
    // empty.
    EntryRecord entry(int kind, std::int32_t length = 1000) {
        EntryRecord r;
        r.setEntryId("{0A1B2C3D-0000-4000-8000-000000000001}");
        r.setContentKind(static_cast<std::uint8_t>(kind));
        r.setDataLength(length);
        return r;
    }

    // The file is registered at `index`, which is the index navidata's second argument selects. A
    // later call with the same index replaces the earlier file.
    fs::path contentFile(int index, const std::string& name, const std::string& bytes = "x") {
        fs::path p = settings.tempContentFolder / name;
        qktest::writeBytes(p, bytes);
        content.files[index] = EntryContent{p};
        return p;
    }

    // The dispatcher is rebuilt after the assignment, so later navidata calls run with the new
    // options.
    void reset(const DisplayOptions& s) {
        settings = s;
        d = std::make_unique<DisplayDispatcher>(
            DisplayViews{page, text, picture, message, launcher, host}, content, settings);
    }

    qktest::TempDir dir;
    DisplayOptions settings;
    FakePageView page;
    FakeTextView text;
    FakePictureView picture;
    FakeMessagePanel message;
    FakeLauncher launcher;
    FakeHost host;
    FakeContent content;
    std::unique_ptr<DisplayDispatcher> d;
};

} // namespace

// Fakes are cleared each round so every case checks only its own calls. Visio, AutoCAD and Acrobat
// are marked present so kinds 18, 20 and 4 reach their viewers instead of a missing-viewer
// message. Word is left absent and is tested separately. Each case puts its file at index 1.
TEST_F(Dispatcher, EachKindGoesToItsView) {
    struct Case {
        int kind;
        const char* file;
        const char* expect; // text, plain, page, picture, pdf, launch, window, newer, blank
    } cases[] = {
        {0, "e.rtf", "text"},     {30, "e.txt", "plain"},   {10, "e.htm", "page"},
        {11, "e.jpg", "picture"}, {27, "e.png", "picture"}, {12, "e.gif", "page"},
        {4, "e.pdf", "pdf"},      {5, "e.chm", "launch"},   {18, "e.vsd", "window"},
        {20, "e.dwg", "window"},  {8, "e.x", "newer"},      {61, "e.x", "newer"},
        {13, "e.swf", "blank"},   {45, "e.htm", "blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        text = FakeTextView{};
        page = FakePageView{};
        picture = FakePictureView{};
        launcher = FakeLauncher{};
        host = FakeHost{};
        d->setViewerPresent(Viewer::Visio, true);
        d->setViewerPresent(Viewer::AutoCad, true);
        d->setViewerPresent(Viewer::Acrobat, true);
        auto rec = entry(c.kind);
        fs::path f = contentFile(1, c.file);
        ASSERT_TRUE(d->navidata(rec, 1, "name"));
        std::string e = c.expect;
        if (e == "text" || e == "plain") {
            ASSERT_EQ(text.loaded.size(), 1u);
            EXPECT_EQ(text.lastPlain, e == "plain");
            EXPECT_TRUE(text.visible);
        } else if (e == "page") {
            ASSERT_FALSE(page.navigations.empty());
            EXPECT_EQ(page.navigations.back(), f.string());
            EXPECT_FALSE(text.visible);
        } else if (e == "picture") {
            ASSERT_EQ(picture.loaded.size(), 1u);
            EXPECT_TRUE(picture.visible);
            EXPECT_TRUE(host.pictureButtons);
        } else if (e == "pdf") {
            ASSERT_EQ(page.pdfs.size(), 1u);
            EXPECT_EQ(page.pdfs[0], f);
        } else if (e == "launch") {
            ASSERT_EQ(launcher.opened.size(), 1u);
        } else if (e == "window") {
            ASSERT_EQ(launcher.viewerWindows.size(), 1u);
            EXPECT_EQ(launcher.viewerWindows[0].first, c.kind);
        } else if (e == "newer") {
            ASSERT_EQ(host.messages.size(), 1u);
            // Newer-version text uses version 2.4.3 and the display name taken from the settings.
            EXPECT_EQ(host.messages[0], newerVersionMessage("2.4.3", G("青柏")));
        } else if (e == "blank") {
            // Two steps: the blank page first, then the file once the blank page has loaded.
            ASSERT_EQ(page.navigations.size(), 1u);
            EXPECT_EQ(page.navigations[0], "about:blank");
            d->onPageLoaded("about:blank");
            ASSERT_EQ(page.navigations.size(), 2u);
            EXPECT_EQ(page.navigations[1], f.string());
            EXPECT_TRUE(host.confirmEdit);
        }
    }
}

// Read level 9 exceeds the user's level of 5, so navidata refuses. Index 1 stays current, and the
// text view is neither reloaded nor cleared.
TEST_F(Dispatcher, ReadingLevelTooHighLeavesThePreviousEntry) {
    auto first = entry(0);
    contentFile(1, "a.rtf");
    ASSERT_TRUE(d->navidata(first, 1, "a"));
    auto locked = entry(0);
    locked.setReadLevel(9);
    d->setUserLevels({5, 5, 5, 5});
    EXPECT_FALSE(d->navidata(locked, 2, "b"));
    EXPECT_EQ(d->currentIndex(), 1);
    EXPECT_EQ(text.loaded.size(), 1u);
    EXPECT_EQ(text.clears, 0);
}

// A rich-text entry with length 252 shows a cleared text view without fetching content. An HTML
// entry with length 0 writes htmblank.htm plus a copy named after the entry id, then navigates to
// the copy.
TEST_F(Dispatcher, EntriesWithoutContent) {
    auto rich = entry(0, 252);
    ASSERT_TRUE(d->navidata(rich, 1, "a"));
    EXPECT_TRUE(content.asked.empty()); // the file is not even asked for
    EXPECT_EQ(text.clears, 1);
    EXPECT_TRUE(text.visible);

    auto htm = entry(10, 0);
    ASSERT_TRUE(d->navidata(htm, 2, "b"));
    EXPECT_EQ(d->browserState(), browser_state::BlankForEmpty);
    fs::path copy = settings.tempContentFolder / "{0A1B2C3D-0000-4000-8000-000000000001}.htm";
    EXPECT_TRUE(fs::exists(settings.tempContentFolder / "htmblank.htm"));
    EXPECT_TRUE(fs::exists(copy));
    ASSERT_FALSE(page.navigations.empty());
    EXPECT_EQ(page.navigations.back(), copy.string());
}

// With Word absent, the message is shown and the content is never fetched. Passing the same text
// to confirmInstalled marks Word present, so the second call fetches the file once.
TEST_F(Dispatcher, MissingViewerShowsItsMessageAndConfirmInstalledOverrides) {
    auto doc = entry(2);
    contentFile(1, "e.doc");
    ASSERT_TRUE(d->navidata(doc, 1, "w"));
    EXPECT_TRUE(message.visible);
    EXPECT_EQ(message.shown, G("本机未安装Word软件,不能显示Word文档!"));
    EXPECT_TRUE(content.asked.empty());

    d->confirmInstalled(message.shown);
    EXPECT_TRUE(d->viewerPresent(Viewer::Word));
    ASSERT_TRUE(d->navidata(doc, 1, "w"));
    EXPECT_EQ(content.asked.size(), 1u);
}

// The converter answers only for kind 42, so the docx is shown as the converter's PDF. The xls
// (kind 3) gets nullopt and falls back to the missing-viewer message.
TEST_F(Dispatcher, OfficeDocumentsAreConvertedForDisplay) {
    fs::path converted = dir.path() / "out.pdf";
    d->setDocumentConverter([&](const fs::path&, int kind) -> std::optional<fs::path> {
        if (kind == 42) return converted;
        return std::nullopt;
    });
    auto docx = entry(42);
    contentFile(1, "e.docx");
    ASSERT_TRUE(d->navidata(docx, 1, "w"));
    ASSERT_EQ(page.pdfs.size(), 1u);
    EXPECT_EQ(page.pdfs[0], converted);

    auto xls = entry(3);
    contentFile(2, "e.xls");
    ASSERT_TRUE(d->navidata(xls, 2, "x"));
    EXPECT_EQ(message.shown, missingViewerMessage(3));
}

// The dispatcher chooses the PDF path, djvutmp.pdf beside the content file, and the converter
// writes into it. When conversion fails, navidata still returns true and the converter's own error
// text is shown.
TEST_F(Dispatcher, DjvuIsShownAsPdf) {
    d->setDjvuConverter([](const fs::path&, const fs::path& pdf) {
        qktest::writeBytes(pdf, "%PDF");
        return qk::Status();
    });
    auto djvu = entry(19);
    fs::path f = contentFile(1, "e.djvu");
    ASSERT_TRUE(d->navidata(djvu, 1, "d"));
    ASSERT_EQ(page.pdfs.size(), 1u);
    EXPECT_EQ(page.pdfs[0], f.parent_path() / "djvutmp.pdf");

    d->setDjvuConverter(
        [](const fs::path&, const fs::path&) { return qk::Status::error("ddjvu failed"); });
    ASSERT_TRUE(d->navidata(djvu, 1, "d"));
    EXPECT_EQ(message.shown, "ddjvu failed");
}

// With fit mode 1 and the fake picture reporting width 2000, the picture view is asked to fit the
// whole image. With picture-as-page set, an HTML page numbered by picturePageCounter wraps the
// image instead.
TEST_F(Dispatcher, PictureModes) {
    auto pic = entry(11);
    settings.pictureFitMode = 1;
    reset(settings);
    picture.w = 2000;
    contentFile(1, "e.jpg");
    ASSERT_TRUE(d->navidata(pic, 1, "p"));
    EXPECT_EQ(picture.lastFit, "whole");

    auto asPage = entry(11);
    asPage.setPictureAsPage(1);
    fs::path f = contentFile(2, "f.jpg");
    ASSERT_TRUE(d->navidata(asPage, 2, "p"));
    fs::path generated = settings.tempContentFolder / "findhtmtmp1.htm";
    EXPECT_EQ(d->picturePageCounter(), 1);
    EXPECT_EQ(page.navigations.back(), generated.string());
    EXPECT_NE(qktest::readBytes(generated).find("src=\"" + f.string() + "\""), std::string::npos);

    // After loading: one image and fit width resizes it in the page.
    settings.pictureFitMode = 6;
    reset(settings);
    ASSERT_TRUE(d->navidata(asPage, 2, "p"));
    page.address = generated.string();
    d->onPageLoaded(page.address);
    ASSERT_TRUE(d->postLoadArmed());
    // With fit mode 6 and these size arguments, exactly one script runs and it carries the width
    // '800'.
    d->afterLoad(1, 100, 50, 838, 638);
    ASSERT_EQ(page.ran.size(), 1u);
    EXPECT_NE(page.ran[0].find("'800'"), std::string::npos);
    EXPECT_TRUE(host.pictureButtons);
}

// The template's qkebookhtm marker is replaced by the entry's body, and the result is written back
// over the content file. User levels {255,0,1,1} fall below the entry's copy and print levels of
// 5, so both forbidden flags are set on the caller's record. Transition settings add a Page-Enter
// effect, and three scripts are attached.
TEST_F(Dispatcher, ReaderModePagesGetTemplateScriptsAndGuards) {
    fs::path tpl = dir.path() / "settings" / "htmlmodel.htm";
    qktest::writeBytes(tpl, "<html><body>[T]qkebookhtm</body></html>");
    settings.readerMode = true;
    settings.pageTemplate.templatePath = tpl;
    settings.transitionMode = 2;
    settings.transitionNumber = 3;
    reset(settings);
    d->setUserLevels({255, 0, 1, 1});
    text.readOnly = true; // readers never edit

    auto rec = entry(10);
    rec.setUseTemplate(1);
    rec.setCopyLevel(5);
    rec.setPrintLevel(5);
    fs::path f = contentFile(1, "e.htm", "<html><body>entry</body></html>");
    ASSERT_TRUE(d->navidata(rec, 1, "n"));
    EXPECT_EQ(rec.copyForbidden(), 1);
    EXPECT_EQ(rec.printForbidden(), 1);
    EXPECT_TRUE(d->copyProtected());

    std::string shown = qktest::readBytes(f);
    EXPECT_EQ(shown.rfind("<html><body>[T]entry</body></html>", 0), 0u);
    EXPECT_NE(shown.find("Page-Enter"), std::string::npos);
    EXPECT_NE(shown.find("document.oncontextmenu=new Function"), std::string::npos);
    EXPECT_TRUE(page.guard.noCopy);
    EXPECT_TRUE(page.guard.noPrint);
    ASSERT_EQ(page.scripts.size(), 3u); // guard, auto-scroll, transition
    EXPECT_EQ(page.navigations.back(), f.string());
}

// Each text line is HTML-escaped and wrapped in the template's paragraph, and the output is named
// after index 4. The text view stays hidden because the page is shown instead.
TEST_F(Dispatcher, BrowseOnlyTextThroughTemplate) {
    fs::path tpl = dir.path() / "settings" / "htmlmodel.htm";
    qktest::writeBytes(tpl, "<body><p align=center>qkebookhtm</p></body>");
    settings.browseOnly = true;
    settings.pageTemplate.templatePath = tpl;
    reset(settings);
    auto rec = entry(30);
    rec.setUseTemplate(1);
    contentFile(4, "e.txt");
    text.text = "line<1>\r\nline2";
    text.readOnly = true;
    ASSERT_TRUE(d->navidata(rec, 4, "n"));
    fs::path out = settings.tempContentFolder / "txthtml4.htm";
    ASSERT_TRUE(fs::exists(out));
    EXPECT_NE(qktest::readBytes(out).find("<p align=center>line&lt;1&gt;</p><p align=center>line2"),
              std::string::npos);
    EXPECT_FALSE(text.visible);
    EXPECT_EQ(d->shownPage(), out);
    // Kind 30 is not in the direct list: blank first, then the page.
    EXPECT_EQ(page.navigations.back(), "about:blank");
    d->onPageLoaded("about:blank");
    EXPECT_EQ(page.navigations.back(), out.string());
}

// In reader mode an executable from the book is not opened directly. The host is asked to confirm,
// and runPendingLaunch opens it.
TEST_F(Dispatcher, ProgramsFromABookAskBeforeRunning) {
    settings.readerMode = true;
    reset(settings);
    auto rec = entry(6);
    contentFile(1, "setup.exe", "MZ");
    ASSERT_TRUE(d->navidata(rec, 1, "p"));
    EXPECT_TRUE(launcher.opened.empty());
    ASSERT_EQ(host.confirmations.size(), 1u);
    d->runPendingLaunch();
    EXPECT_EQ(launcher.opened.size(), 1u);
}

// Each state decides what a load report does. IgnoreNextLoad only resets to 0. CloseAfterLoad and
// Redisplay call the host. A temporary page is deleted once it loads. Only states 52 and
// WordToText are passed on to the host's loadedStates.
TEST_F(Dispatcher, LoadReportStates) {
    d->setBrowserState(browser_state::IgnoreNextLoad);
    d->onPageLoaded("file:///x.htm");
    EXPECT_EQ(d->browserState(), 0);
    d->setBrowserState(browser_state::CloseAfterLoad);
    d->onPageLoaded("about:blank");
    EXPECT_EQ(host.closes, 1);
    d->setBrowserState(browser_state::Redisplay);
    d->onPageLoaded("about:blank");
    EXPECT_EQ(host.redisplays, 1);

    fs::path tmp = settings.programTempFolder / "tmp.htm";
    qktest::writeBytes(tmp, "x");
    d->setTemporaryPage(tmp);
    d->naviblank(20);
    EXPECT_EQ(d->browserState(), browser_state::TemporaryPage);
    EXPECT_EQ(page.navigations.back(), tmp.string());
    d->onPageLoaded(tmp.string());
    EXPECT_EQ(d->browserState(), 0);
    EXPECT_FALSE(fs::exists(tmp));

    d->setBrowserState(52);
    d->onPageLoaded("about:blank");
    EXPECT_EQ(d->browserState(), 52); // taking back an edit survives a blank load
    d->setBrowserState(browser_state::WordToText);
    d->onPageLoaded("file:///x.doc");
    EXPECT_EQ(host.loadedStates, (std::vector<int>{52, browser_state::WordToText}));
}

// The page is in design mode at its own file, so leaving it for rich text saves it first. The page
// then goes blank under IgnoreNextLoad, so that blank load is not taken as new content.
TEST_F(Dispatcher, TextViewLeavesAnEditedPage) {
    auto htm = entry(10);
    fs::path f = contentFile(1, "e.htm", "<body>x</body>");
    ASSERT_TRUE(d->navidata(htm, 1, "h"));
    page.address = f.string();
    page.design = true;
    auto rich = entry(0);
    contentFile(2, "r.rtf");
    ASSERT_TRUE(d->navidata(rich, 2, "r"));
    EXPECT_GE(page.saves, 1);
    EXPECT_EQ(d->browserState(), browser_state::IgnoreNextLoad);
    EXPECT_EQ(page.navigations.back(), "about:blank");
}

// With filesLinked set, the protected page is navigated to directly. After the load and afterLoad,
// both the page and its e.files folder are deleted.
TEST_F(Dispatcher, BrowseOnlyPagesLeaveNothingOnDisk) {
    settings.browseOnly = true;
    reset(settings);
    d->setUserLevels({255, 0, 0, 0});
    auto rec = entry(10);
    rec.setCopyLevel(1);
    rec.setFilesLinked(1); // no frame page, to keep the navigation simple
    fs::path f = contentFile(3, "e.htm", "<body>x</body>");
    qktest::writeBytes(settings.tempContentFolder / "e.files" / "p.gif", "g");
    ASSERT_TRUE(d->navidata(rec, 3, "e"));
    EXPECT_EQ(page.navigations.back(), f.string());
    d->onPageLoaded(f.string());
    d->afterLoad(0, 0, 0, 800, 600);
    EXPECT_FALSE(fs::exists(f));
    EXPECT_FALSE(fs::exists(settings.tempContentFolder / "e.files"));
}

// Without filesLinked, the same copy protection goes through a frame page named after index 3 in
// tempDataFolder, which frames the content file.
TEST_F(Dispatcher, BrowseOnlyProtectedPagesGoThroughAFramePage) {
    settings.browseOnly = true;
    reset(settings);
    d->setUserLevels({255, 0, 0, 0});
    auto rec = entry(10);
    rec.setCopyLevel(1);
    fs::path f = contentFile(3, "e.htm", "<body>x</body>");
    ASSERT_TRUE(d->navidata(rec, 3, "e"));
    fs::path frame = settings.tempDataFolder / "kj3.htm";
    EXPECT_EQ(page.navigations.back(), frame.string());
    EXPECT_NE(qktest::readBytes(frame).find("src=\"" + f.string() + "\""), std::string::npos);
}

// Index 7 has no file, so the offline message is shown in the text view and navidata still returns
// true.
TEST_F(Dispatcher, OfflineReaderWithoutDataSaysSo) {
    settings.readerMode = true;
    settings.offlineReading = true;
    reset(settings);
    auto rec = entry(10);
    ASSERT_TRUE(d->navidata(rec, 7, "n")); // the content source has nothing for entry 7
    EXPECT_EQ(text.text, G("没有离线数据，连接网络下载数据后，可进行阅读!"));
    EXPECT_TRUE(text.visible);
}

// A script sets the book picture as background only when the page names a background that cannot
// be found and the book picture exists. The file on disk is never rewritten.
TEST_F(Dispatcher, LoadedPageGetsTheBookBackgroundWhenItsOwnIsMissing) {
    const fs::path picture = dir.path() / "qkbkimage.jpg";
    qktest::writeBytes(picture, "jpg");
    qktest::writeBytes(settings.tempContentFolder / "e.files" / "own.gif", "gif");
    struct Case {
        const char* what;
        std::string page;
        bool withPicture;
        bool repaired;
    };
    const Case cases[] = {
        {"missing own picture", "<body background=\"htmlmodel.files/bk.png\">x</body>", true, true},
        {"unquoted, outside a resource folder", "<BODY background=bk.png text=red>x", true, true},
        {"own picture present", "<body background='e.files/own.gif'>x</body>", true, false},
        {"no background", "<body>x</body>", true, false},
        {"no book picture", "<body background=\"gone.files/x.gif\">x</body>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.backgroundPicture = c.withPicture ? picture : dir.path() / "none.jpg";
        reset(settings);
        page.ran.clear();
        auto rec = entry(10);
        const fs::path f = contentFile(4, "e.htm", c.page);
        ASSERT_TRUE(d->navidata(rec, 4, "e"));
        d->onPageLoaded(f.string());
        ASSERT_TRUE(d->postLoadArmed());
        d->afterLoad(0, 0, 0, 800, 600);
        const bool ran = !page.ran.empty() &&
                         page.ran[0].find("file://" + picture.string()) != std::string::npos;
        EXPECT_EQ(ran, c.repaired);
        EXPECT_EQ(qktest::readBytes(f), c.page) << "the file on disk stays as it was";
    }
}
