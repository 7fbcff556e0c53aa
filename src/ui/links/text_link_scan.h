#pragma once

#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "view/links/link_table.h"

class QTextDocument;
class QTextEdit;

// The text view's text in the form the core's link functions take: GBK text with one colour
// per character, and where each document position falls in it.
namespace qk::ui {

struct TextLinkScan {
    std::string textGbk;                // paragraphs end in "\n"
    std::vector<std::uint32_t> colours; // one per character; 0 for the automatic colour
    std::vector<int> charOfPosition;    // document position -> character index
};
TextLinkScan scanTextLinks(const QTextDocument& doc);

// Colour value (0x00BBGGRR) of the character at a document position; 0 when it has none.
std::uint32_t colourAt(const QTextDocument& doc, int position);
// Document position of the character under a viewport point; -1 off the text.
int characterAt(const QTextEdit& edit, QPoint viewportPos);

// The entry's link table rides on the document (GBK here, UTF-8 on the document), so that
// it is saved and loaded with the rich text.
view::LinkTable linkTableOf(const QTextDocument& doc);
void setLinkTable(QTextDocument& doc, const view::LinkTable& table);

} // namespace qk::ui
