/*
 * Turns a QTextDocument into the GBK text, per-character colours and position map that the link
 * code uses, and reads character colours and hit positions for the view. It also stores the
 * entry's link table on the document as a UTF-8 property, and reads it back.
 */
#include "ui/links/text_link_scan.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "shell/gbk.h"

namespace qk::ui {
namespace {

// The document property the rich-text converter keeps the link table in.
constexpr const char* kLinkTableProperty = "qkLinkTable";

// Text with no foreground set counts as colour 0, the automatic colour. Otherwise the RGB parts
// are packed by view::colorRef, so pure red (255,0,0) gives 0x000000FF in the header's 0x00BBGGRR
// form.
std::uint32_t colourOf(const QTextCharFormat& f) {
    if (!f.hasProperty(QTextFormat::ForegroundBrush)) return 0;
    const QColor c = f.foreground().color();
    return view::colorRef(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                          static_cast<unsigned>(c.blue()));
}

} // namespace

TextLinkScan scanTextLinks(const QTextDocument& doc) {
    TextLinkScan scan;
    // The map has one slot per document position plus one, so the end position of the last block
    // also has a slot.
    scan.charOfPosition.assign(static_cast<std::size_t>(doc.characterCount()) + 1, 0);
    auto addChar = [&](const std::string& gbkChar, std::uint32_t colour) {
        scan.textGbk += gbkChar;
        scan.colours.push_back(colour);
    };
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const std::uint32_t colour = colourOf(frag.charFormat());
            const QString text = frag.text();
            for (int i = 0; i < text.size(); ++i) {
                const int pos = frag.position() + i;
                const auto index = static_cast<int>(scan.colours.size());
                // For a surrogate pair, both UTF-16 positions map to the same character index, and
                // the pair becomes one character of text.
                scan.charOfPosition[static_cast<std::size_t>(pos)] = index;
                QString one(text[i]);
                if (text[i].isHighSurrogate() && i + 1 < text.size()) {
                    one += text[++i];
                    scan.charOfPosition[static_cast<std::size_t>(pos) + 1] = index;
                }
                // A soft line break (Shift+Enter) becomes "\n" with colour 0, just like a
                // paragraph end.
                if (one[0] == QChar::LineSeparator) {
                    addChar("\n", 0);
                    continue;
                }
                std::string g = gbk::fromUtf8(one.toStdString());
                // One unit per character, so that positions stay in step with the colours.
                if (g.empty() || g.size() > 2) g.assign(1, '?');
                addChar(g, colour);
            }
        }
        // Each block's end position maps to the index of the "\n" added for it. For a first block
        // "ab": 'a'→0, 'b'→1, position 2→2 ("\n").
        const int end = block.position() + block.length() - 1;
        scan.charOfPosition[static_cast<std::size_t>(end)] = static_cast<int>(scan.colours.size());
        addChar("\n", 0);
    }
    return scan;
}

// Finds the fragment holding `position` in its block and returns that fragment's colour. A
// position that falls in no fragment, such as a block end, gives 0.
std::uint32_t colourAt(const QTextDocument& doc, int position) {
    const QTextBlock block = doc.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().contains(position)) return colourOf(it.fragment().charFormat());
    return 0;
}

int characterAt(const QTextEdit& edit, QPoint viewportPos) {
    QTextDocument* doc = edit.document();
    // hitTest works in document coordinates, so the scroll offsets are added to the viewport point
    // first.
    const QPoint docPos = viewportPos + QPoint(edit.horizontalScrollBar()->value(),
                                               edit.verticalScrollBar()->value());
    int p = doc->documentLayout()->hitTest(docPos, Qt::ExactHit);
    if (p < 0) return -1;
    // The hit gives the nearest caret place; the character is the one whose box holds the
    // point, which is the one before when the point lies left of that place.
    QTextCursor c(doc);
    c.setPosition(p);
    // The position in the block must be greater than 0, so stepping back never crosses into the
    // previous block.
    if (c.positionInBlock() > 0 && viewportPos.x() < edit.cursorRect(c).left()) --p;
    const QTextBlock block = doc->findBlock(p);
    // A point past the last character of a line would land on the block's end. It is reported as
    // off the text.
    if (p >= block.position() + block.length() - 1) return -1; // past the line's end
    return p;
}

// Reads the property as UTF-8 and converts it to GBK for view::LinkTable.
view::LinkTable linkTableOf(const QTextDocument& doc) {
    return view::LinkTable(
        gbk::fromUtf8(doc.property(kLinkTableProperty).toString().toStdString()));
}

void setLinkTable(QTextDocument& doc, const view::LinkTable& table) {
    // Writes the table as UTF-8, so it is saved and loaded with the rich text.
    doc.setProperty(kLinkTableProperty, QString::fromStdString(gbk::toUtf8(table.text())));
}

} // namespace qk::ui
