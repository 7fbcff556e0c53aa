// The catalog pane driven through its real actions, clicks and drops.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/editing/catalog_images.h"
#include "catalog/editing/edit_messages.h"
#include "catalog/editing/tree_walk.h"
#include "shell/gbk.h"
#include "store/data_file.h"
#include "temp_env.h"
#include "ui/app/gbk_text.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_model.h"
#include "ui/catalog/catalog_panels.h"
#include "ui/catalog/catalog_tree_view.h"

namespace {

using qk::catalog::CatalogNode;
using qk::ui::CatalogCommands;
using qk::ui::CatalogModel;
using qk::ui::CatalogTreeView;

// Catalog names are stored as GBK bytes, so they are turned into UTF-8 here to be compared with
// the tests' UTF-8 literals.
std::string u8(const CatalogNode* n) {
    return qk::gbk::toUtf8(n->name());
}

// Each test gets a fresh tree view and command set on a shown host widget, with message boxes and
// yes/no questions replaced by recorders. messages and questions collect their texts, answer is
// what every question gets back, and switches logs each (old, new) pair of the session's current
// entry.
class CatalogPaneTest : public ::testing::Test {
protected:
    // The messenger, the confirmer and the session connection are all set up before setBook, so
    // anything reported once the book is attached is already recorded.
    void SetUp() override {
        host = std::make_unique<QWidget>();
        host->resize(400, 600);
        view = new CatalogTreeView(host.get());
        view->resize(400, 600);
        commands = new CatalogCommands(view, host.get());
        commands->setMessenger([this](const QString& t) { messages.push_back(t.toStdString()); });
        commands->setConfirmer([this](const QString& t) {
            questions.push_back(t.toStdString());
            return answer;
        });
        QObject::connect(commands->session(), &qk::ui::BookSession::currentEntryChanged,
                         [this](int old, int now) { switches.emplace_back(old, now); });
        commands->setBook(&book);
        host->show();
    }
    // The book is detached first; resetting host then destroys the view, which was created as its
    // child.
    void TearDown() override {
        commands->setBook(nullptr);
        host.reset();
    }

    // Actions are looked up by object name. A missing one fails the assertion, which returns from
    // this helper only, not from the test. Pending events are run afterwards so the checks that
    // follow see the finished result.
    void trigger(const char* name) {
        QAction* a = commands->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        QApplication::processEvents();
    }

    // Ends the in-place editor opened by a new entry or "重命名目录" with `name`.
    void typeName(const char* name) {
        QLineEdit* editor = nullptr;
        // Only a visible line edit under the viewport is the open editor; if several are found,
        // the last one is used.
        for (auto* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(name));
        // Return commits the text as the entry's name, the same way a user ends the edit.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // The closed editor goes now, so the next lookup cannot find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CatalogNode* find(const char* utf8) const {
        CatalogNode* found = nullptr;
        // The walk keeps the first match. With duplicate names, such as a category reference and
        // its original, the entry met first in walk order is returned.
        qk::catalog::forEachNode(book.tree, [&](CatalogNode* n) {
            if (!found && u8(n) == utf8) found = n;
        });
        return found;
    }

    void select(const char* utf8) {
        CatalogNode* n = find(utf8);
        ASSERT_NE(n, nullptr) << utf8;
        // Actions that work on "the selected entry" take the view's current index, so this is how
        // a test picks their target.
        view->setCurrentIndex(commands->model()->indexOf(n));
    }

