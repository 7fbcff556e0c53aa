// The main window with a rich text, a page and a picture shown. The pictures are written to
// $QKBOOK_SCREENSHOT_DIR when it is set (for looking at them), otherwise only checked.
#include <QImage>
#include <QPixmap>
#include <QSplitter>
#include <gtest/gtest.h>

#include "content_book_fixture.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

namespace {

using contenttest::TestBook;
using qk::ui::ContentArea;

TEST(ContentScreens, MainWindowWithEachKind) {
    qktest::TempEnv env;
    TestBook book;
    // The rich text adds a colour table, centring, bold, colour, italics and underline, so the
    // picture shows formatting.
    const int rich = book.addRichText(
        "第一章 概述",
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
        "{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs32\\qc{\\b "
        "\\'b8\\'c5\\'ca\\'f6}\\par\\ql\\fs24 "
        "\\'d5\\'e2\\'ca\\'c7\\'d2\\'bb\\'b6\\'ce{\\cf1 \\'ba\\'ec\\'c9\\'ab} {\\i italic} "
        "{\\ul underline} text.\\par}");
    const int page = book.addPageWithPicture("网页", 240, 160);
    const int picture =
        book.addFile("图片", contenttest::writePng(book.root() / "pic.png", 640, 420), 27);
    qk::ui::MainWindow window(nullptr);
    ContentArea* area = window.contentArea();
    contenttest::ScriptedAsker asker;
    area->setAsker(&asker);
    window.resize(1100, 720);
    window.show();
    area->openBook(book.contentBook());

    // The variable is optional; when it is unset the pointer is null and the pictures are only
    // checked, not saved.
    const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR");
    const struct {
        int index;
        const char* file;
    } shots[] = {{rich, "content-richtext.png"},
                 {page, "content-page.png"},
                 {picture, "content-picture.png"}};
    for (const auto& s : shots) {
        const int before = area->displaysFinished();
        ASSERT_EQ(area->treeChange(s.index), ContentArea::SwitchResult::Shown);
        // Each display gets 60 seconds, which covers the web engine starting on the first page.
        ASSERT_TRUE(contenttest::waitForDisplays(*area, before + 1, 60000));
        uitest::waitUntil([] { return false; }, 300); // let the engine paint
        const QImage img = window.grab().toImage();
        ASSERT_FALSE(img.isNull());
        // grab returns device pixels, so the width is the window width times the ratio: 1100 at
        // ratio 2 gives 2200.
        EXPECT_EQ(img.width(), window.width() * img.devicePixelRatio());
        if (dir) img.save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromLatin1(s.file));
    }
}

} // namespace
