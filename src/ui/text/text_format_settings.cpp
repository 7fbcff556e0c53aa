#include "ui/text/text_format_settings.h"

#include "shell/record_codec.h"
#include "ui/app/gbk_text.h"

namespace qk::ui {

namespace {
constexpr std::size_t kFontName = 296;
constexpr std::size_t kFontNameMax = 50;
constexpr std::size_t kFontSize = 348;
constexpr std::size_t kFontColour = 352;
constexpr std::size_t kFontStyle = 356;
constexpr int kLargestSize = 400;
} // namespace

TextFormatDefaults newTextFormatOf(const DisplaySettings& display) {
    const RecordReader r(display.bytes);
    TextFormatDefaults f;
    f.fontName = fromGbk(r.str(kFontName, kFontNameMax));
    const std::int32_t size = r.i32(kFontSize);
    if (size > 0 && size <= kLargestSize) f.pointSize = size;
    const std::uint32_t colour = r.u32(kFontColour);
    f.color = QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                     static_cast<int>((colour >> 16) & 0xFF));
    const std::uint8_t style = r.u8(kFontStyle);
    f.bold = (style & 1) != 0;
    f.italic = (style & 2) != 0;
    f.underline = (style & 4) != 0;
    return f;
}

} // namespace qk::ui
