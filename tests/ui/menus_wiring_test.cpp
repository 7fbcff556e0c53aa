// The main window's own menus and tool bars: the text tools and the link entry points follow
// the view in front, bold through the "格式" menu reaches the text, the batch import runs
// against the open book and saves its catalog, the text view's and the catalog's context menus,
// and the breadcrumb and title line follow the book's settings.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <cstdlib>
#include <gtest/gtest.h>

#include "catalog/book_folder.h"
#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "catalog/editing/tree_walk.h"
#include "content_book_fixture.h"
#include "shell/display_settings.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/record_codec.h"
#include "shell/settings_files.h"
#include "temp_env.h"
#include "ui/app/qkbook_app.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/content/text_view.h"
#include "ui/import/import_panel.h"
#include "ui/import/import_progress_panel.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/content_area.h"
#include "ui/main/main_window.h"
#include "ui/text/copy_guard.h"
#include "ui/text/text_format_settings.h"
#include "ui/text/text_format_tools.h"
#include "ui/text/text_tool_state.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;
namespace cat = qk::catalog;
using contenttest::ScriptedAsker;
using contenttest::TestBook;
using qk::ui::ContentArea;
using qk::ui::MainWindow;

namespace {

// An RTF document with one font entry in code page 936 and the body "plain words here". The bold
// test searches for "words" and checks that position 2, inside "plain", stays unbold.
const char* kRtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 "
                   "\\'cb\\'ce\\'cc\\'e5;}}\\f0\\fs24 plain words here\\par}";

// markChanged is set so savemldata writes the catalog. The backup folder is the working folder's
// path with "bak" appended to the string, which makes a sibling folder, not a subfolder.
void saveCatalog(TestBook& book) {
    cat::CatalogLocation where;
    where.workingFolder = book.working();
    where.backupFolder = book.working().string() + "bak";
    book.book().markChanged();
    ASSERT_TRUE(cat::savemldata(book.book(), where, 0));
}

// Joins entry names in forEachNode order, converted from GBK, each followed by ";". A parent comes
// before its children, so one top entry with two children reads "一;a;b;".
std::string names(const cat::CatalogTree& tree) {
    std::string out;
    cat::forEachNode(tree, [&](cat::CatalogNode* n) { out += qk::gbk::toUtf8(n->name()) + ";"; });
    return out;
}

// A linear search by object name that returns null when absent. Callers check for null before
// using the result wherever the action might be missing.
QAction* actionIn(const QList<QAction*>& actions, const char* name) {
    for (QAction* a : actions)
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

// The program started on a book folder (--book), its first entry shown.
struct RunningBook {
    // started is true only when start() reports Running; otherwise main stays null and the
    // destructor does nothing. The spy on finished is set up before start() so an early finish is
    // not missed. The scripted asker answers the content area's prompts.
    explicit RunningBook(const fs::path& folder) {
        qk::ui::QkbookApp::Options options;
        options.programFile = fs::path(uitest::programPath().toStdString());
        options.bookFolder = QString::fromStdString(folder.string());
        app = std::make_unique<qk::ui::QkbookApp>(options);
        finished = std::make_unique<QSignalSpy>(app.get(), &qk::ui::QkbookApp::finished);
        started = app->start() == qk::ui::QkbookApp::Start::Running;
        main = started ? app->mainWindow() : nullptr;
        if (!main) return;
        main->contentArea()->setAsker(&asker);
        // The text commands work on a text view the user can see.
        main->show();
    }
    // Answering No makes the close prompt discard a test's edits. The wait for finished lets the
    // app wind down before the next test builds another one.
    ~RunningBook() {
        if (!main) return;
        asker.answer = qk::ui::Answer::No; // edits made by a test are not kept
        main->close();
        uitest::waitUntil([&] { return finished->count() > 0; });
    }
    // Menus are found by object name under the menu bar, not by their position.
    QMenu* menu(const char* name) const {
        return main->menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
    }
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    ScriptedAsker asker;
    MainWindow* main = nullptr;
    bool started = false;
};

TEST(MenusWiring, TextToolsFollowTheViewAndBoldReachesTheText) {
    qktest::TempEnv env;
    TestBook book;
    const int rich = book.addRichText("富文本", kRtf);
    const fs::path png = contenttest::writePng(book.root() / "p.png", 64, 48);
    const int picture = book.addFile("图片", png, 27);
    saveCatalog(book);

    RunningBook run(book.working());
    ASSERT_TRUE(run.started);
    MainWindow* main = run.main;
    ContentArea* area = main->contentArea();
    // The book opens on its first entry, which here is the rich text, so the text view must come
    // to the front.
    ASSERT_TRUE(uitest::waitUntil([&] { return area->activeView() == area->textView(); }));
    ASSERT_EQ(area->currentIndex(), rich);

    QMenu* format = run.menu("TextMenu");
    ASSERT_NE(format, nullptr);
    // The bar keeps the usual order whatever order the areas made their menus in.
    const QList<QAction*> bar = main->menuBar()->actions();
    ASSERT_GE(bar.size(), 2);
    EXPECT_EQ(bar[0]->menu()->objectName(), QStringLiteral("FileMenu"));
    EXPECT_EQ(bar[1]->menu()->objectName(), QStringLiteral("CatalogMenu"));
    // With a text view in front, every one of these text commands must be enabled.
    for (const char* name : {"SpeedButton9", "SpeedButton10", "SpeedButton11", "SpeedButton12",
                             "SpeedButton13", "SpeedButton14", "SpeedButton48", "SpeedButton50",
                             "SpeedButton94", "SpeedButton15", "datazl"}) {
        SCOPED_TRACE(name);
        QAction* a = actionIn(format->actions(), name);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled());
    }
    // The tool bar `Panel20` carries the buttons under their own names.
    ASSERT_NE(main->textToolBar(), nullptr);
    EXPECT_NE(main->textToolBar()->findChild<QWidget*>(QStringLiteral("SpeedButton9")), nullptr);
    EXPECT_NE(main->textToolBar()->findChild<QWidget*>(QStringLiteral("SpeedButton15")), nullptr);

    // "粗体" from the menu makes the selected words bold and marks the entry modified.
    QTextEdit* edit = area->textView()->editor();
    QTextCursor words = edit->document()->find(QStringLiteral("words"));
    ASSERT_FALSE(words.isNull());
    edit->setTextCursor(words);
    // QTextCursor::charFormat reports the character before the cursor. Position selectionStart()+1
    // therefore reads the first letter of "words", and position 2 reads a letter of "plain"
    // outside the selection.
    actionIn(format->actions(), "SpeedButton9")->trigger();
    QTextCursor at(edit->document());
    at.setPosition(words.selectionStart() + 1);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    at.setPosition(2);
    EXPECT_NE(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(area->isModified());

    // A picture in front: the text commands wait; the import stays offered.
    run.asker.answer = qk::ui::Answer::No;
    ASSERT_EQ(area->treeChange(picture), ContentArea::SwitchResult::Shown);
    ASSERT_TRUE(uitest::waitUntil([&] { return area->activeView() != area->textView(); }));
    // With a picture in front, these text commands, SBfontb included, are disabled, while N59 in
    // the File menu stays enabled.
    for (const char* name : {"SpeedButton9", "SpeedButton48", "SpeedButton15", "SBfontb"})
        EXPECT_FALSE(actionIn(format->actions(), name)->isEnabled()) << name;
    QAction* import = actionIn(run.menu("FileMenu")->actions(), "N59");
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isEnabled());
}

TEST(MenusWiring, CurrentTextEntryBecomesAPage) {
    qktest::TempEnv env;
    TestBook book;
    const int text = book.addPlainText("文本", qk::gbk::fromUtf8("第一行\r\n第二行 a<b"));
    saveCatalog(book);

    RunningBook run(book.working());
    ASSERT_TRUE(run.started);
    MainWindow* main = run.main;
    ContentArea* area = main->contentArea();
    ASSERT_TRUE(uitest::waitUntil([&] { return area->activeView() == area->textView(); }));

    // "转换" > "当前文本文档->网页格式".
    QMenu* convert = run.menu("TextMenu")->findChild<QMenu*>(QStringLiteral("ConvertMenu"));
    ASSERT_NE(convert, nullptr);
    QAction* n131 = actionIn(convert->actions(), "N131");
    ASSERT_NE(n131, nullptr);
    ASSERT_TRUE(n131->isEnabled());
    n131->trigger();
    // Kind 10 is what the converted entry must report. The page then shown holds the text with "<"
    // escaped as "&lt;".
    EXPECT_EQ(main->book()->tree.nodeAt(static_cast<std::size_t>(text))->record().contentKind(),
              10);
    EXPECT_TRUE(main->book()->catalogChanged);
    ASSERT_TRUE(uitest::waitUntil([&] { return area->activeView() != area->textView(); }));
    const std::string page = qktest::readBytes(area->dispatcher().displayedFile());
    EXPECT_NE(page.find(qk::gbk::fromUtf8("第二行")), std::string::npos);
    EXPECT_NE(page.find("a&lt;b"), std::string::npos);
    // Stored: the saved catalog says so too.
    ASSERT_TRUE(main->saveCatalog());
    const qk::catalog::OpenedBook again = qk::catalog::BookFolder(book.working()).open();
    ASSERT_TRUE(again.ok()) << again.message;
    EXPECT_EQ(again.book->tree.nodeAt(0)->record().contentKind(), 10);
}

TEST(MenusWiring, TextToolAvailabilityByViewAndMode) {
    using qk::ui::TextToolContext;
    // The braces fill TextToolContext in declaration order. The case names pair its last value 0
    // with rich text, 30 with plain text and 10 with a page. For example, editable plain text
    // keeps edit and font but loses zoom.
    const struct {
        const char* name;
        TextToolContext context;
        bool edit, font, zoom;
    } cases[] = {
        {"editable rich text", {true, true, false, false, false, 0}, true, true, true},
        {"editable plain text", {true, true, false, false, false, 30}, true, true, false},
        {"read-only text", {true, true, true, false, false, 0}, false, false, true},
        {"reader mode", {true, true, true, true, false, 0}, false, true, true},
        {"browse-only", {true, true, false, false, true, 30}, false, true, false},
        {"page in front", {true, false, false, false, false, 10}, false, false, false},
        {"no book", {false, true, false, false, false, 0}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qk::ui::TextToolAvailability a = qk::ui::textToolAvailability(c.context);
        EXPECT_EQ(a.edit, c.edit);
        EXPECT_EQ(a.font, c.font);
        EXPECT_EQ(a.zoom, c.zoom);
    }
}

TEST(MenusWiring, CopyKeysDoNothingOnProtectedReadOnlyText) {
    const struct {
        const char* name;
        bool readOnly, protectedText, copied;
    } cases[] = {
        {"protected, read-only", true, true, false},
        {"protected, editable", false, true, true},
        {"free, read-only", true, false, true},
    };
    // Both Ctrl+C and Ctrl+Insert are pressed. The clipboard is preset to "before" so a blocked
    // copy shows as unchanged. Only protected text that is also read-only blocks copying.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextEdit edit;
        edit.setPlainText(QStringLiteral("secret text"));
        edit.setReadOnly(c.readOnly);
        qk::ui::CopyGuard guard(&edit, [&] { return c.protectedText; });
        edit.show();
        edit.selectAll();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text() == QStringLiteral("secret text"), c.copied);
    }
}