    // The tree as "name" lines indented by level, from the core tree.
    static std::string shape(const qk::catalog::CatalogTree& tree) {
        std::string out;
        qk::catalog::forEachNode(tree, [&](CatalogNode* n) {
            // Two spaces per level: a top-level A with one child C gives "A\n  C\n".
            out += std::string(static_cast<std::size_t>(n->level()) * 2, ' ') + u8(n) + "\n";
        });
        return out;
    }
    // The same, walked through the item model: it must always agree with the tree.
    static void walk(const QAbstractItemModel* m, const QModelIndex& parent, int level,
                     std::string& out) {
        // Children are read through rowCount and index on each parent, independently of the core
        // tree. A row the model reports wrongly, such as one left behind after a move, therefore
        // produces a different string from shape.
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            out += std::string(static_cast<std::size_t>(level) * 2, ' ') +
                   i.data().toString().toStdString() + "\n";
            walk(m, i, level + 1, out);
        }
    }
    std::string modelShape() const {
        std::string out;
        walk(commands->model(), {}, 0, out);
        return out;
    }
    void expectAgrees() { EXPECT_EQ(modelShape(), shape(book.tree)); }

    // Adds entries through the actions: "A" top, "B" after it, "C" child of "B".
    void buildThree() {
        // Each new entry becomes the current one, so the second N14 lands after A, and N15 then
        // puts C under B.
        trigger("N14");
        typeName("A");
        trigger("N14");
        typeName("B");
        trigger("N15");
        typeName("C");
    }

    qk::catalog::CatalogBook book;
    std::unique_ptr<QWidget> host;
    // Raw pointers into widgets that host owns; they are valid only between SetUp and TearDown.
    CatalogTreeView* view = nullptr;
    CatalogCommands* commands = nullptr;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::pair<int, int>> switches;
    // The confirmer's reply; tests set it to false to refuse a question.
    bool answer = true;
};

TEST_F(CatalogPaneTest, BuildsABookThroughTheActionsAndTheEditor) {
    trigger("N15"); // as child, but the catalog is empty: a top-level entry
    ASSERT_EQ(book.tree.size(), 1u);
    // Until the editor is ended, the new entry carries the count name of the first entry.
    EXPECT_EQ(u8(book.tree.firstTopLevel()), "目录1");
    EXPECT_TRUE(book.catalogChanged);
    typeName("第一章");
    trigger("N15");
    typeName("第一节");
    trigger("N14"); // after the selected child: its last sibling
    typeName("第二节");
    select("第一章");
    trigger("N16"); // before the selected entry
    typeName("前言");
    EXPECT_EQ(shape(book.tree), "前言\n第一章\n  第一节\n  第二节\n");
    expectAgrees();
    // The entry added last, 前言, comes first in walk order, hence 0.
    EXPECT_EQ(commands->currentEntry(), 0);
    // Renaming through the rename action.
    select("第二节");
    trigger("N18");
    typeName("第二节 改");
    EXPECT_NE(find("第二节 改"), nullptr);
    // The parent's image turned into the branch picture.
    EXPECT_EQ(find("第一章")->imageIndex, qk::catalog::kImageBranch);
    EXPECT_EQ(commands->model()->indexOf(find("第一章")).data(Qt::DecorationRole).isNull(), false);
    // Every addition reported the new current entry.
    ASSERT_FALSE(switches.empty());
    // 3 is the position of 第二节 in walk order: 前言 0, 第一章 1, 第一节 2, 第二节 3.
    EXPECT_EQ(switches.back().second, 3);
}

TEST_F(CatalogPaneTest, UnnamedEntryTakesTheCountName) {
    // Twelve named entries exist before the unnamed one is added.
    for (int i = 0; i < 12; ++i) {
        trigger("N14");
        typeName(("e" + std::to_string(i)).c_str());
    }
    // This name counts as no name and is passed in GBK, as the catalog stores names. With 12
    // entries already present, the new one takes the count name for entry 13.
    commands->addEntry(qk::catalog::AddMode::after, {}, qk::gbk::fromUtf8("未命名"));
    EXPECT_NE(find("目录13"), nullptr);
}

