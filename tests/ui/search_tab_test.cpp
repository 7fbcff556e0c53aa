// The search tab in the program's window on a real book: names, pinyin initials, full text
// with the query marked in a page and selected in rich text, and a full-text walk cancelled.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWebEngineView>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "catalog/catalog_file.h"
#include "catalog/content_kinds.h"
#include "program_start_fixture.h"
#include "search/search_index.h"
#include "search/search_text_file.h"
#include "shell/file_util.h"
#include "shell/gbk.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "temp_env.h"
#include "ui/app/notices.h"
#include "ui/app/qkbook_app.h"
#include "ui/content/content_area.h"
#include "ui/content/text_view.h"
#include "ui/content/web_page_view.h"
#include "ui/main/catalog_pane.h"
#include "ui/main/main_window.h"
#include "ui/search/search_area.h"
#include "ui/search/search_indexer.h"
#include "ui/search/search_panel.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

namespace kind = qk::catalog::kind;

// Catalog names and stored texts are GBK, so the UTF-8 literals in the tests are converted first.
std::string G(const char* utf8) {
    return qk::gbk::fromUtf8(utf8);
}

// Wraps GBK bytes in a minimal RTF body with code page 936; each byte at or above 0x80 becomes a
// \'hh escape, for example 0xb3 becomes \'b3, and every other byte is copied as is, so the input
// must hold no braces or backslashes.
std::string rtfOf(const std::string& gbk) {
    static const char* hex = "0123456789abcdef";
    std::string out = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\f0 ";
    for (unsigned char c : gbk) {
        if (c >= 0x80) {
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "}";
}

class SearchTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = env.root() / "books" / "searchbook";
        fs::create_directories(folder);
        qk::catalog::CatalogBook book;
        // AddChild under a null parent makes a top-level node; nodes are added in preorder, so
        // 目录搜索, 第二章, 小节 and 桥 take tree indices 0 to 3, which the tests rely on.
        auto add = [&](const char* name, qk::catalog::CatalogNode* parent = nullptr) {
            return book.tree.insert(parent, qk::catalog::Attach::AddChild, G(name),
                                    qk::catalog::EntryRecord::makeNew({}));
        };
        // Writes the bytes to a file under the temporary root, then stores that file as the node's
        // first content of kind k in its data file; the file name can be reused because each file
        // is stored before the next write.
        auto store = [&](qk::catalog::CatalogNode* node, int k, const std::string& bytes,
                         const char* name) {
            const fs::path file = env.root() / name;
            qk::fileutil::writeFileAtomic(file, bytes);
            qk::store::SaveContext ctx{*qk::store::dataFilePath(folder, node->record()), book.keys,
                                       45000.5};
            qk::store::saveFirstContent(node->record(), file, {}, static_cast<std::uint8_t>(k),
                                        ctx);
        };
        store(add("目录搜索"), kind::RichText, rtfOf(G("第一段 说明长江的文字")), "a.rtf");
        auto* chapter = add("第二章");
        auto* section = add("小节", chapter);
        // The page holds 长江 twice, in two paragraphs, which the page-marking test counts as 2.
        store(add("桥", section), kind::Html,
              G("<html><body><p>长江大桥</p><p style='margin-top:1500px'>又见长江</p></body>"
                "</html>"),
              "p.htm");
        add("无关", chapter);
        // Enough text that a full-text walk takes a while.
        auto* many = add("资料");
        // 150 entries of 4000 copies of a seven-character phrase each: 28000 characters or 56000
        // GBK bytes apiece, about 8.4 MB in all.
        for (int i = 0; i < 150; ++i) {
            std::string text;
            for (int j = 0; j < 4000; ++j)
                text += G("黄河之水天上来");
            store(add(("资料" + std::to_string(i)).c_str(), many), kind::RichText, rtfOf(text),
                  "m.rtf");
        }
        // The search texts are built before saving, so full-text search has text for each entry;
        // the index test removes one of these files.
        qk::search::buildSearchTexts(book, folder, {});
        book.markChanged();
        ASSERT_TRUE(uitest::saveBookFolder(book, folder));

        // The program starts on the saved folder; app and finished are filled here and ended in
        // TearDown.
        ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
        main = app->mainWindow();
        main->resize(1100, 760);
        main->show();
        area = main->searchArea();
        panel = area->panel();
        // Every notice text is recorded in shown, so tests can check which messages were given.
        QObject::connect(&main->notices(), &qk::ui::Notices::aboutToShow,
                         [this](const QString&, const QString& text) { shown.push_back(text); });
        // Message boxes are answered No automatically while the fixture lives.
        boxes = std::make_unique<uitest::BoxAnswerer>(QMessageBox::No);
        main->catalogPane()->pageControl()->setCurrentIndex(1);
        panel->networkFallbackBox()->setChecked(false);
    }

    void TearDown() override {
        // If SetUp stopped before the program started, there is nothing to end.
        if (!app) return;
        // The program ends first; the spy, which watches app, is dropped before app itself.
        uitest::endProgram(*app, *finished);
        boxes.reset();
        finished.reset();
        app.reset();
    }

    void setMode(int mode) {
        QComboBox* box = panel->modeBox();
        // The mode is matched by item data, 0 for names and 1 for full text in these tests; an
        // unknown value makes findData return -1, which clears the selection.
        box->setCurrentIndex(box->findData(mode));
    }

    // Types the query, clicks "搜索" and waits for the result.
    void search(const char* query, int mode = 0) {
        setMode(mode);
        panel->query()->setText(QString::fromUtf8(query));
        // The spy exists before the click, so a search that ends at once is still counted.
        QSignalSpy done(area, &qk::ui::SearchArea::searchFinished);
        panel->searchButton()->click();
        ASSERT_TRUE(uitest::waitUntil([&] { return done.count() > 0; }));
    }

    // The result tree as "name" lines, two blanks per level.
    std::string tree() const {
        std::string out;
        // Preorder walk with two spaces per depth and a newline after each name; an empty tree
        // gives an empty string.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            out += std::string(2 * depth, ' ') + item->text(0).toStdString() + "\n";
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < panel->resultTree()->topLevelItemCount(); ++i)
            walk(panel->resultTree()->topLevelItem(i), 0);
        return out;
    }

    QTreeWidgetItem* treeItem(const char* name) const {
        // Exact, recursive match; the first hit is returned, or null when the name is absent.
        auto items = panel->resultTree()->findItems(QString::fromUtf8(name),
                                                    Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.front();
    }

    qktest::TempEnv env;
    fs::path folder;
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<uitest::BoxAnswerer> boxes;
    qk::ui::MainWindow* main = nullptr;
    qk::ui::SearchArea* area = nullptr;
    qk::ui::SearchPanel* panel = nullptr;
    std::vector<QString> shown;
};

