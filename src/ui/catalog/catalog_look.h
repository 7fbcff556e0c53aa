#pragma once

#include <QColor>
#include <cstdint>
#include <string>

class QTreeView;

namespace qk::ui {

// A Windows colour value 0x00BBGGRR as a colour.
QColor fromWinColor(std::uint32_t value);

// The catalog's font (a GBK family name; empty or a size of 0 keep the current one) and its
// text and background colours.
void applyCatalogLook(QTreeView* tree, const std::string& fontNameGbk, int fontSize,
                      std::uint32_t fontColor, std::uint32_t background);

} // namespace qk::ui
