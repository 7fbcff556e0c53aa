// The page commands against the real web engine: the page link editor (`Panel37`) inserting
// entry and special links into a page in design mode, the catalog link pages, and a page
// turned into a picture tile by tile (`websavetopic`).
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineView>
#include <cstdlib>
#include <gtest/gtest.h>

#include "content_book_fixture.h"
#include "page_book_fixture.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "store/content_store.h"
#include "store/data_file.h"
#include "ui/content/web_page_view.h"
#include "ui/links/link_texts.h"
#include "ui/links/page_commands.h"
#include "ui/links/page_link_editor.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using contenttest::TestBook;
using pagetest::PageRig;
using pagetest::runJs;

// Turns a UTF-8 literal into a QString.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Returns the file's raw bytes; whether readFile succeeded is not checked.
std::string readAll(const fs::path& p) {
    std::string s;
    qk::fileutil::readFile(p, s);
    return s;
}

// Exactly one match is required, searched through the whole tree; the item is scrolled into view
// first so its rectangle is valid for the click. The ASSERT ends only this helper, not the calling
// test.
void clickTreeItem(QTreeWidget* tree, const QString& name) {
    const QList<QTreeWidgetItem*> found =
        tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    tree->scrollToItem(found[0]);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(found[0]).center());
}

