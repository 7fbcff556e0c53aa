/*
 * Converts Windows colour values and applies the catalog's font, text colour and background colour
 * to a tree view through its font and palette.
 */
#include "ui/catalog/catalog_look.h"

#include <QFont>
#include <QPalette>
#include <QTreeView>

#include "ui/app/gbk_text.h"

namespace qk::ui {

QColor fromWinColor(std::uint32_t value) {
    // The low byte is red: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF. The top byte is
    // ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void applyCatalogLook(QTreeView* tree, const std::string& fontNameGbk, int fontSize,
                      std::uint32_t fontColor, std::uint32_t background) {
    QFont font = tree->font();
    if (!fontNameGbk.empty()) font.setFamily(fromGbk(fontNameGbk));
    if (fontSize > 0) font.setPointSize(fontSize);
    tree->setFont(font);
    QPalette colours = tree->palette();
    colours.setColor(QPalette::Base, fromWinColor(background));
    colours.setColor(QPalette::Text, fromWinColor(fontColor));
    tree->setPalette(colours);
}

} // namespace qk::ui
