#pragma once

#include <cstdint>
#include <string>

#include "shell/display_settings.h"
#include "view/paragraph_dialog.h"

// The text format sets in the book's display settings record: the default format for new text
// (`rich1ini`) and the reading format (`rich1ini1`). Both take the font of "2.默认文本文档字体"
// (name at 296, size at 348, colour at 352, style bits at 356: bold 1, italic 2, underline 4)
// and the paragraph values that "设成默认值" stores. The record names no place for those; they
// are kept in the bytes after the style that nothing else uses: a marker at 357 (1 once
// stored), five int16 values in points from 358 (start indent, offset, right indent, space
// before, space after) and the line spacing value in hundredths as an int32 at 368.
namespace qk::view {

struct TextFormatRecord {
    std::string fontNameGbk; // empty: the editor's own
    int pointSize = 0;       // 0: the editor's own
    std::uint32_t color = 0; // Windows colour value
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool paragraphStored = false; // the paragraph values below were set with "设成默认值"
    ParagraphValues paragraph;
    double lineSpacing = 0;
};

TextFormatRecord textFormatOf(const DisplaySettings& display);
// "设成默认值": the paragraph values and line spacing become the book's text format.
void storeParagraphDefaults(DisplaySettings& display, const ParagraphValues& paragraph,
                            double lineSpacing);

} // namespace qk::view