TEST(PageCommands, PageLinkEditorInsertsEntryAndSpecialLinks) {
    qktest::TempEnv env;
    TestBook book;
    const fs::path src = book.root() / "pages";
    const int edited =
        book.addFile("编辑页", pagetest::writePage(src, "e", "<p id=\"p\">请看这里的说明</p>"), 10);
    const int target = book.addFile("第二章", pagetest::writePage(src, "t", "<p>二</p>"), 10);
    const std::string targetId = book.record(target).entryId();
    PageRig rig(book);
    QWebEngineView* web = rig.a.web();

    ASSERT_TRUE(rig.a.show(edited));
    ASSERT_TRUE(pagetest::waitForPageText(web, U("请看这里")));
    // The author selects "这里".
    runJs(web,
          QStringLiteral("(function(){var t=document.getElementById('p').firstChild;"
                         "var r=document.createRange();r.setStart(t,2);r.setEnd(t,4);"
                         "var s=window.getSelection();s.removeAllRanges();s.addRange(r);})()"));
    // The selection set above covers offsets 2 to 4 of "请看这里的说明", that is "这里". Opening the editor
    // also turns the page into design mode.
    ASSERT_TRUE(rig.commands->openPageLinkEditor());
    EXPECT_TRUE(rig.a.area.pageView()->designMode());
    EXPECT_EQ(runJs(web, QStringLiteral("document.designMode")).toString(), QStringLiteral("on"));
    qk::ui::PageLinkEditor* e = rig.commands->pageLinkEditor();
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(e->objectName(), QStringLiteral("Panel37"));
    // The tree lists the two entries of the book.
    EXPECT_EQ(uitest::named<QTreeWidget>(e, "TreeView3")->topLevelItemCount(), 2);
    ASSERT_EQ(uitest::named<QComboBox>(e, "ComboBox1")->count(), 7);
    EXPECT_EQ(uitest::named<QComboBox>(e, "ComboBox1")->itemText(6), U("插入E书评论"));

    // No entry chosen yet.
    QTest::mouseClick(uitest::named<QPushButton>(e, "Button39"), Qt::LeftButton);
    // With no entry chosen, Button39 only reports a message through the hook and inserts nothing.
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0], U("请选择目录!"));

    // Clicking the entry fills Edit25 with its name and makes its id the chosen one.
    clickTreeItem(uitest::named<QTreeWidget>(e, "TreeView3"), U("第二章"));
    EXPECT_EQ(uitest::named<QLineEdit>(e, "Edit25")->text(), U("第二章"));
    EXPECT_EQ(e->chosenId().toStdString(), targetId);
    uitest::named<QLineEdit>(e, "Edit26")->setText(U("关键"));
    QTest::mouseClick(uitest::named<QPushButton>(e, "Button39"), Qt::LeftButton);
    const QString wanted =
        QStringLiteral("http://ml-") + QString::fromStdString(targetId) + U("/gjz关键");
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            return runJs(web, QStringLiteral("(function(){var a=document.querySelector('#p a');"
                                             "return a?a.getAttribute('href'):'';})()"))
                       .toString() == wanted;
        },
        10000));
    // The selected "这里" is replaced by a link named after the entry: "请看这里的说明" becomes "请看第二章的说明".
    EXPECT_EQ(runJs(web, QStringLiteral("document.getElementById('p').innerText")).toString(),
              U("请看第二章的说明"))
        << "the selection became the link, named after the entry";

    // A special link at the caret, and a link text of the author's own.
    runJs(web,
          QStringLiteral("(function(){var p=document.getElementById('p');var r="
                         "document.createRange();r.selectNodeContents(p);r.collapse(false);"
                         "var s=window.getSelection();s.removeAllRanges();s.addRange(r);})()"));
    // With the caret collapsed to the end of the paragraph, Button56 inserts the special link for
    // the chosen combo item, which adds a second link.
    uitest::named<QComboBox>(e, "ComboBox1")->setCurrentIndex(2); // "插入下一页"
    QTest::mouseClick(uitest::named<QPushButton>(e, "Button56"), Qt::LeftButton);
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            return runJs(web, QStringLiteral("document.querySelectorAll('#p a').length")).toInt() ==
                   2;
        },
        10000));
    EXPECT_EQ(
        runJs(web, QStringLiteral("document.querySelectorAll('#p a')[1].getAttribute('href')"))
            .toString(),
        U("http://ml-下一页"));
    // linkstr gives the link's text, and Edit26 is cleared so no keyword is added; the quotes and
    // angle brackets must come out as text.
    uitest::named<QLineEdit>(e, "linkstr")->setText(U("<见\"前文\">"));
    uitest::named<QLineEdit>(e, "Edit26")->clear();
    QTest::mouseClick(uitest::named<QPushButton>(e, "Button39"), Qt::LeftButton);
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            return runJs(web, QStringLiteral("document.querySelectorAll('#p a').length")).toInt() ==
                   3;
        },
        10000));
    EXPECT_EQ(
        runJs(web, QStringLiteral("document.querySelectorAll('#p a')[2].textContent")).toString(),
        U("<见\"前文\">"))
        << "the link text is text, not markup";

    // "确认修改" stores the edited page; its links are written as the book keeps them.
    ASSERT_TRUE(rig.a.area.confirmEdit());
    // confirmEdit writes the displayed working file; its text is GBK, so the searched strings are
    // converted.
    const fs::path working = rig.a.area.dispatcher().displayedFile();
    const std::string saved = readAll(working);
    EXPECT_NE(saved.find(qk::gbk::fromUtf8("href=\"http://ml-下一页\"")), std::string::npos);
    EXPECT_NE(saved.find("http://ml-" + targetId + qk::gbk::fromUtf8("/gjz关键")),
              std::string::npos);

    // A width above 250 shows the editor was laid out; the screenshot is saved only when
    // QKBOOK_SCREENSHOT_DIR is set.
    const QImage shot = e->grab().toImage();
    EXPECT_GT(shot.width(), 250);
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR"))
        shot.save(QString::fromUtf8(dir) + QStringLiteral("/page-link-editor.png"));
    e->close();
}

TEST(PageCommands, EditorNeedsAPageOnScreen) {
    qktest::TempEnv env;
    TestBook book;
    const int text = book.addPlainText("文本", qk::gbk::fromUtf8("纯文本"));
    PageRig rig(book);
    ASSERT_TRUE(rig.a.show(text));
    // A plain text entry has no page on screen, so the editor refuses to open and design mode
    // stays off.
    EXPECT_FALSE(rig.commands->openPageLinkEditor());
    EXPECT_FALSE(rig.a.area.pageView()->designMode());
}