TEST_F(CatalogPaneTest, MoveButtonsFollowTheirRules) {
    buildThree();
    trigger("N14");
    // With C current, N14 puts D right after it, still under B.
    typeName("D"); // after C, under B
    EXPECT_EQ(shape(book.tree), "A\nB\n  C\n  D\n");
    struct Step {
        const char* entry;
        const char* button;
        const char* after;
    } steps[] = {
        {"D", "SpeedButton35", "A\nB\n  D\n  C\n"}, // up
        {"D", "SpeedButton36", "A\nB\n  C\n  D\n"}, // down
        {"D", "SpeedButton37", "A\nB\n  C\nD\n"},   // left: after the parent
        {"D", "SpeedButton38", "A\nB\n  C\n  D\n"}, // right: last child of B
        {"D", "Speedtop", "A\nB\n  D\n  C\n"},      // top
        {"D", "Speedbom", "A\nB\n  C\n  D\n"},      // bottom: after the next sibling
        {"A", "SpeedButton35", "A\nB\n  C\n  D\n"}, // no previous sibling: nothing
        {"C", "SpeedButton37", "A\nB\n  D\nC\n"},   // left from the middle
        {"C", "SpeedButton37", "A\nB\n  D\nC\n"},   // top level: nothing
    };
    // The steps are applied one after another to the same tree, so each expected shape starts from
    // the previous one. For example, the bottom step starts from B with D then C under it, and
    // moves D past C. An entry with no previous sibling, or one already at the top level for the
    // left button, leaves the tree unchanged.
    for (const Step& s : steps) {
        select(s.entry);
        trigger(s.button);
        // The entry and button names label any failing step.
        EXPECT_EQ(shape(book.tree), s.after) << s.entry << " " << s.button;
        expectAgrees();
        // The moved entry stays the current one.
        EXPECT_EQ(commands->currentNode(), find(s.entry)) << s.button;
    }
}