TEST(MenusWiring, NewTextFormatFromTheBookRecord) {
    // Default settings give an empty font name and size 0, which means the editor's own values are
    // kept.
    const qk::ui::TextFormatDefaults none = qk::ui::newTextFormatOf(qk::DisplaySettings{});
    EXPECT_TRUE(none.fontName.isEmpty());
    EXPECT_EQ(none.pointSize, 0);

    qk::DisplaySettings d;
    qk::RecordWriter w(d.bytes);
    w.str(296, 50, qk::gbk::fromUtf8("宋体"));
    w.i32(348, 12);
    w.u32(352, qk::winRgb(200, 10, 20));
    // The flag byte 1|4 = 5 comes back as bold and underline with italic clear.
    w.u8(356, 1 | 4);
    const qk::ui::TextFormatDefaults f = qk::ui::newTextFormatOf(d);
    EXPECT_EQ(f.fontName, QStringLiteral("宋体"));
    EXPECT_EQ(f.pointSize, 12);
    EXPECT_EQ(f.color, QColor(200, 10, 20));
    EXPECT_TRUE(f.bold);
    EXPECT_FALSE(f.italic);
    EXPECT_TRUE(f.underline);
    // A size no font has keeps the editor's.
    w.i32(348, 5000);
    EXPECT_EQ(qk::ui::newTextFormatOf(d).pointSize, 0);
}