TEST(PageCommands, CatalogLinkPagesAreShownAndFollowed) {
    qktest::TempEnv env;
    TestBook book;
    const fs::path src = book.root() / "pages";
    // After the two moves the tree order is 卷一 (0), 甲节 (1), 乙节 (2), which is why index 2 below is
    // 乙节.
    const int parent = book.addEmpty("卷一", 0);
    const int a = book.addFile("甲节", pagetest::writePage(src, "a", "<p>甲节正文</p>"), 10);
    const int b = book.addFile("乙节", pagetest::writePage(src, "b", "<p>乙节正文</p>"), 10);
    auto& tree = book.book().tree;
    qk::catalog::CatalogNode* p = tree.nodeAt(parent);
    ASSERT_TRUE(tree.move(tree.nodeAt(a), p, qk::catalog::Attach::AddChild));
    ASSERT_TRUE(tree.move(tree.nodeAt(b), p, qk::catalog::Attach::AddChild));
    PageRig rig(book);
    QWebEngineView* web = rig.a.web();

    // "生成目录链接到父目录" from 乙节: the parent gets the page and is shown.
    ASSERT_TRUE(rig.a.show(2));
    // The finished-display count is taken before N187, so the wait below catches the parent's
    // display.
    const int before = rig.a.area.displaysFinished();
    rig.commands->action("N187")->trigger();
    ASSERT_TRUE(contenttest::waitForDisplays(rig.a.area, before + 1, 60000));
    EXPECT_TRUE(rig.messages.empty()) << rig.messages.front().toStdString();
    // One catalog save, the parent shown at index 0, and the parent's record now links one file
    // with the same content kind as the sections.
    EXPECT_EQ(rig.catalogSaves, 1);
    EXPECT_EQ(rig.a.area.currentIndex(), 0);
    EXPECT_EQ(p->record().contentKind(), 10);
    EXPECT_EQ(p->record().filesLinked(), 1);
    ASSERT_TRUE(pagetest::waitForPageText(web, U("乙节")));
    EXPECT_TRUE(pagetest::waitForPageText(web, U("甲节")));

    // Its links lead to the sections.
    const QString id = runJs(web, QStringLiteral("document.links[1].id='second'")).toString();
    EXPECT_EQ(id, QStringLiteral("second"));
    const int beforeClick = rig.a.area.displaysFinished();
    ASSERT_TRUE(pagetest::clickElement(web, QStringLiteral("second")));
    ASSERT_TRUE(contenttest::waitForDisplays(rig.a.area, beforeClick + 1, 60000));
    EXPECT_EQ(rig.a.area.currentIndex(), 2);
    EXPECT_TRUE(pagetest::waitForPageText(web, U("乙节正文")));

    // "生成同级目录链接": a new entry in front of the sections, named by the count.
    rig.commands->action("N166")->trigger();
    ASSERT_TRUE(uitest::waitUntil([&] { return tree.size() == 4; }, 10000));
    qk::catalog::CatalogNode* added = p->firstChild();
    EXPECT_EQ(added->name(), qk::gbk::fromUtf8("目录4"));
    EXPECT_EQ(added->record().filesLinked(), 1);
    EXPECT_EQ(added->record().contentKind(), 10);
    EXPECT_EQ(rig.shown.back(), 3) << "乙节 is shown again at its new index";
}

