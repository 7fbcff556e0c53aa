#pragma once

#include "view/rtf/rich_text.h"

class QTextDocument;

// The text view's QTextDocument and the core rich-text model, both ways. Keeps text, tabs
// and line breaks, bold, italic, underline, strike, size, font, colour and background of
// every run, alignment, indents, spacing and line spacing of every paragraph, pictures (as
// image resources that remember their original bytes) and tables (as QTextTable with the
// rows' cell edges). Lengths: twips <-> document pixels at 96 dpi (15 twips a pixel), sizes
// in points.
namespace qk::ui {

// Replaces the content of `target` with `source`. The font table and the link table ride
// along as document properties so that an unchanged document converts back identically.
void toTextDocument(const rtf::Document& source, QTextDocument& target);

// The model of `source`, normalised. A document holding only one empty block gives no
// paragraphs (an empty editor saves nothing).
rtf::Document fromTextDocument(const QTextDocument& source);

} // namespace qk::ui
