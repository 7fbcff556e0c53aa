/*
 * Reads the text format fields out of the raw display settings bytes at fixed offsets, and writes
 * back only the paragraph part. A marker byte tells a record that holds paragraph values apart
 * from one that never stored them.
 */
#include "view/text_format_record.h"

#include <algorithm>
#include <cmath>

#include "shell/record_codec.h"

namespace qk::view {
namespace {

constexpr std::size_t kFontName = 296;
constexpr std::size_t kFontNameMax = 50;
constexpr std::size_t kFontSize = 348;
constexpr std::size_t kFontColour = 352;
constexpr std::size_t kFontStyle = 356;
constexpr std::size_t kParagraphMarker = 357;
constexpr std::size_t kParagraph = 358;
constexpr std::size_t kLineSpacing = 368;
constexpr int kLargestSize = 400;
// Points and hundredths beyond these are not a paragraph anyone set.
constexpr int kLargestPoints = 999;
constexpr std::int32_t kLargestSpacing = 100 * 100;

// Reads a little-endian int16 from two bytes and clamps it to ±999; bytes 0x38 0xFF give -200.
int points(const RecordReader& r, std::size_t off) {
    const auto v = static_cast<std::int16_t>(r.u8(off) | (r.u8(off + 1) << 8));
    return std::clamp<int>(v, -kLargestPoints, kLargestPoints);
}

// Inverse of points: -200 becomes 0xFF38, stored low byte first.
void putPoints(RecordWriter& w, std::size_t off, int v) {
    const auto u = static_cast<std::uint16_t>(
        static_cast<std::int16_t>(std::clamp(v, -kLargestPoints, kLargestPoints)));
    w.u8(off, static_cast<std::uint8_t>(u & 0xFF));
    w.u8(off + 1, static_cast<std::uint8_t>(u >> 8));
}

} // namespace

TextFormatRecord textFormatOf(const DisplaySettings& display) {
    const RecordReader r(display.bytes);
    TextFormatRecord f;
    f.fontNameGbk = r.str(kFontName, kFontNameMax);
    const std::int32_t size = r.i32(kFontSize);
    // A size of 0, a negative size or one above 400 leaves pointSize at 0, the editor's own.
    if (size > 0 && size <= kLargestSize) f.pointSize = size;
    f.color = r.u32(kFontColour);
    const std::uint8_t style = r.u8(kFontStyle);
    f.bold = (style & 1) != 0;
    f.italic = (style & 2) != 0;
    f.underline = (style & 4) != 0;
    f.paragraphStored = r.u8(kParagraphMarker) == 1;
    if (f.paragraphStored) {
        f.paragraph.startIndent = points(r, kParagraph);
        f.paragraph.offset = points(r, kParagraph + 2);
        f.paragraph.rightIndent = points(r, kParagraph + 4);
        f.paragraph.spaceBefore = points(r, kParagraph + 6);
        f.paragraph.spaceAfter = points(r, kParagraph + 8);
        // Hundredths are clamped to 0..10000, so a stored 150 reads as a spacing of 1.5.
        const std::int32_t spacing = std::clamp(r.i32(kLineSpacing), 0, kLargestSpacing);
        f.lineSpacing = spacing / 100.0;
    }
    return f;
}

void storeParagraphDefaults(DisplaySettings& display, const ParagraphValues& p,
                            double lineSpacing) {
    std::string& bytes = display.bytes;
    // A short record is padded with zero bytes up to DisplaySettings::kSize before writing; the
    // bytes already present are kept.
    if (bytes.size() < DisplaySettings::kSize) bytes.resize(DisplaySettings::kSize, '\0');
    RecordWriter w(bytes);
    // The marker lets textFormatOf read the values below back.
    w.u8(kParagraphMarker, 1);
    putPoints(w, kParagraph, p.startIndent);
    putPoints(w, kParagraph + 2, p.offset);
    putPoints(w, kParagraph + 4, p.rightIndent);
    putPoints(w, kParagraph + 6, p.spaceBefore);
    putPoints(w, kParagraph + 8, p.spaceAfter);
    const double hundredths = std::clamp(lineSpacing, 0.0, 100.0) * 100.0;
    // lround rather than truncation, because 1.15 * 100 comes out as 114.99999... and would be
    // stored as 114.
    w.i32(kLineSpacing, static_cast<std::int32_t>(std::lround(hundredths)));
}

} // namespace qk::view