TEST(PageCommands, PageBecomesAPictureTileByTile) {
    qktest::TempEnv env;
    TestBook book;
    const fs::path src = book.root() / "pages";
    // Three bands down and a stripe at the far right: the picture needs rows and columns.
    const int page = book.addFile(
        "长网页",
        pagetest::writePage(
            src, "long",
            "<div style=\"width:1500px\"><div style=\"height:700px;background:#c81e1e\"></div>"
            "<div style=\"height:700px;background:#1ec81e\"></div>"
            "<div style=\"height:700px;background:#1e1ec8;position:relative\">"
            "<div style=\"position:absolute;right:0;bottom:0;width:100px;height:100px;"
            "background:#f0f01e\"></div></div></div>",
            "<style>html,body{margin:0;padding:0}</style>"),
        10);
    const int linked = book.addFile("外部链接", pagetest::writePage(src, "l", "<p>x</p>"), 10);
    // The entry is marked with link kind 1, so N195 refuses it with the message below.
    book.record(linked).setLinkKind(1);
    PageRig rig(book);
    rig.a.area.resize(700, 500);
    QWebEngineView* web = rig.a.web();

    ASSERT_TRUE(rig.a.show(linked));
    EXPECT_FALSE(rig.commands->N195Click());
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0], U("外部链接文件不能进行转换!"));

    ASSERT_TRUE(rig.a.show(page));
    // The page must be fully laid out at its 2100 height before the conversion starts.
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            return runJs(web, QStringLiteral("document.readyState==='complete'&&"
                                             "document.scrollingElement.scrollHeight"))
                       .toInt() == 2100;
        },
        30000));
    // The picture is written to the program's temp folder as "convertjpg" plus the entry index
    // plus ".jpg".
    const fs::path picture = rig.a.area.dispatcher().settings().programTempFolder /
                             ("convertjpg" + std::to_string(page) + ".jpg");
    const int before = rig.a.area.displaysFinished();
    ASSERT_TRUE(rig.commands->N195Click());
    ASSERT_TRUE(contenttest::waitForDisplays(rig.a.area, before + 1, 60000));

    QImage img(QString::fromStdString(picture.string()));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 1500);
    EXPECT_EQ(img.height(), 2100);
    // A tolerance of 40 per channel allows for JPEG loss.
    auto near = [&](int x, int y, QColor want) {
        const QColor c = img.pixelColor(x, y);
        return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
               std::abs(c.blue() - want.blue()) < 40;
    };
    // The bands change colour at y=700 and y=1400, and the yellow square covers x 1400–1500 and y
    // 2000–2100, so probes such as 690/712, 1388/1412 and 1988/2012 sit 10–12 pixels on either
    // side of an edge.
    const struct {
        int x, y;
        QColor colour;
    } probes[] = {{20, 20, QColor(200, 30, 30)},
                  {1400, 350, QColor(200, 30, 30)},
                  {700, 1050, QColor(30, 200, 30)},
                  {20, 1750, QColor(30, 30, 200)},
                  {1300, 2050, QColor(30, 30, 200)},
                  {1460, 2060, QColor(240, 240, 30)},
                  // Band edges and the corner square's edges: a tile put off by a few pixels
                  // moves them.
                  {300, 690, QColor(200, 30, 30)},
                  {300, 712, QColor(30, 200, 30)},
                  {1100, 1390, QColor(30, 200, 30)},
                  {1100, 1412, QColor(30, 30, 200)},
                  {1460, 1988, QColor(30, 30, 200)},
                  {1388, 2060, QColor(30, 30, 200)},
                  {1412, 2012, QColor(240, 240, 30)}};
    for (const auto& pr : probes)
        EXPECT_TRUE(near(pr.x, pr.y, pr.colour))
            << pr.x << "," << pr.y << " is " << img.pixelColor(pr.x, pr.y).name().toStdString();

    // The picture is the entry's content now, shown in the picture view.
    EXPECT_EQ(book.record(page).contentKind(), 11);
    // After the conversion the picture view, "Panelpic", is the active page widget.
    EXPECT_EQ(rig.a.area.activePageWidget()->objectName(), QStringLiteral("Panelpic"));
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR"))
        img.save(QString::fromUtf8(dir) + QStringLiteral("/page-picture.png"));
}

