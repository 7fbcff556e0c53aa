// The text view's document and the core rich-text model convert both ways without loss,
// and what the user formats in the editor reaches the saved RTF.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

#include "shell/file_util.h"
#include "ui/content/text_view.h"
#include "ui/text/rich_text_document.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"
#include "view/rtf/text_link_colors.h"

namespace rtf = qk::rtf;

namespace {

// Positional flags for bold, italic, underline and strike, then the size in half points (24 is 12
// pt, 21 is 10.5 pt, 48 is 24 pt, as checked below) and an index into the document's font table; a
// colour left empty means none is set.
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

// Indents, spacing and line spacing are in twips and stay zero unless given; mult makes the line
// spacing a multiple, where 240 is single spacing.
rtf::ParagraphFormat paragraph(rtf::Align a, int li = 0, int ri = 0, int fi = 0, int sb = 0,
                               int sa = 0, int sl = 0, bool mult = false) {
    return rtf::ParagraphFormat{a, li, ri, fi, sb, sa, sl, mult};
}

// A named model document; the name goes to SCOPED_TRACE so a failing case can be told apart.
struct Case {
    const char* name;
    rtf::Document doc;
};

// Table, row and cell indices place the paragraph in doc.tables; empty text leaves it with no
// runs, which is how an empty cell is written.
rtf::Paragraph cellParagraph(int table, int row, int cell, const std::string& text) {
    rtf::Paragraph p;
    p.table = table;
    p.row = row;
    p.cell = cell;
    if (!text.empty()) rtf::appendText(p, chars(0, 0, 0, 0, 24, 0), text);
    return p;
}

// A table first and last, pictures in the text and in a cell, a metafile kept as bytes, an
// empty cell and a cell of two paragraphs.
rtf::Document picturesAndTables(const std::vector<rtf::Font>& fonts) {
    rtf::Document doc;
    doc.fonts = fonts;
    // Cell boundaries are cumulative right edges in twips, so {800, 1600, 2400} gives three
    // columns of 800 each, and {1200, 3000} gives the first table two columns.
    doc.tables = {rtf::Table{{rtf::TableRow{{1200, 3000}, -55, 55}}},
                  rtf::Table{{rtf::TableRow{{800, 1600, 2400}, 0, 30},
                              rtf::TableRow{{800, 1600, 2400}, 0, 30}}}};
    // The document opens with a table row, so the conversion must handle a table before any plain
    // paragraph.
    doc.paragraphs.push_back(cellParagraph(0, 0, 0, "首"));
    doc.paragraphs.push_back(cellParagraph(0, 0, 1, ""));
    rtf::Paragraph text;
    rtf::appendText(text, chars(0, 0, 0, 0, 24, 0), "图 ");
    // These PNG bytes are no real image, so the round trip must return them as raw bytes whether
    // or not they decode.
    rtf::appendPicture(doc, text, {},
                       rtf::Picture{rtf::PictureFormat::Png, "not really png", 4, 3, 60, 45});
    // The metafile of 2540 by 1270 HIMETRIC at 50 % shows 48 px wide: 2540 HIMETRIC is one inch,
    // 96 px at 96 dpi, halved.
    rtf::appendPicture(doc, text, {},
                       rtf::Picture{rtf::PictureFormat::Wmf, std::string("\xd7\xcd\0\1", 4), 2540,
                                    1270, 0, 0, 50, 50, 8});
    doc.paragraphs.push_back(text);
    doc.paragraphs.push_back(cellParagraph(1, 0, 0, "a"));
    // Two paragraphs in the same cell (1, 0, 1) make a cell of two blocks, with b1 first.
    doc.paragraphs.push_back(cellParagraph(1, 0, 1, "b1"));
    doc.paragraphs.push_back(cellParagraph(1, 0, 1, "b2"));
    doc.paragraphs.push_back(cellParagraph(1, 0, 2, "c"));
    // Row 1 starts with an empty cell, then a cell holding only a picture.
    doc.paragraphs.push_back(cellParagraph(1, 1, 0, ""));
    rtf::Paragraph pictureCell = cellParagraph(1, 1, 1, "");
    rtf::appendPicture(doc, pictureCell, {},
                       rtf::Picture{rtf::PictureFormat::Jpeg, "jpeg", 8, 8, 120, 120, 50, 50});
    doc.paragraphs.push_back(pictureCell);
    doc.paragraphs.push_back(cellParagraph(1, 1, 2, "z"));
    return doc;
}

std::vector<Case> cases() {
    // Charset 134 is the RTF code for GB2312 and Arial uses charset 0; the font indices used below
    // are 0 for 宋体, 1 for Arial and 2 for 黑体.
    const std::vector<rtf::Font> fonts = {{"宋体", 134}, {"Arial", 0}, {"黑体", 134}};
    const rtf::Color red{255, 0, 0};
    const rtf::Color yellow{255, 255, 0};
    // Each case is {fonts, paragraphs, third member}; the link case fills the third member with a
    // link table string that must come back unchanged, and its runs use the four link colours plus
    // plain black so each colour is told apart. Line spacing 300 and -330 follow the RTF rule that
    // a positive value is a minimum and a negative one is exact. The emoji run holds a character
    // beyond the Basic Multilingual Plane, and the two empty paragraphs test blocks with no runs.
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
        {"pictures_and_tables", picturesAndTables(fonts)},
    };
}

} // namespace

