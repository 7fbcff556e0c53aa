#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "catalog/tree_text.h"
#include "ui/catalog/catalog_commands.h"
#include "ui/catalog/catalog_model.h"
#include "ui/catalog/catalog_tree_view.h"
#include "ui/session/book_session.h"

using qk::ui::BookSession;

namespace {

struct RecordingPane : qk::ui::EntryObserver {
    std::vector<std::pair<int, int>> changes;
    void currentEntryChanged(int previous, int current) override {
        changes.emplace_back(previous, current);
    }
};

struct ScriptedGate : qk::ui::EntryGate {
    bool read = true;
    bool leave = true;
    int leaveAsked = 0;
    bool mayRead(int) override { return read; }
    bool mayLeave(int) override {
        ++leaveAsked;
        return leave;
    }
};

struct Book {
    qk::catalog::CatalogBook book;
    Book() { qk::catalog::readTreeText("A\r\nB\r\n\tC\r\nD\r\n", book.tree); }
};

} // namespace

// The session tells every pane but the one that asked, once; the gate can refuse the new
// entry or keep the old one, and nothing moves then.
TEST(BookSession, SelectTellsTheOtherPanesOnceAndTheGateDecides) {
    Book b;
    BookSession session;
    RecordingPane catalog, content;
    ScriptedGate gate;
    session.addObserver(&catalog);
    session.addObserver(&content);
    session.setGate(&gate);
    session.openBorrowed(&b.book);
    QSignalSpy changed(&session, &BookSession::currentEntryChanged);

    EXPECT_EQ(session.select(1, &catalog), BookSession::SelectResult::Shown);
    EXPECT_TRUE(catalog.changes.empty());
    EXPECT_EQ(content.changes, (std::vector<std::pair<int, int>>{{-1, 1}}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(gate.leaveAsked, 0); // nothing was current

    // The same entry again: nothing happens.
    EXPECT_EQ(session.select(1, &content), BookSession::SelectResult::Shown);
    EXPECT_EQ(changed.count(), 1);

    const struct {
        bool read, leave;
        BookSession::SelectResult result;
    } refusals[] = {{false, true, BookSession::SelectResult::Refused},
                    {true, false, BookSession::SelectResult::Stayed}};
    for (const auto& r : refusals) {
        gate.read = r.read;
        gate.leave = r.leave;
        EXPECT_EQ(session.select(3, &catalog), r.result);
        EXPECT_EQ(session.current(), 1);
        EXPECT_EQ(changed.count(), 1);
    }
    gate.read = gate.leave = true;
    EXPECT_EQ(session.select(99, &catalog), BookSession::SelectResult::Refused);

    // After an edit another entry takes the index: everyone but the editor shows it again.
    session.show(1, &catalog);
    EXPECT_EQ(content.changes.back(), std::make_pair(1, 1));
    EXPECT_EQ(catalog.changes.size(), 0u);

    // Closing tells everyone that nothing is current.
    session.closeBook();
    EXPECT_EQ(session.current(), -1);
    EXPECT_EQ(catalog.changes.back(), std::make_pair(1, -1));
    EXPECT_EQ(content.changes.back(), std::make_pair(1, -1));
}

// The catalog and another pane on one session: a click moves the session, and a refusal puts
// the selection back where the session still is.
TEST(BookSession, CatalogClicksGoThroughTheSessionAndComeBackWhenRefused) {
    Book b;
    BookSession session;
    RecordingPane content;
    ScriptedGate gate;
    session.addObserver(&content);
    session.setGate(&gate);
    session.openBorrowed(&b.book);

    QWidget host;
    host.resize(300, 400);
    auto* view = new qk::ui::CatalogTreeView(&host);
    view->resize(300, 400);
    auto* commands = new qk::ui::CatalogCommands(view, &host, &session);
    commands->setBook(&b.book);
    view->expandAll();
    host.show();
    session.show(0);
    EXPECT_EQ(commands->currentEntry(), 0); // the catalog follows the session

    auto click = [&](int index) {
        const QRect r = view->visualRect(
            commands->model()->indexOf(b.book.tree.nodeAt(static_cast<std::size_t>(index))));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    click(3);
    EXPECT_EQ(session.current(), 3);
    EXPECT_EQ(content.changes.back(), std::make_pair(0, 3));

    gate.leave = false; // "取消" in the save question
    click(1);
    EXPECT_EQ(session.current(), 3);
    EXPECT_EQ(commands->currentEntry(), 3);
    EXPECT_EQ(content.changes.back(), std::make_pair(0, 3));
    commands->setBook(nullptr);
}