TEST(MenusWiring, ImportThroughTheMainWindowAddsEntriesAndSavesTheCatalog) {
    qktest::TempEnv env;
    TestBook book;
    book.addRichText("一", kRtf);
    saveCatalog(book);
    const fs::path in = env.root() / "in";
    // The files are written b then a and passed to importFiles in that order. The tree still ends
    // up "一;a;b;".
    for (const char* n : {"b.txt", "a.txt"})
        qktest::writeBytes(in / n, std::string("text of ") + n);
    for (const char* n : {"x.txt", "y.htm"})
        qktest::writeBytes(in / "folder" / n, std::string("<p>") + n);

    RunningBook run(book.working());
    ASSERT_TRUE(run.started);
    MainWindow* main = run.main;
    ASSERT_TRUE(uitest::waitUntil([&] { return main->contentArea()->currentIndex() == 0; }));

    // "批量导入文件(&P)" and the catalog's tool button open the panel in front.
    QAction* n59 = actionIn(run.menu("FileMenu")->actions(), "N59");
    ASSERT_NE(n59, nullptr);
    EXPECT_EQ(n59->text(), QStringLiteral("批量导入文件(&P)"));
    QToolBar* catalogBar = main->catalogPane()->commands()->toolBar();
    EXPECT_NE(catalogBar->findChild<QWidget*>(QStringLiteral("SpeedButton44")), nullptr);
    n59->trigger();
    qk::ui::ImportPanel* panel = main->importPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), "Panel33");
    // In front of the work area, whole, and with its own background.
    EXPECT_TRUE(main->rect().contains(panel->geometry())) << panel->geometry().x();
    EXPECT_TRUE(panel->autoFillBackground());
    const QImage shot = main->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The screenshot is saved only when QKBOOK_SCREENSHOT_DIR is set; the grab itself must always
    // succeed.
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/import-panel.png")));
    }

    // Files under the current entry.
    panel->findChild<QRadioButton*>(QStringLiteral("RadioButton10"))->setChecked(true);
    auto out = panel->importFiles({QString::fromStdString((in / "b.txt").string()),
                                   QString::fromStdString((in / "a.txt").string())});
    EXPECT_EQ(out.added, 2u);
    // Once importing is done, the progress panel is hidden and the central widget is enabled
    // again.
    EXPECT_FALSE(main->importProgressPanel()->isVisible());
    EXPECT_TRUE(main->centralWidget()->isEnabled());
    EXPECT_EQ(names(main->book()->tree), "一;a;b;");
    // The catalog was saved at once: a fresh load finds the new entries.
    {
        const qk::catalog::OpenedBook again = qk::catalog::BookFolder(book.working()).open();
        ASSERT_TRUE(again.ok()) << again.message;
        EXPECT_EQ(names(again.book->tree), "一;a;b;");
    }
    // The tree view shows them.
    QTreeView* tree = main->catalogPane()->catalogTree();
    // The two imported files appear as child rows of the first top-level row.
    EXPECT_EQ(tree->model()->rowCount(tree->model()->index(0, 0)), 2);

    // A folder with its type box ticked, saved too; the shown entry is still one of the book's.
    panel->typeBox("CheckBox19")->setChecked(true);
    out = panel->importFolder(QString::fromStdString((in / "folder").string()));
    // Two entries are added, the folder and x.txt; y.htm is left out because its type box is not
    // ticked.
    EXPECT_EQ(out.added, 2u); // the folder and x.txt; y.htm is not a ticked type
    const qk::catalog::OpenedBook again = qk::catalog::BookFolder(book.working()).open();
    ASSERT_TRUE(again.ok()) << again.message;
    // The catalog reloaded from disk must match the one in memory, so the folder import was saved
    // as well.
    EXPECT_EQ(names(again.book->tree), names(main->book()->tree));
    EXPECT_NE(names(again.book->tree).find("folder;x;"), std::string::npos);
    EXPECT_GE(main->contentArea()->currentIndex(), 0);
}