TEST(RichTextDocument, ModelToQtAndBackKeepsEverything) {
    for (Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // normalize puts the expected model in the canonical form that fromTextDocument gives, so
        // the whole-struct comparison does not fail on equivalent encodings.
        rtf::normalize(c.doc);
        QTextDocument qt;
        qk::ui::toTextDocument(c.doc, qt);
        rtf::Document back = qk::ui::fromTextDocument(qt);
        // On a mismatch both documents are printed as RTF, which is easier to compare than the
        // structs.
        EXPECT_EQ(back, c.doc) << rtf::writeRtf(back) << "\n---\n" << rtf::writeRtf(c.doc);
    }
}

TEST(RichTextDocument, QtDocumentShowsTheFormats) {
    // Case 1 is every_character_attribute: seven runs in one centred paragraph.
    rtf::Document doc = cases()[1].doc;
    // The added paragraph has a 300-twip left indent and a line break inside one run.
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
    // Masking keeps only the horizontal bits, so other alignment flags on the block do not break
    // the check.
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
    // Font index 2 maps to 黑体 through doc.fonts.
    EXPECT_EQ(formatAt("十点五磅").fontFamilies().toStringList(), QStringList{"黑体"});
    QTextCharFormat last = formatAt("红底黄");
    EXPECT_EQ(last.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(last.background().color(), QColor(255, 255, 0));
    // 48 half points give 24 pt.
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
    // setBlockFormat after the text centres the first block, which becomes paragraph 0 of the
    // model.
    cursor.setBlockFormat(centred);
    // The new block takes the normal character format, so its first run matches the plain format.
    cursor.insertBlock(QTextBlockFormat(), normal);
    cursor.insertText(QString::fromUtf8("正文 "), normal);
    QTextCharFormat bold = normal;
    bold.setFontWeight(QFont::Bold);
    // Bold with this near-blue foreground; textLinkKind below classifies that colour as a catalog
    // link.
    bold.setForeground(QColor(3, 3, 253));
    cursor.insertText(QString::fromUtf8("链接"), bold);

    rtf::Document model = qk::ui::fromTextDocument(edited);
    ASSERT_EQ(model.paragraphs.size(), 2u);
    EXPECT_EQ(model.paragraphs[0].format.align, rtf::Align::Center);
    // Two runs, "正文 " in the plain format and "链接" in the bold one, split where the format
    // changes.
    ASSERT_EQ(model.paragraphs[1].runs.size(), 2u);
    const rtf::Run& link = model.paragraphs[1].runs[1];
    EXPECT_EQ(link.text, "链接");
    EXPECT_TRUE(link.format.bold);
    EXPECT_EQ(rtf::textLinkKind(link.format.color), rtf::TextLinkKind::Catalog);

    // The model goes out through the RTF writer and back through the reader, then into a new
    // QTextDocument; both its text and its model must match the edited ones.
    std::string saved = rtf::writeRtf(model);
    rtf::Document loaded;
    ASSERT_TRUE(rtf::readRtf(saved, loaded).ok());
    QTextDocument shown;
    qk::ui::toTextDocument(loaded, shown);
    EXPECT_EQ(shown.toPlainText().toStdString(), edited.toPlainText().toStdString());
    EXPECT_EQ(qk::ui::fromTextDocument(shown), model);
}

TEST(RichTextDocument, EmptyEditorGivesNoParagraphs) {
    // A fresh QTextDocument always has one empty block, yet no paragraphs come out of it.
    QTextDocument empty;
    EXPECT_TRUE(qk::ui::fromTextDocument(empty).paragraphs.empty());
    QTextDocument qt;
    // An empty model gives an empty Qt document, which in turn gives no paragraphs.
    qk::ui::toTextDocument(rtf::Document{}, qt);
    EXPECT_TRUE(qt.isEmpty());
    EXPECT_TRUE(qk::ui::fromTextDocument(qt).paragraphs.empty());
}

TEST(RichTextDocument, PicturesShowAsImagesAndTablesAsTables) {
    // The last case is pictures_and_tables.
    rtf::Document doc = cases().back().doc;
    QTextDocument qt;
    qk::ui::toTextDocument(doc, qt);
    std::vector<QTextTable*> tables;
    // Only the root frame's direct child frames are walked, so the two tables are found in
    // document order.
    for (auto it = qt.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) tables.push_back(t);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[1]->rows(), 2);
    EXPECT_EQ(tables[1]->columns(), 3);
    // Cell (0, 1) holds b1 and b2; its first block is b1.
    EXPECT_EQ(tables[1]->cellAt(0, 1).firstCursorPosition().block().text(), "b1");
    // 800 twips a column at 96 dpi.
    const auto widths = tables[1]->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 800 / 15.0);
    // The pictures are image resources of their shown size; a metafile shows as a frame.
    std::vector<QTextImageFormat> images;
    // Walking every block in order also enters table cells, so the JPEG in a cell is counted after
    // the two pictures in the text paragraph: PNG, metafile, JPEG.
    for (QTextBlock b = qt.begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f)
            if (f.fragment().charFormat().isImageFormat())
                images.push_back(f.fragment().charFormat().toImageFormat());
    ASSERT_EQ(images.size(), 3u);
    EXPECT_DOUBLE_EQ(images[0].width(), 4.0);
    EXPECT_DOUBLE_EQ(images[1].width(), 48.0); // 2540 HIMETRIC = 1 inch, at 50 %
    // Every image name resolves to a non-null resource, including the PNG whose bytes do not
    // decode.
    for (const QTextImageFormat& f : images) {
        const QImage shown =
            qt.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        EXPECT_FALSE(shown.isNull()) << f.name().toStdString();
    }
    // A picture pasted into the editor is saved as PNG.
    QTextCursor c(&qt);
    c.movePosition(QTextCursor::End);
    QImage dot(3, 2, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    // The pasted image exists only as a document resource, with no bytes in the model, so
    // fromTextDocument must encode it.
    qt.addResource(QTextDocument::ImageResource, QUrl("pasted:1"), dot);
    QTextImageFormat pasted;
    pasted.setName("pasted:1");
    c.insertImage(pasted);
    rtf::Document back = qk::ui::fromTextDocument(qt);
    // The three pictures of the model plus the pasted one, which comes last.
    ASSERT_EQ(back.pictures.size(), 4u);
    EXPECT_EQ(back.pictures[3].format, rtf::PictureFormat::Png);
    QImage decoded;
    // Decoding the saved bytes as PNG and getting 3 by 2 shows the image itself was written.
    ASSERT_TRUE(decoded.loadFromData(QByteArray::fromStdString(back.pictures[3].data), "PNG"));
    EXPECT_EQ(decoded.size(), QSize(3, 2));
}