TEST_F(CatalogPaneTest, DropsDecideTheModeByPosition) {
    buildThree();
    trigger("N14");
    typeName("D");
    CatalogModel* m = commands->model();
    // mimeData returns a new object the caller owns, so it is wrapped in a unique_ptr and freed
    // after each drop.
    auto drag = [&](const char* what) {
        return std::unique_ptr<QMimeData>(m->mimeData({m->indexOf(find(what))}));
    };
    // On an item: child of it.
    auto d = drag("A");
    // Row -1 with a valid parent is a drop on the item itself, so A leaves the top level and
    // becomes a child of D.
    ASSERT_TRUE(m->dropMimeData(d.get(), Qt::MoveAction, -1, 0, m->indexOf(find("D"))));
    EXPECT_EQ(shape(book.tree), "B\n  C\n  D\n    A\n");
    expectAgrees();
    EXPECT_EQ(commands->currentNode(), find("A"));
    // Between items: before the item below.
    d = drag("A");
    // Row 0 under the root is the gap above the first top-level row, B, so A goes back in before
    // it.
    ASSERT_TRUE(m->dropMimeData(d.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_EQ(shape(book.tree), "A\nB\n  C\n  D\n");
    // Below everything: after the last node.
    d = drag("C");
    // Row -1 under the root is the empty area below the rows, so C leaves B and goes after the
    // last top-level entry.
    ASSERT_TRUE(m->dropMimeData(d.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    EXPECT_EQ(shape(book.tree), "A\nB\n  D\nC\n");
    // Onto its own sub-entry: nothing.
    d = drag("B");
    // D is inside B, so B cannot move under it. The call returns false and the tree stays as it
    // was.
    EXPECT_FALSE(m->dropMimeData(d.get(), Qt::MoveAction, -1, 0, m->indexOf(find("D"))));
    EXPECT_EQ(shape(book.tree), "A\nB\n  D\nC\n");
    expectAgrees();
    // The view's own hit test: on the text -> child, left of the item -> before it.
    view->expandAll();
    QApplication::processEvents();
    const QRect r = view->visualRect(m->indexOf(find("D")));
    // A point to the right of the rectangle's centre lies on the item's text.
    EXPECT_EQ(view->dropHitAt(r.center() + QPoint(r.width() / 4, 0)), qk::catalog::DropHit::label);
    // Two pixels left of the rectangle lies in the row's indentation.
    EXPECT_EQ(view->dropHitAt(QPoint(r.left() - 2, r.center().y())), qk::catalog::DropHit::indent);
    // Near the bottom edge of the viewport there are no rows, because only four short entries are
    // shown.
    EXPECT_EQ(view->dropHitAt(QPoint(5, view->viewport()->height() - 2)),
              qk::catalog::DropHit::nowhere);
}

TEST_F(CatalogPaneTest, DeleteToTheBinAndBack) {
    // The temporary folder becomes the working folder, so the data file paths of deleted entries
    // resolve to real files.
    qktest::TempEnv env;
    commands->setWorkingFolder(env.root());
    buildThree();
    trigger("N14");
    typeName("D");
    // While the bin is empty SpeedButton98 is shown; once the bin holds entries SpeedButton99
    // takes its place, as the checks below show.
    EXPECT_TRUE(commands->action(QStringLiteral("SpeedButton98"))->isVisible());
    select("B");
    // Deleting B moves it together with its sub-entries into the bin, and A, the only entry left,
    // becomes current.
    trigger("N19");
    EXPECT_EQ(shape(book.tree), "A\n");
    EXPECT_EQ(shape(book.recycleBin), "B\n  C\n  D\n");
    EXPECT_EQ(commands->currentNode(), find("A"));
    EXPECT_TRUE(commands->action(QStringLiteral("SpeedButton99"))->isVisible());
    EXPECT_FALSE(commands->action(QStringLiteral("SpeedButton98"))->isVisible());
    expectAgrees();

    trigger("SpeedButton99");
    auto* bin = commands->recycleBinPanel();
    ASSERT_TRUE(bin->isVisible());
    bin->tree()->setCurrentIndex(commands->binModel()->index(0, 0));
    // Restore puts the bin entry back before the current entry, A, so B and its sub-entries come
    // first.
    bin->restoreButton()->click();
    EXPECT_EQ(shape(book.tree), "B\n  C\n  D\nA\n");
    EXPECT_TRUE(book.recycleBin.empty());
    expectAgrees();

    // Two deletions, then all restored before the selected entry, in order.
    select("A");
    trigger("N19");
    select("D");
    trigger("N19");
    // The entry deleted last, D, is listed first in the bin.
    EXPECT_EQ(shape(book.recycleBin), "D\nA\n");
    select("B");
    // With B current, both bin entries go back before B in the bin's order, D then A.
    bin->restoreAllButton()->click();
    EXPECT_EQ(shape(book.tree), "D\nA\nB\n  C\n");
    expectAgrees();

    // "删除" asks, then removes the entry and its data file.
    select("C");
    trigger("N19");
    const CatalogNode* c = book.recycleBin.firstTopLevel();
    // The path is optional, so it is checked, and a one-byte file is then written there so that
    // its removal can be seen.
    const auto dataFile = qk::store::dataFilePath(env.root(), c->record());
    ASSERT_TRUE(dataFile);
    std::ofstream(*dataFile) << "x";
    bin->tree()->setCurrentIndex(commands->binModel()->index(0, 0));
    // A refused question must leave the bin unchanged. Only the second click, answered yes,
    // purges, and each click asks once, giving two questions.
    answer = false;
    bin->purgeButton()->click();
    EXPECT_FALSE(book.recycleBin.empty());
    answer = true;
    bin->purgeButton()->click();
    EXPECT_TRUE(book.recycleBin.empty());
    EXPECT_FALSE(std::filesystem::exists(*dataFile));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], qk::catalog::msg::kAskBinDelete);

    select("D");
    trigger("N19");
    select("A");
    trigger("N19");
    // Emptying removes every bin entry after a single question.
    bin->emptyButton()->click();
    EXPECT_EQ(questions.back(), qk::catalog::msg::kAskBinEmpty);
    EXPECT_TRUE(book.recycleBin.empty());
    // The running number of the data files deleted, as the panel showed it last.
    EXPECT_EQ(bin->progressLabel()->text().toStdString(),
              std::string(qk::catalog::msg::kBinDeleting) + " 2");
    // Closing hides the panel; with the bin empty again, SpeedButton98 returns.
    bin->closeButton()->click();
    EXPECT_FALSE(bin->isVisible());
    EXPECT_TRUE(commands->action(QStringLiteral("SpeedButton98"))->isVisible());
    expectAgrees();
}

TEST_F(CatalogPaneTest, MarksByClicksThenNumbering) {
    // Four top-level entries are added in the order x, y, z, w.
    for (const char* n : {"x", "y", "z", "w"}) {
        trigger("N14");
        typeName(n);
    }
    QApplication::processEvents();
    CatalogModel* m = commands->model();
    // Each click lands on the centre of the entry's row in the viewport, as a mouse click would.
    auto click = [&](const char* name, Qt::KeyboardModifiers mods) {
        const QRect r = view->visualRect(m->indexOf(find(name)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, r.center());
        QApplication::processEvents();
    };
    click("x", Qt::NoModifier);
    EXPECT_EQ(commands->currentNode(), find("x"));
    click("z", Qt::ShiftModifier); // x..z marked, the current entry stays
    EXPECT_EQ(commands->currentNode(), find("x"));
    for (const char* n : {"x", "y", "z"})
        EXPECT_EQ(find(n)->imageIndex, qk::catalog::kImageMarked) << n;
    EXPECT_NE(find("w")->imageIndex, qk::catalog::kImageMarked);

    // Numbering renames only the marked entries. Prefix A, counting from 9, padded to two digits,
    // gives A09, A10 and A11, while w keeps its name.
    trigger("NumberingMenu");
    auto* panel = commands->numberingPanel();
    ASSERT_TRUE(panel->isVisible());
    panel->prefix()->setText(QStringLiteral("A"));
    panel->start()->setText(QStringLiteral("9"));
    panel->digits()->setText(QStringLiteral("2"));
    panel->okButton()->click();
    EXPECT_EQ(shape(book.tree), "A09\nA10\nA11\nw\n");
    expectAgrees();

    // A plain click clears every mark; Ctrl marks the clicked and the current entry.
    click("w", Qt::NoModifier);
    EXPECT_NE(find("A09")->imageIndex, qk::catalog::kImageMarked);
    click("A10", Qt::ControlModifier);
    EXPECT_EQ(find("A10")->imageIndex, qk::catalog::kImageMarked);
    EXPECT_EQ(find("w")->imageIndex, qk::catalog::kImageMarked);
    // Deleting with marks removes exactly the marked entries.
    trigger("N19");
    EXPECT_EQ(shape(book.tree), "A09\nA11\n");
    EXPECT_EQ(shape(book.recycleBin), "w\nA10\n");
}

TEST_F(CatalogPaneTest, CategoriesCountsAndSorting) {
    trigger("N70"); // no entries yet
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), qk::catalog::msg::kNoEntries);
    buildThree();
    select("A");
    // Entries exist now, but none has been set as a category, so the picker has nothing to show.
    trigger("N70");
    EXPECT_EQ(messages.back(), qk::catalog::msg::kNoCategories);
    // N69 makes the current entry, A, a category.
    trigger("N69");
    EXPECT_EQ(messages.back(), qk::catalog::msg::kCategorySet);
    EXPECT_TRUE(find("A")->record().isCategory());

    select("C");
    // The picker now lists A, the only category. Accepting it adds a reference to C under A, while
    // the C under B stays current.
    trigger("N70");
    auto* picker = commands->categoryPicker();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->tree()->model()->rowCount(), 1);
    picker->okButton()->click();
    EXPECT_EQ(shape(book.tree), "A\n  C\nB\n  C\n");
    EXPECT_TRUE(find("A")->child(0)->record().isReference());
    expectAgrees();
    EXPECT_EQ(commands->currentNode()->parent(), find("B"));

    select("A");
    trigger("N35");
    EXPECT_EQ(messages.back(), qk::catalog::msg::kCategoryCleared);
    EXPECT_FALSE(find("A")->record().isCategory());

    select("B");
    // On B: four entries in all (A, the reference C, B, C), one child, and two entries before it
    // (A and the reference).
    trigger("N143");
    EXPECT_EQ(messages.back(), std::string(qk::catalog::msg::kCountTotal) + "4\n" +
                                   qk::catalog::msg::kCountChildren + "1\n" +
                                   qk::catalog::msg::kCountBefore + "2");

    // Sorting descending reorders the top level so that B, with its child, comes before A, and B
    // stays current.
    trigger("SortDescending");
    EXPECT_EQ(shape(book.tree), "B\n  C\nA\n  C\n");
    EXPECT_EQ(commands->currentNode(), find("B"));
    expectAgrees();
}