TEST_F(SearchTabTest, NamesAndInitialsFillThePrunedTree) {
    search("小节");
    EXPECT_EQ(tree(), "第二章\n  小节\n");
    // 第二章 is tree index 1 and the first node of the result tree.
    EXPECT_EQ(main->session()->current(), 1) << "the first node's entry is shown";

    search("mlss"); // the initials of 目录搜索
    EXPECT_EQ(tree(), "目录搜索\n");
    EXPECT_EQ(main->session()->current(), 0);

    // The same initials split by a space match nothing, and the not-found notice is given.
    search("ml ss");
    EXPECT_EQ(tree(), "");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("没有找到记录"));

    // A blank query gives its notice at once, with no search run, so no wait is needed.
    panel->query()->setText(QStringLiteral("   "));
    panel->searchButton()->click();
    EXPECT_EQ(shown.back(), QStringLiteral("查找的关键词不能为空!"));
}

TEST_F(SearchTabTest, FullTextMarksPagesAndSelectsInRichText) {
    search("长江", 1);
    // Full text hits the rich-text entry and the page, each under its ancestors; the 资料 entries
    // hold no 长江.
    EXPECT_EQ(tree(), "目录搜索\n第二章\n  小节\n    桥\n");

    // The rich-text hit: the query is selected in the text.
    QTextEdit* editor = main->contentArea()->textView()->editor();
    ASSERT_TRUE(uitest::waitUntil(
        [&] { return editor->textCursor().selectedText() == QStringLiteral("长江"); }, 5000));

    // The page hit: every occurrence marked red on dark blue, the count on the query box.
    QSignalSpy marked(area, &qk::ui::SearchArea::pageMarked);
    QTreeWidgetItem* page = treeItem("桥");
    ASSERT_NE(page, nullptr);
    panel->resultTree()->setCurrentItem(page);
    // setCurrentItem alone does not emit itemClicked, so the click signal is sent by hand to open
    // the page.
    emit panel->resultTree()->itemClicked(page, 0);
    ASSERT_TRUE(uitest::waitUntil([&] { return marked.count() > 0; }, 30000));
    // The first argument of pageMarked is the number of marks, here the two 长江 of the page.
    EXPECT_EQ(marked.front().front().toInt(), 2);
    EXPECT_EQ(panel->query()->toolTip(), QStringLiteral("关键字：2个"));
    if (const char* dir = std::getenv("QKBOOK_SCREENSHOT_DIR")) {
        EXPECT_TRUE(main->grab().save(QString::fromLocal8Bit(dir) + "/search-full-text.png"));
    }
    QWebEngineView* web = main->contentArea()->pageView()->webView();
    QVariant colours;
    bool done = false;
    // Each marked span is read as its text, colour and background, joined by |, so order and count
    // are checked together.
    web->page()->runJavaScript(
        "Array.from(document.querySelectorAll('span.qkfindtxt')).map(function(s) {"
        " return s.textContent + ' ' + s.style.color + ' ' + s.style.backgroundColor; })"
        ".join('|')",
        [&](const QVariant& v) {
            colours = v;
            done = true;
        });
    ASSERT_TRUE(uitest::waitUntil([&] { return done; }));
    EXPECT_EQ(colours.toString(), QStringLiteral("长江 rgb(255, 0, 0) rgb(10, 36, 106)|"
                                                 "长江 rgb(255, 0, 0) rgb(10, 36, 106)"));
}

