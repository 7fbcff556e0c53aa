// The text view's document and the core rich-text model convert both ways without loss,
// and what the user formats in the editor reaches the saved RTF.
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "ui/text/rich_text_document.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"
#include "view/rtf/text_link_colors.h"

namespace rtf = qk::rtf;

namespace {

rtf::CharFormat chars(bool b, bool i, bool u, bool s, int size, int font,
                      std::optional<rtf::Color> fg = std::nullopt,
                      std::optional<rtf::Color> bg = std::nullopt) {
    rtf::CharFormat f;
    f.bold = b;
    f.italic = i;
    f.underline = u;
    f.strike = s;
    f.sizeHalfPoints = size;
    f.font = font;
    f.color = fg;
    f.background = bg;
    return f;
}

rtf::ParagraphFormat paragraph(rtf::Align a, int li = 0, int ri = 0, int fi = 0, int sb = 0,
                               int sa = 0, int sl = 0, bool mult = false) {
    return rtf::ParagraphFormat{a, li, ri, fi, sb, sa, sl, mult};
}

struct Case {
    const char* name;
    rtf::Document doc;
};

std::vector<Case> cases() {
    const std::vector<rtf::Font> fonts = {{"宋体", 134}, {"Arial", 0}, {"黑体", 134}};
    const rtf::Color red{255, 0, 0};
    const rtf::Color yellow{255, 255, 0};
    return {
        {"one_plain_paragraph", {fonts, {{{}, {{"Hello 你好", chars(0, 0, 0, 0, 24, 0)}}}}, {}}},
        {"every_character_attribute",
         {fonts,
          {{paragraph(rtf::Align::Center),
            {{"普通", chars(0, 0, 0, 0, 24, 0)},
             {"粗体", chars(1, 0, 0, 0, 24, 0)},
             {"斜体", chars(0, 1, 0, 0, 24, 0)},
             {"下划线", chars(0, 0, 1, 0, 24, 0)},
             {"删除线", chars(0, 0, 0, 1, 24, 0)},
             {"十点五磅", chars(0, 0, 0, 0, 21, 2)},
             {"红底黄", chars(1, 1, 1, 1, 48, 1, red, yellow)}}}},
          {}}},
        {"link_colours_and_link_table",
         {fonts,
          {{{},
            {{"目录链接", chars(0, 0, 1, 0, 24, 0, rtf::kCatalogLinkColor)},
             {"网址", chars(0, 0, 1, 0, 24, 0, rtf::kWebLinkColor)},
             {"文件", chars(0, 0, 1, 0, 24, 0, rtf::kFileLinkColor)},
             {"批注", chars(0, 0, 0, 0, 24, 0, rtf::kAnnotationColor)},
             {"黑", chars(0, 0, 0, 0, 24, 0, rtf::Color{0, 0, 0})}}}},
          "Haslink??link!!目录链接!@004abcd!!end??"}},
        {"paragraph_formats",
         {fonts,
          {{paragraph(rtf::Align::Left, 200, 100, 400, 60, 120),
            {{"左", chars(0, 0, 0, 0, 24, 0)}}},
           {paragraph(rtf::Align::Right, 0, 720), {{"右", chars(0, 0, 0, 0, 24, 0)}}},
           {paragraph(rtf::Align::Justify, 720, 0, -360, 0, 0, 360, true),
            {{"两端", chars(0, 0, 0, 0, 24, 0)}}},
           {paragraph(rtf::Align::Center, 0, 0, 0, 0, 0, 240, true),
            {{"单倍", chars(0, 0, 0, 0, 24, 0)}}},
           {paragraph(rtf::Align::Left, 0, 0, 0, 0, 0, 300), {{"最小", chars(0, 0, 0, 0, 24, 0)}}},
           {paragraph(rtf::Align::Left, 0, 0, 0, 0, 0, -330),
            {{"固定", chars(0, 0, 0, 0, 24, 0)}}}},
          {}}},
        {"tabs_line_breaks_and_empty_paragraphs",
         {fonts,
          {{{}, {{"一\t二\n三", chars(0, 0, 0, 0, 24, 0)}}},
           {paragraph(rtf::Align::Center), {}},
           {{}, {{"😀 €", chars(0, 0, 0, 0, 24, 1)}}},
           {{}, {}}},
          {}}},
    };
}

} // namespace

