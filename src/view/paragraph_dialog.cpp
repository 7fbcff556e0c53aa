/*
 * Converts between a paragraph's stored indents and the dialog's fields, parses field text, and
 * rounds line spacing to whole points.
 */
#include "view/paragraph_dialog.h"

#include <cmath>

namespace qk::view {

// The two conversions undo each other. Example: start indent 10 with offset 4 gives F -4 and L 14,
// and those fields give back 10 and 4.
ParagraphFields paragraphFieldsOf(const ParagraphValues& v) {
    return {-v.offset, v.startIndent + v.offset, v.rightIndent, v.spaceBefore, v.spaceAfter};
}

ParagraphValues paragraphValuesOf(const ParagraphFields& f) {
    return {f.firstLine + f.left, -f.firstLine, f.right, f.before, f.after};
}

// Non-digits are skipped wherever they appear, so "1a2" gives 12 and "-5" gives 5. A third digit
// ends the scan, so "123" gives 12.
int paragraphFieldValue(std::string_view text) {
    int v = 0;
    int digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        if (++digits > 2) break;
        v = v * 10 + (c - '0');
    }
    return v;
}

int lineSpacingOffset(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace qk::view
