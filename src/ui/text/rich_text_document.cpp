/*
 * Converts between the core rich-text model and a QTextDocument in both directions. toTextDocument
 * writes plain paragraphs as blocks and gathers consecutive paragraphs of one table into a
 * QTextTable. fromTextDocument walks the root frame back into paragraphs, tables and pictures.
 * What Qt has no field for is kept in user properties on formats and on the document: charsets,
 * picture bytes and metrics, table row edges, the font and link tables, and marks on the empty
 * blocks Qt forces around tables. The reverse walk reads these properties so the round trip can
 * restore them.
 */
#include "ui/text/rich_text_document.h"

#include <QBrush>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace qk::ui {
namespace {

// Properties that carry what QTextDocument has no place for.
constexpr int kCharsetProperty = QTextFormat::UserProperty + 1;
// On an image: the picture as the model holds it, so an unchanged picture saves byte for byte.
constexpr int kPictureDataProperty = QTextFormat::UserProperty + 2;
constexpr int kPictureFormatProperty = QTextFormat::UserProperty + 3;
constexpr int kPictureMetricsProperty = QTextFormat::UserProperty + 4; // QList<int>
// On a table: its rows' definitions (edges in twips); on a block: only there because the
// document needs a block before or after a table, not a paragraph of the model.
constexpr int kTableRowsProperty = QTextFormat::UserProperty + 5;
constexpr int kFillerBlockProperty = QTextFormat::UserProperty + 6;
// Image resources are named "qkpict:<n>", where n is the picture's index in the model.
constexpr const char* kPictureScheme = "qkpict";
constexpr const char* kFontTableProperty = "qkFontTable";
constexpr const char* kLinkTableProperty = "qkLinkTable";

// 1440 twips per inch divided by 96 pixels per inch gives 15.
constexpr double kTwipsPerPixel = 15.0;

double toPixels(int twips) {
    return twips / kTwipsPerPixel;
}
// Rounds to the nearest twip: 10.4 px gives 156 twips, and 0.03 px gives 0.
int toTwips(double pixels) {
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

QString toQString(const std::string& utf8) {
    QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Inside a block a line break is the line separator; '\r' would split the block.
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // '\n' has already become a line separator here, so "a\r\nb" ends up as "a", U+2028, "b", and
    // a lone '\r' simply disappears.
    s.remove(QLatin1Char('\r'));
    return s;
}

// Reverses toQString for text read from fragments. A '\r' dropped on the way in does not come
// back, so "\r\n" returns as "\n".
std::string fromQString(QString s) {
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    s.remove(QChar::ObjectReplacementCharacter); // pictures are read from their formats
    QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QTextBlockFormat blockFormat(const rtf::ParagraphFormat& p) {
    QTextBlockFormat f;
    // Only these four alignments are mapped; any other value leaves the block's alignment unset.
    switch (p.align) {
    case rtf::Align::Left:
        f.setAlignment(Qt::AlignLeft);
        break;
    case rtf::Align::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case rtf::Align::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case rtf::Align::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    f.setLeftMargin(toPixels(p.leftIndent));
    f.setRightMargin(toPixels(p.rightIndent));
    f.setTextIndent(toPixels(p.firstIndent));
    f.setTopMargin(toPixels(p.spaceBefore));
    f.setBottomMargin(toPixels(p.spaceAfter));
    // lineSpacing 0 leaves the line height alone. With lineMultiple the value is in 240ths of a
    // line, so 360 becomes 150% proportional. A positive value is a minimum in twips (300 gives at
    // least 20 px); a negative one is exact (-300 gives exactly 20 px).
    if (p.lineSpacing != 0) {
        if (p.lineMultiple)
            f.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing > 0)
            f.setLineHeight(toPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(toPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    return f;
}

rtf::ParagraphFormat paragraphFormat(const QTextBlockFormat& f) {
    rtf::ParagraphFormat p;
    // The order matters: center, right, justify. Left, or no alignment at all, keeps p.align's
    // default.
    const Qt::Alignment h = f.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        p.align = rtf::Align::Center;
    else if (h & Qt::AlignRight)
        p.align = rtf::Align::Right;
    else if (h & Qt::AlignJustify)
        p.align = rtf::Align::Justify;
    p.leftIndent = toTwips(f.leftMargin());
    p.rightIndent = toTwips(f.rightMargin());
    p.firstIndent = toTwips(f.textIndent());
    p.spaceBefore = toTwips(f.topMargin());
    p.spaceAfter = toTwips(f.bottomMargin());
    // The inverse of blockFormat: 150% gives 360 with lineMultiple set, and a 0% proportional
    // height gives 0 with no multiple. Other height types, such as single height, leave spacing at
    // 0.
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        p.lineSpacing = static_cast<int>(std::lround(f.lineHeight() * 240.0 / 100.0));
        p.lineMultiple = p.lineSpacing != 0;
        break;
    case QTextBlockFormat::MinimumHeight:
        p.lineSpacing = toTwips(f.lineHeight());
        break;
    case QTextBlockFormat::FixedHeight:
        p.lineSpacing = -toTwips(f.lineHeight());
        break;
    default:
        break;
    }
    return p;
}

QTextCharFormat charFormat(const rtf::CharFormat& c, const rtf::Document& doc) {
    QTextCharFormat f;
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    f.setFontPointSize(c.sizeHalfPoints / 2.0);
    if (c.font >= 0 && static_cast<std::size_t>(c.font) < doc.fonts.size()) {
        const rtf::Font& font = doc.fonts[c.font];
        f.setFontFamilies(QStringList{QString::fromUtf8(font.name.c_str())});
        f.setProperty(kCharsetProperty, font.charset);
    }
    if (c.color) f.setForeground(QColor(c.color->r, c.color->g, c.color->b));
    if (c.background) f.setBackground(QColor(c.background->r, c.background->g, c.background->b));
    return f;
}

// No colour when the property is missing or its brush is NoBrush, so uncoloured runs stay
// uncoloured in the model rather than turning black. Alpha is dropped.
std::optional<rtf::Color> brushColor(const QTextCharFormat& f, int property) {
    if (!f.hasProperty(property)) return std::nullopt;
    QBrush brush = f.brushProperty(property);
    if (brush.style() == Qt::NoBrush) return std::nullopt;
    QColor c = brush.color();
    return rtf::Color{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue())};
}

// Anything from DemiBold upward counts as bold. The size falls back to the document default font,
// and 10.5 pt becomes 21 half-points. When the point size is not positive (a pixel-sized default
// font reports -1), the model's default size is kept.
rtf::CharFormat runFormat(const QTextCharFormat& f, const QFont& defaultFont, rtf::Document& doc) {
    rtf::CharFormat c;
    c.bold = f.fontWeight() >= QFont::DemiBold;
    c.italic = f.fontItalic();
    c.underline = f.fontUnderline();
    c.strike = f.fontStrikeOut();
    double points =
        f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : defaultFont.pointSizeF();
    if (points > 0) c.sizeHalfPoints = static_cast<int>(std::lround(points * 2));
    QString family;
    QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        family = families.first();
    else
        family = defaultFont.family();
    // A format without a stored charset (text typed or pasted in the editor) is treated as GB2312.
    int charset =
        f.hasProperty(kCharsetProperty) ? f.intProperty(kCharsetProperty) : rtf::kCharsetGb2312;
    if (!family.isEmpty()) {
        std::string name = fromQString(family);
        c.font = -1;
        // Matches name and charset together. There is no break, so with duplicate entries the last
        // one wins. An unknown pair is appended, so the model's font table grows during
        // conversion.
        for (std::size_t i = 0; i < doc.fonts.size(); ++i)
            if (doc.fonts[i].name == name && doc.fonts[i].charset == charset)
                c.font = static_cast<int>(i);
        if (c.font < 0) {
            doc.fonts.push_back(rtf::Font{name, charset});
            c.font = static_cast<int>(doc.fonts.size() - 1);
        }
    }
    c.color = brushColor(f, QTextFormat::ForegroundBrush);
    c.background = brushColor(f, QTextFormat::BackgroundBrush);
    return c;
}

// ---- Pictures --------------------------------------------------------------------------

// The picture's size on screen in pixels: the goal size (twips) scaled, else its source size
// (pixels for bitmaps, HIMETRIC for metafiles).
QSizeF shownSize(const rtf::Picture& p, const QImage& image) {
    // Worked example: goalWidth 1500 twips gives 100 px, and scaleX 50 then gives 50 px. A
    // metafile with sourceWidth 2540 HIMETRIC and no goal size gives 96 px. Each side is at least
    // 1 px.
    const bool metafile =
        p.format == rtf::PictureFormat::Wmf || p.format == rtf::PictureFormat::Emf;
    double w = p.goalWidth > 0     ? toPixels(p.goalWidth)
               : metafile          ? p.sourceWidth * 96.0 / 2540.0
               : p.sourceWidth > 0 ? p.sourceWidth
                                   : image.width();
    double h = p.goalHeight > 0     ? toPixels(p.goalHeight)
               : metafile           ? p.sourceHeight * 96.0 / 2540.0
               : p.sourceHeight > 0 ? p.sourceHeight
                                    : image.height();
    w = w * p.scaleX / 100.0;
    h = h * p.scaleY / 100.0;
    return QSizeF(std::max(w, 1.0), std::max(h, 1.0));
}

// What the view shows: the picture itself, or for a metafile (no reader for it here) a framed
// box of its size.
QImage displayImage(const rtf::Picture& p, QSizeF size) {
    // Only PNG and JPEG are decoded. The byte count is capped at INT32_MAX because loadFromData
    // takes an int length.
    QImage image;
    if (p.format == rtf::PictureFormat::Png || p.format == rtf::PictureFormat::Jpeg)
        image.loadFromData(reinterpret_cast<const uchar*>(p.data.data()),
                           static_cast<int>(std::min<std::size_t>(p.data.size(), INT32_MAX)));
    if (!image.isNull()) return image;
    // The placeholder box is clamped to 8..4000 px a side, filled light grey, with a one-pixel
    // darker border.
    const QSize box(std::clamp(static_cast<int>(size.width()), 8, 4000),
                    std::clamp(static_cast<int>(size.height()), 8, 4000));
    image = QImage(box, QImage::Format_RGB32);
    image.fill(QColor(235, 235, 235));
    QPainter painter(&image);
    painter.setPen(QColor(150, 150, 150));
    painter.drawRect(0, 0, box.width() - 1, box.height() - 1);
    return image;
}

// Registers the display image as a resource under the picture's URL. The format's explicit width
// and height make the view show the computed size, not the placeholder's clamped size or a
// bitmap's natural size.
QTextImageFormat imageFormat(const rtf::Picture& p, int index, QTextDocument& target) {
    const QUrl name(QStringLiteral("%1:%2").arg(QLatin1String(kPictureScheme)).arg(index));
    QImage probe;
    if (p.format == rtf::PictureFormat::Png || p.format == rtf::PictureFormat::Jpeg)
        probe.loadFromData(reinterpret_cast<const uchar*>(p.data.data()),
                           static_cast<int>(std::min<std::size_t>(p.data.size(), INT32_MAX)));
    const QSizeF size = shownSize(p, probe);
    target.addResource(QTextDocument::ImageResource, name, displayImage(p, size));
    QTextImageFormat f;
    f.setName(name.toString());
    f.setWidth(size.width());
    f.setHeight(size.height());
    f.setProperty(kPictureDataProperty,
                  QByteArray(p.data.data(), static_cast<qsizetype>(p.data.size())));
    f.setProperty(kPictureFormatProperty, static_cast<int>(p.format));
    // The seven metrics are stored in this fixed order, which pictureOf reads back by index.
    // pictureOf ignores the list unless it has exactly seven entries.
    f.setProperty(
        kPictureMetricsProperty,
        QVariant::fromValue(QList<int>{p.sourceWidth, p.sourceHeight, p.goalWidth, p.goalHeight,
                                       p.scaleX, p.scaleY, p.metafileMapping}));
    return f;
}

// The model's picture for an image of the document. One that came from the model keeps its
// bytes and sizes unless the editor resized it; one pasted in is stored as PNG.
std::optional<rtf::Picture> pictureOf(const QTextImageFormat& f, const QTextDocument& doc) {
    rtf::Picture p;
    if (f.hasProperty(kPictureDataProperty)) {
        const QByteArray bytes = f.property(kPictureDataProperty).toByteArray();
        p.data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // The stored integer is clamped to 0..3 before the cast.
        p.format = static_cast<rtf::PictureFormat>(
            std::clamp(f.intProperty(kPictureFormatProperty), 0, 3));
        const QList<int> m = f.property(kPictureMetricsProperty).value<QList<int>>();
        if (m.size() == 7) {
            p.sourceWidth = m[0];
            p.sourceHeight = m[1];
            p.goalWidth = m[2];
            p.goalHeight = m[3];
            p.scaleX = m[4];
            p.scaleY = m[5];
            p.metafileMapping = m[6];
        }
        // The size implied by the stored metrics is compared with the format's current size; more
        // than half a pixel of difference counts as an editor resize. The goal size is then
        // rewritten from the current size with scales reset to 100, e.g. a 200 px wide image gives
        // goalWidth 3000. Otherwise the metrics are returned exactly as stored.
        const QSizeF was = shownSize(p, QImage());
        if ((f.width() > 0 && std::abs(f.width() - was.width()) > 0.5) ||
            (f.height() > 0 && std::abs(f.height() - was.height()) > 0.5)) {
            p.goalWidth = toTwips(f.width() > 0 ? f.width() : was.width());
            p.goalHeight = toTwips(f.height() > 0 ? f.height() : was.height());
            p.scaleX = p.scaleY = 100;
        }
        return p;
    }
    // A picture pasted in the editor has no stored bytes. Its resource, a QImage or QPixmap, is
    // encoded as PNG, with the source size in pixels and the goal size taken from the shown size.
    // If the resource is missing or encoding fails, the result is nullopt and the caller skips the
    // image.
    const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage image = res.value<QImage>();
    if (image.isNull()) image = res.value<QPixmap>().toImage();
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    p.data.assign(png.constData(), static_cast<std::size_t>(png.size()));
    p.sourceWidth = image.width();
    p.sourceHeight = image.height();
    p.goalWidth = toTwips(f.width() > 0 ? f.width() : image.width());
    p.goalHeight = toTwips(f.height() > 0 ? f.height() : image.height());
    return p;
}

// ---- Tables ----------------------------------------------------------------------------

// "left,gap,edge,edge...;" per row.
QString encodeRows(const rtf::Table& t) {
    QStringList rows;
    for (const rtf::TableRow& r : t.rows) {
        QStringList cols{QString::number(r.leftEdge), QString::number(r.cellGap)};
        for (int edge : r.cellRight)
            cols << QString::number(edge);
        rows << cols.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';'));
}

// Any row with fewer than two fields empties the whole result, which readTable treats as a
// row-count mismatch and rebuilds from the columns. Fields that are not numbers read as 0.
std::vector<rtf::TableRow> decodeRows(const QString& text) {
    std::vector<rtf::TableRow> rows;
    if (text.isEmpty()) return rows;
    for (const QString& row : text.split(QLatin1Char(';'))) {
        const QStringList cols = row.split(QLatin1Char(','));
        if (cols.size() < 2) return {};
        rtf::TableRow r;
        r.leftEdge = cols[0].toInt();
        r.cellGap = cols[1].toInt();
        for (qsizetype i = 2; i < cols.size(); ++i)
            r.cellRight.push_back(cols[i].toInt());
        rows.push_back(std::move(r));
    }
    return rows;
}

// fromTextDocument skips a block marked this way only while it is still empty. Once text is typed
// into it, it becomes an ordinary paragraph.
void markFiller(QTextCursor& cursor) {
    QTextBlockFormat f = cursor.blockFormat();
    f.setProperty(kFillerBlockProperty, true);
    cursor.setBlockFormat(f);
}

} // namespace

void toTextDocument(const rtf::Document& source, QTextDocument& target) {
    target.clear();
    QStringList fonts;
    for (const rtf::Font& f : source.fonts)
        fonts << QString::number(f.charset) + QLatin1Char('|') + QString::fromUtf8(f.name.c_str());
    // Each font is stored as "charset|name". The reader splits at the first '|', so a name
    // containing '|' survives the round trip.
    target.setProperty(kFontTableProperty, fonts);
    target.setProperty(kLinkTableProperty, QString::fromUtf8(source.linkTable.c_str()));

    QTextCursor cursor(&target);
    // The whole load is one edit block; its undo history is cleared once loading ends.
    cursor.beginEditBlock();
    // The block under the cursor is still unused: the document's first, or the one Qt keeps
    // after a table.
    bool blockFree = true;
    // A negative picture index means text. A picture index past the picture list drops the run
    // silently.
    auto insertRuns = [&](QTextCursor& c, const rtf::Paragraph& p) {
        for (const rtf::Run& r : p.runs) {
            if (r.picture >= 0 && static_cast<std::size_t>(r.picture) < source.pictures.size())
                c.insertImage(imageFormat(source.pictures[static_cast<std::size_t>(r.picture)],
                                          r.picture, target));
            else if (r.picture < 0)
                c.insertText(toQString(r.text), charFormat(r.format, source));
        }
    };
    // The block's character format comes from the first text run, or is the default when the
    // paragraph is empty or starts with a picture. reuse formats the block already under the
    // cursor instead of inserting one: the document's first block, the block after a table, or a
    // cell's initial block. Without it, each of those would become an extra empty paragraph.
    auto startBlock = [&](QTextCursor& c, const rtf::Paragraph& p, bool reuse) {
        QTextBlockFormat bf = blockFormat(p.format);
        QTextCharFormat blockChars = p.runs.empty() || p.runs.front().picture >= 0
                                         ? charFormat(rtf::CharFormat{}, source)
                                         : charFormat(p.runs.front().format, source);
        if (reuse) {
            c.setBlockFormat(bf);
            c.setBlockCharFormat(blockChars);
        } else {
            c.insertBlock(bf, blockChars);
        }
    };
    const auto& paragraphs = source.paragraphs;
    for (std::size_t i = 0; i < paragraphs.size();) {
        const rtf::Paragraph& p = paragraphs[i];
        // A paragraph that names a missing table, or one with no rows, is written as a plain
        // paragraph.
        const bool inTable = p.table >= 0 &&
                             static_cast<std::size_t>(p.table) < source.tables.size() &&
                             !source.tables[static_cast<std::size_t>(p.table)].rows.empty();
        if (!inTable) {
            startBlock(cursor, p, blockFree);
            blockFree = false;
            insertRuns(cursor, p);
            ++i;
            continue;
        }
        const rtf::Table& table = source.tables[static_cast<std::size_t>(p.table)];
        // Only consecutive paragraphs with the same table index are grouped. A later stretch with
        // the same index becomes a separate QTextTable.
        std::size_t end = i;
        while (end < paragraphs.size() && paragraphs[end].table == p.table)
            ++end;
        int columns = 1;
        for (const rtf::TableRow& r : table.rows)
            columns = std::max(columns, static_cast<int>(r.cellRight.size()));
        const int rows = static_cast<int>(table.rows.size());
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setCellSpacing(0);
        // Cell padding comes from the first row's gap, at least 30 twips (2 px). The left margin
        // comes from its left edge, with negative edges raised to 0, so -108 gives no margin.
        tf.setCellPadding(toPixels(std::max(table.rows.front().cellGap, 30)));
        tf.setLeftMargin(toPixels(std::max(table.rows.front().leftEdge, 0)));
        tf.setAlignment(Qt::AlignLeft);
        // Column widths from the widest row's cell edges.
        const rtf::TableRow* widest = &table.rows.front();
        for (const rtf::TableRow& r : table.rows)
            if (r.cellRight.size() > widest->cellRight.size()) widest = &r;
        QList<QTextLength> widths;
        // Each width is the distance between consecutive edges, at least 15 twips: leftEdge 0 with
        // edges 1440 and 2880 gives two 96 px columns. When every row's edge list is empty, one
        // 1440-twip (96 px) column is added.
        int left = widest->leftEdge;
        for (int edge : widest->cellRight) {
            widths << QTextLength(QTextLength::FixedLength, toPixels(std::max(edge - left, 15)));
            left = edge;
        }
        while (widths.size() < columns)
            widths << QTextLength(QTextLength::FixedLength, toPixels(1440));
        tf.setColumnWidthConstraints(widths);
        // The exact row definitions are saved so readTable can return them unchanged as long as
        // the row count still matches.
        tf.setProperty(kTableRowsProperty, encodeRows(table));
        if (blockFree) markFiller(cursor); // Qt keeps a block before the table
        QTextTable* qt = cursor.insertTable(rows, columns, tf);
        int lastRow = -1, lastCell = -1;
        QTextCursor cell;
        for (std::size_t k = i; k < end; ++k) {
            const rtf::Paragraph& cp = paragraphs[k];
            // Out-of-range row or cell numbers fold into the last row or column. Consecutive
            // paragraphs of one cell continue in that cell: the first reuses the cell's initial
            // block, and later ones insert new blocks after it.
            const int r = std::clamp(cp.row, 0, rows - 1);
            const int c = std::clamp(cp.cell, 0, columns - 1);
            const bool sameCell = r == lastRow && c == lastCell;
            if (!sameCell) cell = qt->cellAt(r, c).firstCursorPosition();
            startBlock(cell, cp, !sameCell);
            insertRuns(cell, cp);
            lastRow = r;
            lastCell = c;
        }
        // Qt keeps a block after every table. The cursor moves there, marks it as filler and
        // leaves it free, so the next paragraph reuses it. If the table ends the document, the
        // block stays empty and the reader skips it.
        cursor = qt->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        markFiller(cursor);
        blockFree = true;
        i = end;
    }
    cursor.endEditBlock();
    // Loading is not an edit: nothing to undo, nothing changed yet.
    target.clearUndoRedoStacks();
    target.setModified(false);
}

rtf::Document fromTextDocument(const QTextDocument& source) {
    rtf::Document doc;
    for (const QString& entry : source.property(kFontTableProperty).toStringList()) {
        qsizetype bar = entry.indexOf(QLatin1Char('|'));
        if (bar < 0) continue;
        // Entries without a '|' are skipped.
        doc.fonts.push_back(rtf::Font{fromQString(entry.mid(bar + 1)), entry.left(bar).toInt()});
    }
    doc.linkTable = fromQString(source.property(kLinkTableProperty).toString());

    // A block's length counts its separator, so one block of length 1 is an empty editor. The
    // result then holds only the font and link tables.
    if (source.blockCount() == 1 && source.begin().length() <= 1) return doc;
    const QFont defaultFont = source.defaultFont();

    auto readBlock = [&](const QTextBlock& block) {
        rtf::Paragraph p;
        p.format = paragraphFormat(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat cf = fragment.charFormat();
            if (cf.isImageFormat()) {
                // Neighbouring images of one format share a fragment: one picture each.
                std::optional<rtf::Picture> pic = pictureOf(cf.toImageFormat(), source);
                if (!pic) continue;
                // Adjacent images with the same format share one fragment, one character each, so
                // a fragment of length 3 adds the same picture three times.
                for (int n = 0; n < fragment.length(); ++n)
                    rtf::appendPicture(doc, p, rtf::CharFormat{}, *pic);
                continue;
            }
            rtf::CharFormat format = runFormat(cf, defaultFont, doc);
            rtf::appendText(p, format, fromQString(fragment.text()));
        }
        rtf::normalize(p);
        return p;
    };
    // Blocks of a frame in order; frames other than tables (none are made here) are read flat.
    std::function<void(QTextFrame::iterator, int, int, int)> readFrame;
    // Nested frames are read flat with the table, row and cell passed down. Filler blocks are
    // skipped only outside tables, so empty paragraphs inside cells are kept.
    readFrame = [&](QTextFrame::iterator it, int table, int row, int cell) {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* frame = it.currentFrame()) {
                readFrame(frame->begin(), table, row, cell);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (table < 0 && block.blockFormat().boolProperty(kFillerBlockProperty) &&
                block.length() <= 1)
                continue;
            rtf::Paragraph p = readBlock(block);
            p.table = table;
            p.row = row;
            p.cell = cell;
            doc.paragraphs.push_back(std::move(p));
        }
    };
    auto readTable = [&](QTextTable& t) {
        rtf::Table table;
        table.rows = decodeRows(t.format().property(kTableRowsProperty).toString());
        // Stored row definitions are used only when their count still equals the table's rows;
        // inserting or deleting rows in the editor discards them. The rebuilt edges add up fixed
        // widths in twips, or 1440 for other widths. Two fixed 96 px columns give edges 1440 and
        // 2880, and every row gets this same definition.
        if (table.rows.size() != static_cast<std::size_t>(t.rows())) {
            // A table made in the editor: edges from the column widths.
            table.rows.clear();
            rtf::TableRow def;
            int edge = 0;
            const QList<QTextLength> widths = t.format().columnWidthConstraints();
            for (int c = 0; c < t.columns(); ++c) {
                const bool fixed =
                    c < widths.size() && widths[c].type() == QTextLength::FixedLength;
                edge += fixed ? toTwips(widths[c].rawValue()) : 1440;
                def.cellRight.push_back(edge);
            }
            table.rows.assign(static_cast<std::size_t>(t.rows()), def);
        }
        const int index = static_cast<int>(doc.tables.size());
        for (int r = 0; r < t.rows(); ++r) {
            rtf::TableRow& def = table.rows[static_cast<std::size_t>(r)];
            // A row is read for the smaller of Qt's column count and its own edge count, and its
            // edge list is cut to match.
            const int cells = std::min(t.columns(), static_cast<int>(def.cellRight.size()));
            def.cellRight.resize(static_cast<std::size_t>(cells));
            for (int c = 0; c < cells; ++c) {
                const std::size_t before = doc.paragraphs.size();
                QTextTableCell cell = t.cellAt(r, c);
                // Under a merged cell, cellAt returns the spanning cell at every covered position.
                // Reading it only at its top-left position keeps its text from repeating; the
                // other positions get the empty paragraph added below.
                if (cell.row() == r && cell.column() == c) readFrame(cell.begin(), index, r, c);
                if (doc.paragraphs.size() == before) { // every cell holds a paragraph
                    rtf::Paragraph empty;
                    empty.table = index;
                    empty.row = r;
                    empty.cell = c;
                    doc.paragraphs.push_back(std::move(empty));
                }
            }
        }
        doc.tables.push_back(std::move(table));
    };
    // At the top level, tables go through readTable, other frames are read flat outside any table,
    // and empty filler blocks are skipped.
    QTextFrame* root = source.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            readTable(*table);
        } else if (QTextFrame* frame = it.currentFrame()) {
            readFrame(frame->begin(), -1, 0, 0);
        } else {
            const QTextBlock block = it.currentBlock();
            if (block.blockFormat().boolProperty(kFillerBlockProperty) && block.length() <= 1)
                continue;
            doc.paragraphs.push_back(readBlock(block));
        }
    }
    return doc;
}

} // namespace qk::ui
