#pragma once

#include "shell/display_settings.h"
#include "ui/text/text_format_tools.h"

namespace qk::ui {

// The default format for new text (`rich1ini`) from the book's display settings record:
// "2.默认文本文档字体" (font name at 296, size at 348, colour at 352, style bits at 356: bold 1,
// italic 2, underline 4). An empty name or a size of 0 keeps the editor's own.
// The paragraph values are those "设成默认值" stored, when it did.
TextFormatDefaults newTextFormatOf(const DisplaySettings& display);
// The reading format (`rich1ini1`): the same set; paragraphs keep their own values until
// "设成默认值" stored some.
TextFormatDefaults readingFormatOf(const DisplaySettings& display);

} // namespace qk::ui