TEST(PageCommands, GifNamesOfAPageBecomeJpg) {
    qktest::TempEnv env;
    TestBook book;
    // The entry is made empty first so its id can name the page and its "<id>.files" folder.
    const int entry = book.addEmpty("图片页", 10);
    // Stored pages are named after their entry, their pictures in "<id>.files".
    const std::string id = book.record(entry).entryId();
    const fs::path src = book.root() / "pages";
    const fs::path page = pagetest::writePage(
        src, id, "<p>图片页</p><img id=\"i\" src=\"" + id + ".files/aqk1.gif\">");
    const fs::path files = src / (id + ".files");
    fs::create_directories(files);
    // The .gif file holds PNG data; the engine goes by content, so it still loads at 40x30.
    contenttest::writePng(files / "aqk1.gif", 40, 30); // the engine goes by content
    qk::fileutil::writeFileAtomic(files / "qkimagelist.txt", "aqk1.gif\r\n");
    PageRig rig(book);
    QWebEngineView* web = rig.a.web();
    ASSERT_TRUE(rig.a.show(entry));
    const int stored = rig.a.area.displaysFinished();
    // Storing the page with its folder makes it the entry's content and triggers a new display,
    // counted from stored.
    ASSERT_TRUE(rig.a.area.storeFileAsContent(page, 10, files));
    ASSERT_TRUE(contenttest::waitForDisplays(rig.a.area, stored + 1, 60000));
    ASSERT_TRUE(pagetest::waitForPageText(web, U("图片页")));

    const int before = rig.a.area.displaysFinished();
    // N36 renames the picture to .jpg in the displayed page's folder and changes the page and
    // qkimagelist.txt to match; the first message is printed if it fails.
    ASSERT_TRUE(rig.commands->N36Click())
        << (rig.messages.empty() ? "" : rig.messages[0].toStdString());
    ASSERT_TRUE(contenttest::waitForDisplays(rig.a.area, before + 1, 60000));
    const fs::path shown = rig.a.area.dispatcher().displayedFile();
    fs::path folder = shown;
    folder.replace_extension(".files");
    EXPECT_TRUE(fs::exists(folder / "aqk1.jpg"));
    EXPECT_FALSE(fs::exists(folder / "aqk1.gif"));
    EXPECT_NE(readAll(shown).find("aqk1.jpg"), std::string::npos);
    EXPECT_EQ(readAll(folder / "qkimagelist.txt").find("aqk1.gif"), std::string::npos);
    // The image counts as loaded only when its source ends in aqk1.jpg and its natural width is
    // the PNG's 40.
    ASSERT_TRUE(uitest::waitUntil(
        [&] {
            return runJs(web, QStringLiteral("(function(){var i=document.getElementById('i');"
                                             "return i&&i.complete&&/aqk1\\.jpg$/.test(i.src)?"
                                             "i.naturalWidth:0;})()"))
                       .toInt() == 40;
        },
        20000));
    // The stored entry holds the renamed picture: a fresh copy from the data file has it too.
    fs::remove_all(folder);
    // With the displayed copy and its folder deleted, showing the entry again takes them from the
    // data file, so the .jpg there proves the stored entry was changed.
    fs::remove(shown);
    const int again = rig.a.area.displaysFinished();
    rig.a.area.showEntry(entry);
    ASSERT_TRUE(contenttest::waitForDisplays(rig.a.area, again + 1, 60000));
    EXPECT_TRUE(fs::exists(folder / "aqk1.jpg"));
}

TEST(PageCommands, MainWindowHasThePageMenu) {
    qktest::TempEnv env;
    qk::ui::MainWindow window(nullptr);
    // The page menu is found by its object name; separators are skipped and the action names must
    // come in exactly this order.
    auto* menu = window.menuBar()->findChild<QMenu*>(QStringLiteral("PageMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) names << a->objectName();
    EXPECT_EQ(names, (QStringList{"B1", "QJ", "ColorButton5", "N166", "N187", "N186", "N195", "N36",
                                  "TextSizeMenu", "N_faster", "N_slower"}));
    EXPECT_EQ(window.pageCommands()->action("N195")->text(), U("当前网页转换成图片"));
}

} // namespace
