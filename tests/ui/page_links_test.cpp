// Pages in the real web engine: entry links by name and by id with back and forward, a page
// shown through the book's template with its background, and the copy guard of a protected
// entry.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <gtest/gtest.h>

#include "content_book_fixture.h"
#include "page_book_fixture.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/links/page_commands.h"
#include "ui/links/text_link_controller.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using contenttest::TestBook;
using pagetest::runJs;

QString U(const char* s) {
    return QString::fromUtf8(s);
}

QString pageText(QWebEngineView* v) {
    return runJs(v, QStringLiteral("document.body?document.body.innerText:''")).toString();
}

void saveShot(const QImage& img, const char* name) {
    const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR");
    if (dir) img.save(QString::fromUtf8(dir) + QLatin1Char('/') + QString::fromLatin1(name));
}

TEST(PageLinks, EntryLinksByNameAndIdWithBackAndForward) {
    qktest::TempEnv env;
    TestBook book;
    const fs::path src = book.root() / "pages";
    const int start = book.addFile("目录页",
                                   pagetest::writePage(src, "p0",
                                                       "<p>目录页正文</p><a id=\"byName\" "
                                                       "href=\"http://ml-第二章\">按名</a>"),
                                   10);
    const int ch1 = book.addFile("第一章",
                                 pagetest::writePage(src, "p1",
                                                     "<p>第一章正文</p><a id=\"back\" "
                                                     "href=\"http://ml-后退\">后退</a>"),
                                 10);
    // The id is written in lower case: the lookup ignores the case of its hex digits.
    std::string id1 = book.record(ch1).entryId();
    for (char& c : id1)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int ch2 =
        book.addFile("第二章",
                     pagetest::writePage(
                         src, "p2",
                         "<p>第二章正文</p><a id=\"byId\" href=\"http://ml-" + id1 +
                             "\">按号</a> <a id=\"key\" href=\"http://ml-第一章/gjz正文\">词</a>"),
                     10);
    ASSERT_NE(book.record(ch1).entryId(), id1) << "the id has upper-case hex digits";

    // The page commands' back and forward, as the main window's page menu has them.
    pagetest::PageRig rig(book);
    qk::ui::ContentArea* area = &rig.a.area;
    contenttest::ScriptedAsker& asker = rig.a.asker;
    QWebEngineView* web = rig.a.web();
    QAction* back = rig.commands->action("B1");
    QAction* forward = rig.commands->action("QJ");
    ASSERT_TRUE(back && forward);

    auto follow = [&](const char* id, int expected, const char* text) {
        SCOPED_TRACE(id);
        const int before = area->displaysFinished();
        ASSERT_TRUE(pagetest::clickElement(web, QString::fromLatin1(id)));
        ASSERT_TRUE(contenttest::waitForDisplays(*area, before + 1, 60000));
        EXPECT_EQ(area->currentIndex(), expected);
        EXPECT_TRUE(pagetest::waitForPageText(web, U(text)));
    };
    auto step = [&](QAction* a, int expected, const char* text) {
        const int before = area->displaysFinished();
        a->trigger();
        ASSERT_TRUE(contenttest::waitForDisplays(*area, before + 1, 60000));
        EXPECT_EQ(area->currentIndex(), expected);
        EXPECT_TRUE(pagetest::waitForPageText(web, U(text)));
    };

    const int before = area->displaysFinished();
    ASSERT_EQ(area->treeChange(start), qk::ui::ContentArea::SwitchResult::Shown);
    ASSERT_TRUE(contenttest::waitForDisplays(*area, before + 1, 60000));
    ASSERT_TRUE(pagetest::waitForPageText(web, U("目录页正文")));
    // The engine would have made "ml-第二章" a punycode host; the link went through as written.
    follow("byName", ch2, "第二章正文");
    follow("byId", ch1, "第一章正文");
    EXPECT_EQ(area->history().position(), 2);

    step(back, ch2, "第二章正文");
    step(back, start, "目录页正文");
    step(forward, ch2, "第二章正文");
    step(forward, ch1, "第一章正文");
    // At the newest visit the ring turns over to its first slot.
    step(forward, start, "目录页正文");
    step(forward, ch2, "第二章正文");
    step(forward, ch1, "第一章正文");
    // "http://ml-后退" in a page is the same as the menu's back.
    follow("back", ch2, "第二章正文");
    // A keyword after "/gjz" still finds the entry by its name.
    follow("key", ch1, "第一章正文");
    EXPECT_TRUE(uitest::waitUntil(
        [&] {
            return runJs(web, QStringLiteral("window.getSelection().toString()")).toString() ==
                   U("正文");
        },
        10000))
        << "the keyword is found and selected";
    EXPECT_TRUE(asker.notices.empty());
}

