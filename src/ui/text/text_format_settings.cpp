/*
 * Turns a book's display settings record into text format sets. newTextFormatOf copies font, size,
 * colour, styles and any stored paragraph values, and readingFormatOf reuses it but lets
 * paragraphs keep their own values when none were stored.
 */
#include "ui/text/text_format_settings.h"

#include "ui/app/gbk_text.h"
#include "view/text_format_record.h"

namespace qk::ui {

TextFormatDefaults newTextFormatOf(const DisplaySettings& display) {
    const view::TextFormatRecord r = view::textFormatOf(display);
    TextFormatDefaults f;
    f.fontName = fromGbk(r.fontNameGbk);
    f.pointSize = r.pointSize;
    // The record keeps red in the low byte, so 0x00FF8000 gives QColor(0, 128, 255).
    f.color = QColor(static_cast<int>(r.color & 0xFF), static_cast<int>((r.color >> 8) & 0xFF),
                     static_cast<int>((r.color >> 16) & 0xFF));
    f.bold = r.bold;
    f.italic = r.italic;
    f.underline = r.underline;
    if (r.paragraphStored) {
        f.paragraph = r.paragraph;
        f.lineSpacing = r.lineSpacing;
    }
    return f;
}

TextFormatDefaults readingFormatOf(const DisplaySettings& display) {
    TextFormatDefaults f = newTextFormatOf(display);
    f.paragraphSet = view::textFormatOf(display).paragraphStored;
    return f;
}

} // namespace qk::ui