TEST(MenusWiring, TextContextMenuAndCatalogReaderItems) {
    qktest::TempEnv env;
    TestBook book;
    const int rich = book.addRichText("富文本", kRtf);
    cat::CatalogNode* top = book.book().tree.nodeAt(static_cast<std::size_t>(rich));
    // The child gives the first top-level row something to collapse and expand at the end of the
    // test.
    book.book().tree.insert(top, cat::Attach::AddChild, qk::gbk::fromUtf8("子"),
                            cat::EntryRecord::makeNew({}));
    saveCatalog(book);

    RunningBook run(book.working());
    ASSERT_TRUE(run.started);
    MainWindow* main = run.main;
    ContentArea* area = main->contentArea();
    ASSERT_TRUE(uitest::waitUntil([&] { return area->activeView() == area->textView(); }));

    QMenu* popup = main->textContextMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "PopupMenu2");
    for (const char* name : {"N24", "N25", "N26", "N27", "N65"})
        EXPECT_NE(actionIn(popup->actions(), name), nullptr) << name;
    QMenu* insert = popup->findChild<QMenu*>(QStringLiteral("PopupInsertLinkMenu"));
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->actions().size(), 4);

    // The right button opens it at the pointer, copy only with a selection.
    QTextEdit* edit = area->textView()->editor();
    edit->moveCursor(QTextCursor::Start);
    // The signal is emitted directly instead of a real right click. The test then waits for the
    // popup to appear, up to 5 s.
    emit edit->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(uitest::waitUntil([&] { return popup->isVisible(); }, 5000));
    // The cursor sits at the start with nothing selected, so N25 is disabled.
    EXPECT_FALSE(actionIn(popup->actions(), "N25")->isEnabled());
    // The link history's back and forward head it.
    ASSERT_GE(popup->actions().size(), 2);
    EXPECT_EQ(popup->actions()[0]->objectName(), "B1");
    EXPECT_EQ(popup->actions()[1]->objectName(), "QJ");
    EXPECT_TRUE(actionIn(popup->actions(), "N27")->isEnabled());
    // The popup is hidden before other actions are triggered.
    popup->hide();

    // "插入超链接" > "返回顶部" puts the navigation word into the text.
    actionIn(insert->actions(), "N176")->trigger();
    EXPECT_TRUE(edit->toPlainText().contains(QStringLiteral("返回顶部")));

    // "自动换行" is the entry's own setting: record byte 168, the catalog marked changed.
    QAction* wrap = actionIn(popup->actions(), "N65");
    const bool wasOn = wrap->isChecked();
    wrap->trigger();
    EXPECT_EQ(main->book()->tree.nodeAt(0)->record().wordWrap() != 0, !wasOn);
    EXPECT_EQ(edit->lineWrapMode() == QTextEdit::WidgetWidth, !wasOn);
    EXPECT_TRUE(main->book()->catalogChanged);

    // The catalog's menu has "展开全部目录" and "关闭全部目录".
    QTreeView* tree = main->catalogPane()->catalogTree();
    QMenu* editing = main->catalogPane()->commands()->contextMenu();
    QAction* expand = actionIn(editing->actions(), "O1");
    QAction* collapse = actionIn(editing->actions(), "C4");
    ASSERT_NE(expand, nullptr);
    ASSERT_NE(collapse, nullptr);
    // Collapsing then expanding is checked on the first top-level index, which has the child added
    // above.
    collapse->trigger();
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0)));
    expand->trigger();
    EXPECT_TRUE(tree->isExpanded(tree->model()->index(0, 0)));
}