TEST(PageLinks, PageThroughTheTemplateWithItsBackground) {
    qktest::TempEnv env;
    TestBook book;
    const fs::path src = book.root() / "pages";
    const int page = book.addFile(
        "模板页", pagetest::writePage(src, "t", "<p id=\"own\">这是条目自己的正文</p>"), 10);
    book.record(page).setUseTemplate(1);

    // The template names a background picture of its own folder, which the page shown from
    // the temporary folder does not have; the book's background picture stands in for it.
    const fs::path tpl = book.root() / "model";
    fs::create_directories(tpl / "htmlmodel.files");
    QImage bk(64, 64, QImage::Format_RGB32);
    bk.fill(QColor(30, 160, 90));
    const fs::path bookPicture = book.root() / "qkbkimage.png";
    ASSERT_TRUE(bk.save(QString::fromStdString(bookPicture.string())));
    qk::fileutil::writeFileAtomic(
        tpl / "htmlmodel.htm",
        qk::gbk::fromUtf8(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
            "<title>模板</title></head><body background=\"htmlmodel.files/bk.png\">"
            "<table width=\"400\" align=\"center\" bgcolor=\"#ffffff\"><tr><td>"
            "<p id=\"head\">书的页眉</p><p align=center>网页模板正文内容</p></td></tr></table>"
            "</body></html>"));

    pagetest::PageArea a(book);
    qk::ui::ContentBook cb = book.contentBook();
    cb.folders.readerMode = true;
    cb.display.pageTemplate.templatePath = tpl / "htmlmodel.htm";
    cb.display.backgroundPicture = bookPicture;
    a.open(cb);
    ASSERT_TRUE(a.show(page));
    QWebEngineView* web = a.web();
    ASSERT_TRUE(pagetest::waitForPageText(web, U("这是条目自己的正文")));
    const QString text = pageText(web);
    EXPECT_TRUE(text.contains(U("书的页眉"))) << text.toStdString();
    EXPECT_FALSE(text.contains(U("网页模板正文内容"))) << "the marker is replaced";
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            return runJs(web, QStringLiteral("getComputedStyle(document.body).backgroundImage"))
                .toString()
                .contains(QStringLiteral("qkbkimage.png"));
        },
        10000));
    // The background shows at the page's edge, outside the white table.
    QImage shot;
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            shot = web->grab().toImage();
            return shot.pixelColor(10, shot.height() - 10) == QColor(30, 160, 90);
        },
        10000))
        << shot.pixelColor(10, shot.height() - 10).name().toStdString();
    saveShot(shot, "page-template.png");
}

// Tries every way of copying from the shown page and reports whether the clipboard (or the
// X11 selection) changed.
struct CopyAttempt {
    bool clipboardChanged = false;
    bool selectionChanged = false;
    QString selected;
    bool menuShown = false;
};

CopyAttempt tryToCopy(QWebEngineView* web) {
    QClipboard* cb = QApplication::clipboard();
    const QString sentinel = U("哨兵文字");
    cb->setText(sentinel, QClipboard::Clipboard);
    if (cb->supportsSelection()) cb->setText(sentinel, QClipboard::Selection);
    CopyAttempt r;
    QWidget* input = web->focusProxy();
    web->setFocus();
    // Drag over the paragraph, then the copy key.
    const QPoint from = pagetest::elementCentre(web, QStringLiteral("text")) - QPoint(80, 0);
    const QPoint to = from + QPoint(160, 0);
    QTest::mousePress(input, Qt::LeftButton, {}, from);
    for (int x = from.x(); x <= to.x(); x += 20)
        QTest::mouseMove(input, QPoint(x, from.y()));
    QTest::mouseRelease(input, Qt::LeftButton, {}, to);
    QTest::qWait(100);
    r.selected = runJs(web, QStringLiteral("window.getSelection().toString()")).toString();
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Insert, Qt::ControlModifier);
    // Select all and copy, by keys and through the engine's commands.
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    web->page()->triggerAction(QWebEnginePage::SelectAll);
    web->page()->triggerAction(QWebEnginePage::Copy);
    QTest::qWait(300);
    if (r.selected.isEmpty())
        r.selected = runJs(web, QStringLiteral("window.getSelection().toString()")).toString();
    // The context menu.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, from, input->mapToGlobal(from));
    QApplication::sendEvent(input, &menu);
    QTest::qWait(300);
    r.menuShown = QApplication::activePopupWidget() != nullptr;
    if (auto* popup = QApplication::activePopupWidget()) popup->close();
    uitest::waitUntil([&] { return cb->text(QClipboard::Clipboard) != sentinel; }, 1000);
    r.clipboardChanged = cb->text(QClipboard::Clipboard) != sentinel;
    r.selectionChanged = cb->supportsSelection() && cb->text(QClipboard::Selection) != sentinel;
    return r;
}

