#include "ui/text/rich_text_document.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QVariant>
#include <cmath>

namespace qk::ui {
namespace {

// Properties that carry what QTextDocument has no place for.
constexpr int kCharsetProperty = QTextFormat::UserProperty + 1;
constexpr const char* kFontTableProperty = "qkFontTable";
constexpr const char* kLinkTableProperty = "qkLinkTable";

constexpr double kTwipsPerPixel = 15.0;

double toPixels(int twips) {
    return twips / kTwipsPerPixel;
}
int toTwips(double pixels) {
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

QString toQString(const std::string& utf8) {
    QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Inside a block a line break is the line separator; '\r' would split the block.
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    s.remove(QLatin1Char('\r'));
    return s;
}

std::string fromQString(QString s) {
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    s.remove(QChar::ObjectReplacementCharacter); // pictures are not part of the model
    QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QTextBlockFormat blockFormat(const rtf::ParagraphFormat& p) {
    QTextBlockFormat f;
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

std::optional<rtf::Color> brushColor(const QTextCharFormat& f, int property) {
    if (!f.hasProperty(property)) return std::nullopt;
    QBrush brush = f.brushProperty(property);
    if (brush.style() == Qt::NoBrush) return std::nullopt;
    QColor c = brush.color();
    return rtf::Color{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue())};
}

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
    int charset =
        f.hasProperty(kCharsetProperty) ? f.intProperty(kCharsetProperty) : rtf::kCharsetGb2312;
    if (!family.isEmpty()) {
        std::string name = fromQString(family);
        c.font = -1;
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

} // namespace

void toTextDocument(const rtf::Document& source, QTextDocument& target) {
    target.clear();
    QStringList fonts;
    for (const rtf::Font& f : source.fonts)
        fonts << QString::number(f.charset) + QLatin1Char('|') + QString::fromUtf8(f.name.c_str());
    target.setProperty(kFontTableProperty, fonts);
    target.setProperty(kLinkTableProperty, QString::fromUtf8(source.linkTable.c_str()));

    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    bool first = true;
    for (const rtf::Paragraph& p : source.paragraphs) {
        QTextBlockFormat bf = blockFormat(p.format);
        QTextCharFormat blockChars = p.runs.empty() ? charFormat(rtf::CharFormat{}, source)
                                                    : charFormat(p.runs.front().format, source);
        if (first) {
            cursor.setBlockFormat(bf);
            cursor.setBlockCharFormat(blockChars);
        } else {
            cursor.insertBlock(bf, blockChars);
        }
        first = false;
        for (const rtf::Run& r : p.runs)
            cursor.insertText(toQString(r.text), charFormat(r.format, source));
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
        doc.fonts.push_back(rtf::Font{fromQString(entry.mid(bar + 1)), entry.left(bar).toInt()});
    }
    doc.linkTable = fromQString(source.property(kLinkTableProperty).toString());

    if (source.blockCount() == 1 && source.begin().length() <= 1) return doc;
    const QFont defaultFont = source.defaultFont();
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        rtf::Paragraph p;
        p.format = paragraphFormat(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            rtf::CharFormat format = runFormat(fragment.charFormat(), defaultFont, doc);
            rtf::appendText(p, format, fromQString(fragment.text()));
        }
        rtf::normalize(p);
        doc.paragraphs.push_back(std::move(p));
    }
    return doc;
}

} // namespace qk::ui