// The content area on its own, with the book settings written into the book folder.
class EntryBarAndTitle : public ::testing::Test {
protected:
    // The area is sized and shown so that isVisibleTo gives meaningful answers for the breadcrumb
    // labels.
    void SetUp() override {
        area.resize(800, 600);
        area.setAsker(&asker);
        area.show();
    }
    qktest::TempEnv env;
    TestBook book;
    ScriptedAsker asker;
    ContentArea area;
};

TEST_F(EntryBarAndTitle, BreadcrumbFollowsItsSetting) {
    const int parentIndex = book.addEmpty("父", 0);
    cat::CatalogNode* parent = book.book().tree.nodeAt(static_cast<std::size_t>(parentIndex));
    cat::CatalogNode* child = book.book().tree.insert(
        parent, cat::Attach::AddChild, qk::gbk::fromUtf8("子"), cat::EntryRecord::makeNew({}));
    const int childIndex = static_cast<int>(book.book().tree.indexOf(child));
    // Each pass writes byte 744 through savesoftinis, then reopens the book so the area rereads
    // it. breadcrumb(5) holds the current entry's name, and breadcrumb(4) holds the parent's name,
    // shown only when ancestors are on.
    for (const bool ancestors : {false, true}) {
        SCOPED_TRACE(ancestors);
        qk::DisplaySettings d;
        d.bytes[744] = ancestors ? 1 : 0;
        ASSERT_TRUE(qk::savesoftinis(d, book.working()));
        area.openBook(book.contentBook());
        EXPECT_EQ(area.entryBar().showAncestors, ancestors);
        area.treeChange(childIndex);
        EXPECT_EQ(area.breadcrumb(5)->text(), QStringLiteral("子"));
        EXPECT_EQ(area.breadcrumb(4)->isVisibleTo(&area), ancestors);
        if (ancestors) {
            EXPECT_EQ(area.breadcrumb(4)->text(), QStringLiteral("父"));
        }
    }
    // "20.不显示当前目录栏" hides the bar's entry names altogether.
    qk::DisplaySettings hidden;
    // A fresh settings record with byte 1099 set hides the current entry's label as well.
    hidden.bytes[1099] = 1;
    ASSERT_TRUE(qk::savesoftinis(hidden, book.working()));
    area.openBook(book.contentBook());
    area.treeChange(childIndex);
    EXPECT_FALSE(area.breadcrumb(5)->isVisibleTo(&area));
}