TEST_F(SearchTabTest, CancelEndsTheWalkAndKeepsTheWindowWorking) {
    setMode(1);
    panel->query()->setText(QStringLiteral("黄河"));
    QSignalSpy done(area, &qk::ui::SearchArea::searchFinished);
    panel->searchButton()->click();
    // Right after the click the walk is still running, its progress is shown and the content area
    // is disabled.
    EXPECT_TRUE(area->running());
    EXPECT_TRUE(panel->progressPanel()->isVisible());
    EXPECT_FALSE(main->contentArea()->isEnabled());
    // The window goes on painting and answering while the walk runs.
    QApplication::processEvents();
    panel->cancelButton()->click();
    ASSERT_TRUE(uitest::waitUntil([&] { return done.count() > 0; }));
    EXPECT_FALSE(panel->progressPanel()->isVisible());
    EXPECT_TRUE(main->contentArea()->isEnabled());
    // If the cancel came before any 资料 entry was reached, the parent may be absent, counted as 0
    // children.
    QTreeWidgetItem* top = treeItem("资料");
    const int kept = top ? top->childCount() : 0;
    EXPECT_LT(kept, 150) << "the walk ended early";
    EXPECT_TRUE(shown.empty()) << "no 'nothing found' after a cancel";

    // Searched to the end, every entry is a hit, its text now cached.
    search("黄河", 1);
    top = treeItem("资料");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->childCount(), 150);
    EXPECT_GE(area->textCache().size(), 150u);
}

} // namespace

namespace {

TEST_F(SearchTabTest, IndexCommandLoadsEachPageThatLacksItsSearchText) {
    qk::catalog::CatalogBook& book = *main->book();
    // Tree index 3 is 桥, the HTML page built in SetUp.
    qk::catalog::CatalogNode* page = book.tree.nodeAt(3);
    ASSERT_EQ(qk::gbk::toUtf8(page->name()), "桥");
    const fs::path searchFile =
        qk::search::searchTextPath(*qk::store::dataFilePath(folder, page->record()));
    // Removing the page's search text leaves that one page without it.
    ASSERT_TRUE(fs::remove(searchFile));

    qk::ui::SearchIndexer* indexer = area->indexer();
    QSignalSpy done(indexer, &qk::ui::SearchIndexer::finished);
    // The command works asynchronously; finished carries the number of pages done, 1 here.
    indexer->N149Click();
    ASSERT_TRUE(uitest::waitUntil([&] { return done.count() > 0; }, 30000));
    EXPECT_EQ(done.front().front().toInt(), 1);
    std::string text;
    ASSERT_TRUE(qk::search::readSearchTextFile(searchFile, book.keys, text));
    EXPECT_NE(text.find(G("长江大桥")), std::string::npos);
    EXPECT_EQ(page->record().searchOnServer(), 0);
    // The record's search time equals the new file's time, so the entry now counts as indexed.
    EXPECT_EQ(page->record().searchTime(), *qk::search::searchTextTime(searchFile));
    EXPECT_TRUE(main->contentArea()->isEnabled());

    // Nothing left to do: said at once.
    indexer->N149Click();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("已经生成了全部网页文档搜索索引"));
}

} // namespace
