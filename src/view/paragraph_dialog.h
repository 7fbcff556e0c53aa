#pragma once

#include <string_view>

// The paragraph dialog `TForm3` ("间距设置"): its five fields against the paragraph's values,
// all in points.
namespace qk::view {

struct ParagraphValues {
    int startIndent = 0;
    int offset = 0; // negative first-line indent
    int rightIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};

struct ParagraphFields {
    int firstLine = 0; // "首行缩进" F
    int left = 0;      // "左缩进" L
    int right = 0;     // "右缩进" R
    int before = 0;    // "段前" B
    int after = 0;     // "段后" A
};

// On opening: F = -offset, L = start indent + offset.
ParagraphFields paragraphFieldsOf(const ParagraphValues& v);
// On "确定": start indent = F + L, offset = -F.
ParagraphValues paragraphValuesOf(const ParagraphFields& f);
// An empty field counts as 0; nothing but digits (two at most) is taken.
int paragraphFieldValue(std::string_view text);
// The character offset that realises a line spacing value: round(value) points.
int lineSpacingOffset(double value);

} // namespace qk::view