TEST_F(EntryBarAndTitle, TitleLineFollowsItsSetting) {
    const int text = book.addPlainText(
        "标题", qk::gbk::fromUtf8("第一章 开始\r\n这是正文的第一段，比标题长得多的一行文字。\r\n"));
    // Read-only for this user: the entry's edit level is above the user's.
    book.record(text).setEditLevel(1);
    const struct {
        const char* name;
        const char* settings; // "db/setinifile.ini" text; nullptr: no file
        double size;
        bool centred;
    } cases[] = {
        {"no settings", nullptr, 0, false},
        {"font and size", "[txtbt]\r\nfontname=Sans\r\nfontsize=22\r\ncenter=1\r\n", 22, true},
        {"not centred", "[txtbt]\r\nfontname=Sans\r\nfontsize=18\r\ncenter=0\r\n", 18, false},
        {"too short a limit", "[txtbt]\r\nfontname=Sans\r\nfontsize=18\r\nmaxlen=3\r\n", 0, false},
    };
    const fs::path ini = qk::settingsfiles::setinifile(book.working());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Any settings file from the previous case is removed, ignoring errors, so the no-settings
        // case really has none.
        fs::remove(ini, ec);
        if (c.settings) qktest::writeBytes(ini, c.settings);
        qk::ui::ContentBook cb = book.contentBook();
        cb.rights.editLevel = 0;
        area.openBook(cb);
        ASSERT_EQ(area.treeChange(text), ContentArea::SwitchResult::Shown);
        QTextEdit* edit = area.textView()->editor();
        ASSERT_TRUE(edit->isReadOnly());
        QTextCursor first(edit->document());
        // Position 1 reads the format of the title's first character.
        first.setPosition(1);
        const QTextBlock title = edit->document()->firstBlock();
        if (c.size > 0) {
            EXPECT_DOUBLE_EQ(first.charFormat().fontPointSize(), c.size);
            EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
        } else {
            EXPECT_NE(first.charFormat().fontWeight(), QFont::Bold);
        }
        EXPECT_EQ(title.blockFormat().alignment().testFlag(Qt::AlignHCenter), c.centred);
        // The body is left as it was.
        QTextCursor body(edit->document()->findBlockByNumber(1));
        body.setPosition(body.position() + 1);
        EXPECT_NE(body.charFormat().fontWeight(), QFont::Bold);
        EXPECT_FALSE(area.isModified());
    }
}

} // namespace
