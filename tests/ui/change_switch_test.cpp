// Change tracking at the user's side: leaving an edited entry asks the exact question, Yes
// saves into the entry data file, No drops the edit, Cancel keeps the entry and its edit and
// selects it again; the save-without-asking setting saves silently; the question at closing;
// kinds that never ask.
#include <QTextCursor>
#include <QTextEdit>
#include <filesystem>
#include <gtest/gtest.h>

#include "content_book_fixture.h"
#include "shell/gbk.h"
#include "ui/change/entry_change_tracker.h"
#include "ui/content/text_view.h"

namespace {

using contenttest::ScriptedAsker;
using contenttest::TestBook;
using qk::ui::Answer;
using qk::ui::ContentArea;

// RTF whose text reads "original"; the saved-text checks expect that word followed by whatever was
// typed.
const char* kRtf = "{\\rtf1\\ansi\\ansicpg936\\f0\\fs24 original\\par}";

// Inserting through a cursor on the editor's document changes it the way typing would, which is
// what marks the area modified.
void typeAtEnd(ContentArea& area, const QString& text) {
    QTextEdit* edit = area.textView()->editor();
    QTextCursor c(edit->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

// Three entries are added before each test, in order, and their absolute indices are kept: rich
// text, plain text and a 40 by 30 PNG.
class ChangeSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        rich = book.addRichText("富文本", kRtf);
        plain = book.addPlainText("纯文本", "plain");
        picture = book.addFile("图片", contenttest::writePng(book.root() / "p.png", 40, 30), 27);
        area.setAsker(&asker);
        area.resize(800, 600);
    }
    // The connection is made after openBook and records the session's new index on every switch.
    void open(bool saveWithoutAsking = false) {
        qk::ui::ContentBook b = book.contentBook();
        b.saveWithoutAsking = saveWithoutAsking;
        area.openBook(b);
        QObject::connect(area.session(), &qk::ui::BookSession::currentEntryChanged,
                         [this](int, int now) { moves.push_back(now); });
    }
    std::string shownText(int index) {
        // Shown again from the entry data file (the working file is dropped first so the data
        // file is what is read).
        area.closeBook();
        std::filesystem::remove_all(book.contentBook().folders.tempData / "testbook");
        open();
        // The reopened book shows the entry at index; its GBK text is returned as UTF-8.
        area.treeChange(index);
        return qk::gbk::toUtf8(area.textView()->plainText());
    }

    qktest::TempEnv env;
    TestBook book;
    ScriptedAsker asker;
    ContentArea area;
    std::vector<int> moves; // the session's current entry after each change
    int rich = -1, plain = -1, picture = -1;
};

TEST(ChangeSwitchAnswers, YesNoCancelWhenLeavingAnEditedEntry) {
    const struct {
        const char* name;
        Answer answer;
        ContentArea::SwitchResult result;
        const char* storedText;
    } cases[] = {
        {"yes", Answer::Yes, ContentArea::SwitchResult::Shown, "original added"},
        {"no", Answer::No, ContentArea::SwitchResult::Shown, "original"},
        {"cancel", Answer::Cancel, ContentArea::SwitchResult::Stayed, "original"},
    };
    qktest::TempEnv env;
    // Each answer gets a fresh book and area, so a save made in one case cannot show up in the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestBook book;
        const int rich = book.addRichText("富文本", kRtf);
        const int plain = book.addPlainText("纯文本", "plain");
        ScriptedAsker asker;
        ContentArea area;
        area.setAsker(&asker);
        area.openBook(book.contentBook());
        std::vector<int> moves;
        QObject::connect(area.session(), &qk::ui::BookSession::currentEntryChanged,
                         [&](int, int now) { moves.push_back(now); });
        ASSERT_EQ(area.treeChange(rich), ContentArea::SwitchResult::Shown);
        EXPECT_FALSE(area.isModified());
        typeAtEnd(area, QStringLiteral(" added"));
        EXPECT_TRUE(area.isModified());

        asker.answer = c.answer;
        // The switch to plain asks exactly one question, and it names the edited entry.
        EXPECT_EQ(area.treeChange(plain), c.result);
        ASSERT_EQ(asker.questions.size(), 1u);
        EXPECT_EQ(asker.questions[0], QStringLiteral("目录:\"富文本\"的内容已修改，是否保存?"));
        if (c.answer == Answer::Cancel) {
            // The old entry stays current (the catalog selects it again), with the edit there.
            EXPECT_EQ(area.currentIndex(), rich);
            // Only the first switch, to rich, was recorded; Cancel never records a move to plain.
            EXPECT_EQ(moves, std::vector<int>{rich});
            EXPECT_TRUE(area.isModified());
            EXPECT_EQ(qk::gbk::toUtf8(area.textView()->plainText()), "original added");
        } else {
            EXPECT_EQ(area.currentIndex(), plain);
            EXPECT_FALSE(area.isModified());
            // Only a Yes save marks the catalog changed.
            EXPECT_EQ(book.book().catalogChanged, c.answer == Answer::Yes);
        }
        // Shown again from the entry data file.
        area.closeBook();
        std::filesystem::remove_all(book.contentBook().folders.tempData / "testbook");
        area.openBook(book.contentBook());
        area.treeChange(rich);
        EXPECT_EQ(qk::gbk::toUtf8(area.textView()->plainText()), c.storedText);
        area.closeBook();
    }
}