TEST_F(CatalogPaneTest, SelectEntryDoesNotMoveTheSessionAClickDoes) {
    buildThree();
    switches.clear();
    // selectEntry changes the current entry without emitting currentEntryChanged.
    commands->selectEntry(0);
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(commands->currentEntry(), 0);
    // A click does.
    const QRect r = view->visualRect(commands->model()->indexOf(find("B")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_EQ(switches.size(), 1u);
    // B is second in walk order (A 0, B 1, C 2), so the click moves the session to 1.
    EXPECT_EQ(switches[0].second, 1);
    EXPECT_EQ(commands->session()->current(), 1);
}

TEST_F(CatalogPaneTest, FullCatalogRefusesAndFiftyThousandEntriesShowFast) {
    // The book is detached while it is filled, so the bulk appends bypass the model; the model
    // sees the finished tree at the next setBook.
    commands->setBook(nullptr);
    // Every 50th index starts a new top-level entry and the rest become children of the last one:
    // t0 with c1 to c49, then t50, and so on. That gives 1000 top-level entries with 49 children
    // each.
    for (std::size_t i = 0; i < qk::catalog::kMaxEntries; ++i) {
        CatalogNode* top =
            i % 50 == 0 || !book.tree.lastTopLevel()
                ? book.tree.appendBulk(nullptr, "t" + std::to_string(i))
                : book.tree.appendBulk(book.tree.lastTopLevel(), "c" + std::to_string(i));
        (void)top;
    }
    // finishBulk closes the bulk appends before images are derived for every entry.
    book.tree.finishBulk();
    qk::catalog::deriveAllImages(book.tree);

    // The times are only printed; no check depends on them.
    QElapsedTimer timer;
    timer.start();
    commands->setBook(&book);
    view->expandAll();
    view->repaint();
    QApplication::processEvents();
    std::printf("[ figure ] show a 50000-entry catalog (set model, expand all, paint): %lld ms\n",
                static_cast<long long>(timer.elapsed()));

    // At the maximum size N14 reports that the catalog is full and adds nothing.
    trigger("N14");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), qk::catalog::msg::kCatalogFull);
    EXPECT_EQ(book.tree.size(), qk::catalog::kMaxEntries);

    // A deletion deep in the catalog and its restore keep model and tree in step.
    timer.restart();
    // Index 25000 is t25000, the top-level entry at row 500, so 25001 is its first child, c25001.
    commands->selectEntry(25001); // a sub-entry of the 501st top-level entry
    trigger("N19");
    EXPECT_EQ(book.tree.size(), qk::catalog::kMaxEntries - 1);
    std::printf("[ figure ] delete one entry of 50000: %lld ms\n",
                static_cast<long long>(timer.elapsed()));
    // Row 500 keeps 48 of its 49 children, and the next child, c25002, moves into index 25001.
    EXPECT_EQ(commands->model()->rowCount(), 1000);
    EXPECT_EQ(commands->model()->rowCount(commands->model()->index(500, 0)), 48);
    EXPECT_EQ(commands->currentEntry(), 25001); // the next one moved up into its place
}

} // namespace
