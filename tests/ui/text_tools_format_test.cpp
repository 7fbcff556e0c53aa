// The text view's editing commands on a plain QTextEdit: style and alignment buttons, the font,
// the format painter, the paragraph dialog `TForm3`, the font zoom, the tidy pass and the
// text-to-page conversion.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <filesystem>
#include <gtest/gtest.h>

#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/text/format_painter.h"
#include "ui/text/paragraph_dialog.h"
#include "ui/text/text_format_tools.h"
#include "view/text_tidy.h"

using qk::ui::ParagraphChoice;
using qk::ui::TextFormatTools;

namespace {

// An editor holding `text` with characters [from, to) selected.
struct Editor {
    // The tools are created after the text is set and the editor is shown, so they attach to a
    // visible editor that already has content.
    explicit Editor(const QString& text) {
        edit.resize(500, 300);
        edit.setPlainText(text);
        edit.show();
        tools = std::make_unique<TextFormatTools>(&edit);
    }
    void select(int from, int to) {
        QTextCursor c(edit.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
    // For pos 0 the cursor sits at 1, so charAt(i) reads the format of character i itself.
    QTextCharFormat charAt(int pos) const {
        QTextCursor c(edit.document());
        c.setPosition(pos + 1); // the format of the character before the cursor
        return c.charFormat();
    }
    QTextBlockFormat block(int n) const {
        return edit.document()->findBlockByNumber(n).blockFormat();
    }
    QTextEdit edit;
    std::unique_ptr<TextFormatTools> tools;
};

// Block margins and indents are stored in pixels, so expected point values go through the same
// conversion as the tools use.
double px(double points) {
    return qk::ui::pointsToPixels(points);
}

} // namespace

// Each case pairs an action name with a test for its style on a character format.
TEST(TextToolsFormat, StyleButtonsToggleTheSelection) {
    const struct {
        const char* action;
        std::function<bool(const QTextCharFormat&)> on;
    } cases[] = {
        {"SpeedButton9", [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }},
        {"SpeedButton10", [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {"SpeedButton11", [](const QTextCharFormat& f) { return f.fontUnderline(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        Editor e("hello world");
        QAction* a = e.tools->action(c.action);
        ASSERT_NE(a, nullptr);
        e.select(0, 5);
        a->trigger();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(c.on(e.charAt(i))) << i;
        // Character 6 is the "w" of "world", which lies outside the selection [0, 5).
        EXPECT_FALSE(c.on(e.charAt(6))) << "outside the selection";
        a->trigger();
        EXPECT_FALSE(c.on(e.charAt(2))) << "the second press turns it off";

        // A read-only view ignores the command.
        e.edit.setReadOnly(true);
        a->trigger();
        EXPECT_FALSE(c.on(e.charAt(2)));
    }
}

TEST(TextToolsFormat, AlignmentButtonsSetTheParagraphs) {
    const struct {
        const char* action;
        Qt::Alignment align;
    } cases[] = {{"SpeedButton13", Qt::AlignHCenter},
                 {"SpeedButton14", Qt::AlignRight},
                 {"SpeedButton12", Qt::AlignLeft}};
    // "one\n" covers positions 0 to 3 and "two" starts at 4, so the selection from 1 to 5 reaches
    // into the first two blocks only.
    Editor e("one\ntwo\nthree");
    e.select(1, 5); // touches the first two paragraphs
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        e.tools->action(c.action)->trigger();
        EXPECT_EQ(e.block(0).alignment() & Qt::AlignHorizontal_Mask, c.align);
        EXPECT_EQ(e.block(1).alignment() & Qt::AlignHorizontal_Mask, c.align);
        // The third block is only checked against right alignment, because its default alignment
        // is not left-specific.
        EXPECT_NE(e.block(2).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight)
            << "the third paragraph is not selected";
    }
    // Every command the view wires up must exist under its action name, including those without a
    // test of their own here.
    for (const char* name : {"SpeedButton9", "SpeedButton10", "SpeedButton11", "SpeedButton12",
                             "SpeedButton13", "SpeedButton14", "SpeedButton48", "SpeedButton50",
                             "SpeedButton94", "SBfontb", "SBfontm", "N131", "N132"})
        EXPECT_NE(e.tools->action(name), nullptr) << name;
}

// applyFont() sets size, weight and colour on the selection and also copies them into the format
// painter's format.
TEST(TextToolsFormat, FontGoesToSelectionAndPainter) {
    Editor e("abc def");
    e.select(0, 3);
    QFont font(QStringLiteral("Serif"));
    font.setPointSize(20);
    font.setBold(true);
    e.tools->applyFont(font, QColor(200, 10, 10));
    const QTextCharFormat f = e.charAt(1);
    EXPECT_EQ(f.fontPointSize(), 20);
    EXPECT_GE(f.fontWeight(), QFont::Bold);
    EXPECT_EQ(f.foreground().color(), QColor(200, 10, 10));
    EXPECT_EQ(e.tools->painter().format().foreground().color(), QColor(200, 10, 10));
    EXPECT_EQ(e.tools->painter().format().fontPointSize(), 20);
    // Character 5 must keep the block's own size, so only the selected characters change.
    EXPECT_EQ(e.charAt(5).fontPointSize(),
              e.edit.document()->findBlockByNumber(0).charFormat().fontPointSize())
        << "text outside the selection keeps its size";
}

// With the painter button down, the format at the caret is captured. Each mouse release then
// applies it to the current selection.
TEST(TextToolsFormat, PainterCapturesAndAppliesWhileDown) {
    Editor e("abc def ghi");
    e.select(0, 3);
    e.tools->applyFont(QFont(QStringLiteral("Serif"), 18, QFont::Bold), QColor(0, 128, 0));
    e.select(1, 1); // caret inside the formatted word
    QAction* painter = e.tools->action("SpeedButton94");
    ASSERT_TRUE(painter->isCheckable());
    painter->setChecked(true);

    e.select(4, 7);
    // The release on the viewport, not the selection change, is what triggers the paint of [4, 7).
    QTest::mouseRelease(e.edit.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    for (int i = 4; i < 7; ++i) {
        EXPECT_EQ(e.charAt(i).fontPointSize(), 18) << i;
        EXPECT_GE(e.charAt(i).fontWeight(), QFont::Bold) << i;
        EXPECT_EQ(e.charAt(i).foreground().color(), QColor(0, 128, 0)) << i;
    }

    // Up again: a mouse-up leaves the selection alone.
    painter->setChecked(false);
    e.select(8, 11);
    QTest::mouseRelease(e.edit.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(e.charAt(9).fontPointSize(), 18);
    EXPECT_NE(e.charAt(9).foreground().color(), QColor(0, 128, 0));
}

TEST(TextToolsFormat, ParagraphDialogAppliesToSelectedParagraphs) {
    Editor e("first\nsecond\nthird");
    // "first\n" covers positions 0 to 5 and "second" starts at 6, so the selection from 2 to 8
    // touches blocks 0 and 1.
    e.select(2, 8); // first and second paragraph
    e.tools->action("SpeedButton50")->trigger();
    qk::ui::ParagraphDialog* d = e.tools->paragraphDialog();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("间距设置"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d->field(i)->text(), QStringLiteral("0")) << "a plain paragraph opens at 0";

    // Only digits get in, two at most.
    d->field(0)->clear();
    // The field's input filter drops the letters and keeps the digits, so "a2x0" becomes "20".
    QTest::keyClicks(d->field(0), QStringLiteral("a2x0"));
    EXPECT_EQ(d->field(0)->text(), QStringLiteral("20"));
    const char* values[] = {nullptr, "", "5", "3", "4"}; // L empty counts as 0
    for (int i = 1; i < 5; ++i)
        d->field(i)->setText(QString::fromUtf8(values[i]));
    // Spacing choice 3 with the value 1.5 becomes proportional line height 150, meaning 1.5 × 100
    // percent.
    d->spacingBox()->setCurrentIndex(3);
    d->spacingValue()->setText(QStringLiteral("1.5"));
    d->findChild<QPushButton*>("ButtonOk")->click();
    EXPECT_FALSE(d->isVisible());

    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        const QTextBlockFormat f = e.block(n);
        // F = 20, L = 0: the first line 20 points in, the other lines at 0.
        EXPECT_DOUBLE_EQ(f.textIndent(), px(20));
        EXPECT_DOUBLE_EQ(f.leftMargin(), 0);
        EXPECT_DOUBLE_EQ(f.rightMargin(), px(5));
        EXPECT_DOUBLE_EQ(f.topMargin(), px(3));
        EXPECT_DOUBLE_EQ(f.bottomMargin(), px(4));
        EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight);
        EXPECT_DOUBLE_EQ(f.lineHeight(), 150);
    }
    EXPECT_DOUBLE_EQ(e.block(2).textIndent(), 0) << "the third paragraph is not selected";

    // Opening again reads the values back from the caret's paragraph.
    e.select(3, 3);
    // currentParagraph() converts the stored pixel values back to whole points and the percentage
    // back to a factor, so 150 reads as 1.5.
    const ParagraphChoice back = e.tools->currentParagraph();
    EXPECT_EQ(back.fields.firstLine, 20);
    EXPECT_EQ(back.fields.left, 0);
    EXPECT_EQ(back.fields.right, 5);
    EXPECT_EQ(back.fields.before, 3);
    EXPECT_EQ(back.fields.after, 4);
    EXPECT_DOUBLE_EQ(back.lineSpacing, 1.5);
}

TEST(TextToolsFormat, ParagraphDialogIndentsAndDefaults) {
    Editor e("text");
    ParagraphChoice c;
    // The fields are given in the order first line, left, right, before, after, as the checks at
    // the dialog test read them back.
    c.fields = {10, 30, 0, 0, 0}; // F 10, L 30
    c.lineSpacing = 2;
    e.tools->applyParagraph(c);
    EXPECT_DOUBLE_EQ(e.block(0).leftMargin(), px(30)) << "the other lines at L";
    EXPECT_DOUBLE_EQ(e.block(0).textIndent(), px(10)) << "the first line F further in";
    EXPECT_DOUBLE_EQ(e.block(0).lineHeight(), 200);

    // "设成默认值" stores start indent F + L and offset -F.
    std::optional<qk::ui::TextFormatDefaults> stored;
    QObject::connect(e.tools.get(), &TextFormatTools::defaultFormatChanged,
                     [&](const qk::ui::TextFormatDefaults& d) { stored = d; });
    e.tools->action("SpeedButton50")->trigger();
    qk::ui::ParagraphDialog* d = e.tools->paragraphDialog();
    EXPECT_EQ(d->field(0)->text(), QStringLiteral("10"));
    EXPECT_EQ(d->field(1)->text(), QStringLiteral("30"));
    // The dialog opens from the paragraph's current format: F 10, L 30, and choice 2 for a spacing
    // of 2.
    EXPECT_EQ(d->spacingBox()->currentIndex(), 2);
    d->findChild<QPushButton*>("ButtonSetDefault")->click();
    ASSERT_TRUE(stored);
    // The start indent is F + L = 10 + 30 = 40 and the offset is −F = −10. Both are sent by
    // defaultFormatChanged and kept as the tools' own default.
    EXPECT_EQ(stored->paragraph.startIndent, 40);
    EXPECT_EQ(stored->paragraph.offset, -10);
    EXPECT_DOUBLE_EQ(stored->lineSpacing, 2);
    EXPECT_EQ(e.tools->defaultFormat().paragraph.startIndent, 40);
    d->close();
}

// Each SBfontb and SBfontm step changes the editor's base font, and one step up followed by one
// step down returns to the original size.
TEST(TextToolsFormat, ZoomStepsOnlyForRichText) {
    Editor e("zoom me");
    const double base = e.edit.font().pointSizeF();
    e.tools->action("SBfontb")->trigger();
    const double bigger = e.edit.font().pointSizeF();
    EXPECT_GT(bigger, base);
    e.tools->action("SBfontm")->trigger();
    EXPECT_DOUBLE_EQ(e.edit.font().pointSizeF(), base) << "one step each way";

    // Content kind 30 switches zoom off, and the font stays at its base size.
    e.tools->setContentKind(30);
    e.tools->action("SBfontb")->trigger();
    EXPECT_DOUBLE_EQ(e.edit.font().pointSizeF(), base) << "plain text entries do not zoom";
}

TEST(TextToolsFormat, TidyJoinsLinesAndAppliesDefaultFormat) {
    // After the tidy pass, the three middle lines become one paragraph, while the first and last
    // lines stay on their own.
    const QString text = QString::fromUtf8("标题\n这是第一行\n第二行\n结束。\n下一段");
    Editor e(text);
    qk::ui::TextFormatDefaults defaults;
    defaults.pointSize = 15;
    defaults.paragraph.offset = -20; // first line 20 points in
    e.tools->setDefaultFormat(defaults);
    // Clearing the modified flag first makes the later check prove that tidying marked the
    // document changed.
    e.edit.document()->setModified(false);
    e.tools->action("datazl")->trigger();

    EXPECT_EQ(e.edit.toPlainText(), QString::fromUtf8("标题\n这是第一行第二行结束。\n下一段"));
    EXPECT_TRUE(e.edit.document()->isModified());
    // Every block, joined or not, gets the default first-line indent of −offset = 20 points and
    // the default size of 15.
    for (int n = 0; n < e.edit.document()->blockCount(); ++n) {
        EXPECT_DOUBLE_EQ(e.block(n).textIndent(), px(20)) << n;
        EXPECT_EQ(
            e.edit.document()->findBlockByNumber(n).begin().fragment().charFormat().fontPointSize(),
            15)
            << n;
    }
    // Undo gives the pasted text back.
    e.edit.undo();
    e.edit.undo();
    EXPECT_EQ(e.edit.toPlainText(), text);

    e.edit.setReadOnly(true);
    e.tools->action("datazl")->trigger();
    EXPECT_EQ(e.edit.toPlainText(), text) << "a read-only view is left alone";
}

// writeTextPage() writes GBK HTML, which is converted to UTF-8 here for searching. "<" and "&" are
// escaped and spaces become &nbsp;.
TEST(TextToolsFormat, TextBecomesAnEscapedPage) {
    qktest::TempEnv env;
    Editor e(QString::fromUtf8("a<b & c\n第二段"));
    const std::filesystem::path page = env.root() / "entry.htm";
    ASSERT_TRUE(e.tools->writeTextPage(page, qk::gbk::fromUtf8("标题")).ok());
    const std::string html = qk::gbk::toUtf8(qktest::readBytes(page));
    EXPECT_NE(html.find("a&lt;b&nbsp;&amp;&nbsp;c"), std::string::npos) << html;
    EXPECT_NE(html.find("第二段"), std::string::npos);
    EXPECT_EQ(html.find("a<b"), std::string::npos) << "no raw markup from the text";

    bool asked = false;
    // N131 only asks for the current entry to be converted, through convertCurrentToPage. Nothing
    // is written by the action itself.
    QObject::connect(e.tools.get(), &TextFormatTools::convertCurrentToPage, [&] { asked = true; });
    e.tools->action("N131")->trigger();
    EXPECT_TRUE(asked);
}