// A document as a word processor writes it: LibreOffice turns an HTML page with a picture and
// a three-column table into RTF. The text view shows the picture and the table with its
// columns lined up, and saving without edits keeps the picture's bytes and the table.
TEST(RichTextDocument, LibreOfficeDocumentKeepsItsPictureAndTable) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The test needs an external converter and is skipped where none is found on PATH.
    if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A solid colour lets the shown picture be checked by a single pixel.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(picture.save(dir.filePath("pic.png"), "PNG"));
    QFile html(dir.filePath("doc.html"));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><body><p>Before the picture</p><p><img src=\"pic.png\" width=\"40\" "
               "height=\"30\"></p><table border=\"1\"><tr><td>Name</td><td>Kind</td>"
               "<td>Size</td></tr><tr><td>alpha</td><td>one</td><td>12</td></tr><tr>"
               "<td>a much longer name</td><td>two</td><td>345</td></tr></table>"
               "<p>After the table</p></body></html>");
    html.close();
    QProcess lo;
    lo.setProcessChannelMode(QProcess::MergedChannels);
    // A user profile inside the temporary folder keeps the conversion apart from the user's own
    // profile; the filter name makes Writer import the page as a text document.
    lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                       QStringLiteral("--headless"), QStringLiteral("--infilter=HTML (StarWriter)"),
                       QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                       QStringLiteral("--outdir"), dir.path(), dir.filePath("doc.html")});
    // The wait allows up to 180 s, and the merged output is printed if it fails.
    ASSERT_TRUE(lo.waitForFinished(180000)) << lo.readAll().toStdString();
    const std::filesystem::path rtfFile = dir.filePath("doc.rtf").toStdString();
    std::string written;
    ASSERT_TRUE(qk::fileutil::readFile(rtfFile, written)) << lo.readAll().toStdString();
    rtf::Document original;
    ASSERT_TRUE(rtf::readRtf(written, original).ok());
    // The test goes on only if the reader found exactly one picture, the one from pic.png.
    ASSERT_EQ(original.pictures.size(), 1u) << "LibreOffice wrote no picture we read";

    qk::ui::RichTextView view;
    view.resize(800, 600);
    ASSERT_TRUE(view.loadFile(rtfFile, false));
    view.setVisible(true); // the widget itself: show() is the content view's
    // Processing events lets the edit lay out the document, which cursorRect below depends on.
    QApplication::processEvents();
    auto* edit = view.findChild<QTextEdit*>(QStringLiteral("RichEdit1"));
    ASSERT_NE(edit, nullptr);
    QTextDocument& qt = *edit->document();
    QTextTable* table = nullptr;
    std::optional<QTextImageFormat> image;
    // Child frames are checked for a table; blocks lying directly in the root frame are scanned
    // fragment by fragment, and the last image found is kept.
    for (auto it = qt.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) table = t;
        if (it.currentFrame()) continue;
        for (auto f = it.currentBlock().begin(); !f.atEnd(); ++f)
            if (f.fragment().charFormat().isImageFormat())
                image = f.fragment().charFormat().toImageFormat();
    }
    ASSERT_TRUE(image.has_value());
    const QImage shown =
        qt.resource(QTextDocument::ImageResource, QUrl(image->name())).value<QImage>();
    ASSERT_FALSE(shown.isNull());
    // The centre pixel of the 40 by 30 picture must have the fill colour, so the image really
    // decoded.
    EXPECT_EQ(shown.pixelColor(20, 15), QColor(200, 30, 30));
    // Within 1 px, since the size passes through RTF units and may round.
    EXPECT_NEAR(image->width(), 40.0, 1.0);
    EXPECT_NEAR(image->height(), 30.0, 1.0);

    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(2, 0).firstCursorPosition().block().text(), "a much longer name");
    // Columns line up: each column's cells start at the same x on screen in every row, left
    // to right.
    auto cellX = [&](int r, int c) {
        // The x of the cursor at the start of the cell, in the edit's coordinates.
        return edit->cursorRect(table->cellAt(r, c).firstCursorPosition()).x();
    };
    for (int c = 0; c < 3; ++c) {
        for (int r = 1; r < 3; ++r)
            EXPECT_EQ(cellX(r, c), cellX(0, c)) << "row " << r << " column " << c;
        if (c > 0) {
            EXPECT_GT(cellX(0, c), cellX(0, c - 1)) << "column " << c;
        }
    }

    // Saved without edits: the picture's bytes and the table come back.
    rtf::Document saved;
    // richText() is the view's RTF as it would be saved; reading it back gives a model to compare
    // with LibreOffice's.
    ASSERT_TRUE(rtf::readRtf(view.richText(), saved).ok());
    ASSERT_EQ(saved.pictures.size(), 1u);
    EXPECT_EQ(saved.pictures[0].data, original.pictures[0].data);
    EXPECT_EQ(saved.pictures[0].format, original.pictures[0].format);
    EXPECT_EQ(saved.tables, original.tables);
    EXPECT_EQ(rtf::plainText(saved), rtf::plainText(original));
    // Tabs part cells and newlines part rows in the plain text, so the first two rows read as one
    // tab-separated stretch.
    EXPECT_NE(rtf::plainText(saved).find("Name\tKind\tSize\nalpha\tone\t12"), std::string::npos)
        << rtf::plainText(saved);
}