TEST(RichTextDocument, ModelToQtAndBackKeepsEverything) {
    for (Case& c : cases()) {
        SCOPED_TRACE(c.name);
        rtf::normalize(c.doc);
        QTextDocument qt;
        qk::ui::toTextDocument(c.doc, qt);
        rtf::Document back = qk::ui::fromTextDocument(qt);
        EXPECT_EQ(back, c.doc) << rtf::writeRtf(back) << "\n---\n" << rtf::writeRtf(c.doc);
    }
}

TEST(RichTextDocument, QtDocumentShowsTheFormats) {
    rtf::Document doc = cases()[1].doc;
    doc.paragraphs.push_back(
        {paragraph(rtf::Align::Right, 300), {{"第二\n行", chars(0, 0, 0, 0, 24, 0)}}});
    QTextDocument qt;
    qk::ui::toTextDocument(doc, qt);
    ASSERT_EQ(qt.blockCount(), 2);
    QTextBlock first = qt.begin();
    EXPECT_EQ(first.text().toStdString(), "普通粗体斜体下划线删除线十点五磅红底黄");
    // A line break stays inside its block as the line separator.
    EXPECT_EQ(first.next().text(),
              QString::fromUtf8("第二") + QChar::LineSeparator + QString::fromUtf8("行"));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_DOUBLE_EQ(first.next().blockFormat().leftMargin(), 20.0); // 300 twips at 96 dpi

    auto formatAt = [&](const char* text) {
        int pos = qt.toPlainText().indexOf(QString::fromUtf8(text));
        EXPECT_GE(pos, 0) << text;
        QTextCursor c(&qt);
        c.setPosition(pos + 1); // the format of the character before the cursor
        return c.charFormat();
    };
    EXPECT_EQ(formatAt("粗体").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt("普通").fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatAt("斜体").fontItalic());
    EXPECT_TRUE(formatAt("下划线").fontUnderline());
    EXPECT_TRUE(formatAt("删除线").fontStrikeOut());
    EXPECT_DOUBLE_EQ(formatAt("十点五磅").fontPointSize(), 10.5);
    EXPECT_EQ(formatAt("十点五磅").fontFamilies().toStringList(), QStringList{"黑体"});
    QTextCharFormat last = formatAt("红底黄");
    EXPECT_EQ(last.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(last.background().color(), QColor(255, 255, 0));
    EXPECT_DOUBLE_EQ(last.fontPointSize(), 24.0);
}

TEST(RichTextDocument, EditorFormattingReachesTheSavedRtfAndComesBack) {
    // Format text the way the editor's buttons do, save as RTF, load it into a fresh document.
    QTextDocument edited;
    QTextCursor cursor(&edited);
    QTextCharFormat normal;
    normal.setFontPointSize(12);
    normal.setFontFamilies(QStringList{"宋体"});
    cursor.insertText(QString::fromUtf8("标题"), normal);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    cursor.insertBlock(QTextBlockFormat(), normal);
    cursor.insertText(QString::fromUtf8("正文 "), normal);
    QTextCharFormat bold = normal;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(3, 3, 253));
    cursor.insertText(QString::fromUtf8("链接"), bold);

    rtf::Document model = qk::ui::fromTextDocument(edited);
    ASSERT_EQ(model.paragraphs.size(), 2u);
    EXPECT_EQ(model.paragraphs[0].format.align, rtf::Align::Center);
    ASSERT_EQ(model.paragraphs[1].runs.size(), 2u);
    const rtf::Run& link = model.paragraphs[1].runs[1];
    EXPECT_EQ(link.text, "链接");
    EXPECT_TRUE(link.format.bold);
    EXPECT_EQ(rtf::textLinkKind(link.format.color), rtf::TextLinkKind::Catalog);

    std::string saved = rtf::writeRtf(model);
    rtf::Document loaded;
    ASSERT_TRUE(rtf::readRtf(saved, loaded).ok());
    QTextDocument shown;
    qk::ui::toTextDocument(loaded, shown);
    EXPECT_EQ(shown.toPlainText().toStdString(), edited.toPlainText().toStdString());
    EXPECT_EQ(qk::ui::fromTextDocument(shown), model);
}

TEST(RichTextDocument, EmptyEditorGivesNoParagraphs) {
    QTextDocument empty;
    EXPECT_TRUE(qk::ui::fromTextDocument(empty).paragraphs.empty());
    QTextDocument qt;
    qk::ui::toTextDocument(rtf::Document{}, qt);
    EXPECT_TRUE(qt.isEmpty());
    EXPECT_TRUE(qk::ui::fromTextDocument(qt).paragraphs.empty());
}