TEST_F(ChangeSwitch, SaveWithoutAskingSavesSilently) {
    open(true);
    area.treeChange(plain);
    typeAtEnd(area, QStringLiteral(" more"));
    EXPECT_TRUE(area.isModified());
    // With saveWithoutAsking set, leaving the edited entry saves it and asks nothing.
    EXPECT_EQ(area.treeChange(rich), ContentArea::SwitchResult::Shown);
    EXPECT_TRUE(asker.questions.empty());
    // Plain text is stored as plain text and keeps its kind.
    EXPECT_EQ(book.record(plain).contentKind(), 30);
    EXPECT_EQ(shownText(plain), "plain more");
}

TEST_F(ChangeSwitch, ConfirmEditSavesTheTextView) {
    open();
    area.treeChange(rich);
    typeAtEnd(area, QStringLiteral(" 确认"));
    // confirmEdit saves at once and clears the modified state, so leaving afterwards asks nothing.
    EXPECT_TRUE(area.confirmEdit());
    EXPECT_FALSE(area.isModified());
    area.treeChange(plain);
    EXPECT_TRUE(asker.questions.empty());
    EXPECT_EQ(shownText(rich), "original 确认");
}

TEST_F(ChangeSwitch, ClosingAsksAndOnlyYesSaves) {
    // The answers run in the order Yes, No, Cancel against the same book. The first round
    // therefore stores "plain!", and the later rounds must keep it unchanged.
    for (Answer a : {Answer::Yes, Answer::No, Answer::Cancel}) {
        SCOPED_TRACE(static_cast<int>(a));
        asker = ScriptedAsker{};
        asker.answer = a;
        open();
        // The baseline is read from the data file before editing; shownText also reopens the book.
        const std::string before = shownText(plain);
        area.treeChange(plain);
        typeAtEnd(area, QStringLiteral("!"));
        area.flush();
        area.askSaveAtClose();
        ASSERT_EQ(asker.questions.size(), 1u);
        EXPECT_EQ(asker.questions[0], QStringLiteral("目录:\"纯文本\"的内容已修改，是否保存?"));
        // Whatever the answer, the area is no longer modified afterwards.
        EXPECT_FALSE(area.isModified());
        EXPECT_EQ(shownText(plain), a == Answer::Yes ? before + "!" : before);
        area.closeBook();
    }
}

TEST_F(ChangeSwitch, PicturesAndReadOnlyTextNeverAsk) {
    const struct {
        int kind;
        bool readOnly;
        bool tracked;
    } table[] = {{0, false, true},   {30, false, true},  {0, true, false},   {10, false, false},
                 {11, false, false}, {12, false, false}, {27, false, false}, {5, false, false},
                 {6, false, false},  {4, false, false}};
    // Of the listed kinds, only 0 and 30 are tracked, and kind 0 only when it is not read-only.
    for (const auto& t : table)
        EXPECT_EQ(qk::ui::tracksEdits(t.kind, t.readOnly), t.tracked)
            << t.kind << " " << t.readOnly;

    open();
    area.treeChange(picture);
    // The picture entry shows the page named Panelpic rather than the text editor.
    EXPECT_EQ(area.activePageWidget()->objectName(), "Panelpic");
    // Text changes that reach the hidden editor do not count for a picture entry.
    typeAtEnd(area, QStringLiteral("x"));
    EXPECT_FALSE(area.isModified());
    EXPECT_EQ(area.treeChange(rich), ContentArea::SwitchResult::Shown);
    EXPECT_TRUE(asker.questions.empty());
}

TEST_F(ChangeSwitch, NoEntriesForConfirmEdit) {
    TestBook empty;
    area.openBook(empty.contentBook());
    // With no entries, confirmEdit fails and informs once instead of asking.
    EXPECT_FALSE(area.confirmEdit());
    ASSERT_EQ(asker.notices.size(), 1u);
    EXPECT_EQ(asker.notices[0], QStringLiteral("请先新建目录!"));
    area.closeBook();
}

} // namespace