TEST(PageLinks, CopyGuardOfAProtectedEntry) {
    qktest::TempEnv env;
    TestBook book;
    const fs::path src = book.root() / "pages";
    const std::string body =
        "<p id=\"text\" style=\"font-size:28px\">受保护的正文内容不可复制受保护的正文</p>";
    const int open = book.addFile("公开", pagetest::writePage(src, "open", body), 10);
    const int locked = book.addFile("受保护", pagetest::writePage(src, "locked", body), 10);
    book.record(locked).setCopyLevel(5); // above the reader's copy level

    pagetest::PageArea a(book);
    qk::ui::ContentBook cb = book.contentBook();
    cb.rights.copyLevel = 1;
    a.open(cb);
    QWebEngineView* web = a.web();

    // The same attempts copy from an open entry: the test sees a copy when there is one.
    ASSERT_TRUE(a.show(open));
    ASSERT_TRUE(pagetest::waitForPageText(web, U("受保护的正文")));
    EXPECT_FALSE(a.area.pageView()->guard().noCopy);
    const CopyAttempt free = tryToCopy(web);
    EXPECT_FALSE(free.selected.isEmpty());
    EXPECT_TRUE(free.clipboardChanged);
    // Under X11 a selection also fills the primary selection (offscreen has none).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        EXPECT_TRUE(QApplication::clipboard()->supportsSelection());
    }
    if (QApplication::clipboard()->supportsSelection()) {
        EXPECT_TRUE(free.selectionChanged);
    }

    ASSERT_TRUE(a.show(locked));
    ASSERT_TRUE(pagetest::waitForPageText(web, U("受保护的正文")));
    EXPECT_TRUE(a.area.pageView()->guard().noCopy);
    ASSERT_TRUE(uitest::waitUntil(
        [&] { return runJs(web, QStringLiteral("!!window.__qkGuard")).toBool(); }, 10000));
    const CopyAttempt guarded = tryToCopy(web);
    EXPECT_TRUE(guarded.selected.isEmpty()) << guarded.selected.toStdString();
    EXPECT_FALSE(guarded.clipboardChanged) << QApplication::clipboard()->text().toStdString();
    EXPECT_FALSE(guarded.selectionChanged);
    EXPECT_FALSE(guarded.menuShown);
    EXPECT_EQ(web->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(PageLinks, TextLinksGoWherePageLinksGo) {
    qktest::TempEnv env;
    TestBook book;
    const int first = book.addPlainText("甲", qk::gbk::fromUtf8("甲的正文"));
    const int second = book.addPlainText("乙", qk::gbk::fromUtf8("乙的正文"));
    qk::ui::MainWindow window(nullptr);
    qk::ui::ContentArea* area = window.contentArea();
    contenttest::ScriptedAsker asker;
    area->setAsker(&asker);
    area->openBook(book.contentBook());
    ASSERT_EQ(area->treeChange(first), qk::ui::ContentArea::SwitchResult::Shown);

    // The window's text tools made the text view's link controller.
    auto* links = area->textView()->findChild<qk::ui::TextLinkController*>();
    ASSERT_NE(links, nullptr);
    qk::view::LinkAction show;
    show.kind = qk::view::LinkAction::Kind::ShowEntry;
    show.index = second;
    show.text = qk::gbk::fromUtf8("正文");
    emit links->linkActionResolved(show, {});
    EXPECT_EQ(area->currentIndex(), second);
    EXPECT_EQ(area->textView()->editor()->textCursor().selectedText(), U("正文"));
    EXPECT_EQ(area->history().position(), 1);
    qk::view::LinkAction back;
    back.kind = qk::view::LinkAction::Kind::HistoryBack;
    emit links->linkActionResolved(back, {});
    EXPECT_EQ(area->currentIndex(), first);
    qk::view::LinkAction refused;
    refused.kind = qk::view::LinkAction::Kind::NoReadRight;
    refused.text = qk::gbk::fromUtf8("没有该目录的阅读权限，请与制作者联系");
    emit links->linkActionResolved(refused, {});
    ASSERT_EQ(asker.notices.size(), 1u);
    EXPECT_EQ(asker.notices[0], U("没有该目录的阅读权限，请与制作者联系"));
}

} // namespace
