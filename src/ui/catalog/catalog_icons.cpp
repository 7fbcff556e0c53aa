/*
 * Builds and caches the icon for every catalog image index in one instance shared by the whole
 * process. icon() and loadBookPictures() both call ensure() first, which fills the whole array
 * once: theme pictures for 0-21, drawn numbered tiles for 22-36, a drawn tick at kImageMarked and
 * the leaf picture for the rest. loadBookPictures() then overwrites slots 22-31 with the book's
 * bitmaps and records which ones loaded. resetBuiltIn() clears the flag and refills every slot, so
 * loaded book pictures are also replaced by drawn tiles.
 */
#include "ui/catalog/catalog_icons.h"

#include <QPainter>
#include <QPixmap>

#include "catalog/editing/catalog_images.h"
#include "ui/appearance/action_icons.h"

namespace qk::ui {

namespace {

// Paints a 16x16 picture on a transparent background: a folder outline or a rounded page in `fill`
// with a darker edge, plus `mark` centred in bold black. A mark longer than one character uses 7
// px type instead of 9 px, so "11" still fits the tile.
QIcon drawn(const QColor& fill, const QString& mark, bool folder = false) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(160));
    p.setBrush(fill);
    if (folder) {
        p.drawRect(1, 3, 6, 2);
        p.drawRect(1, 5, 14, 9);
    } else {
        p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
    }
    if (!mark.isEmpty()) {
        QFont f = p.font();
        f.setPixelSize(mark.size() > 1 ? 7 : 9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 2, 16, 13), Qt::AlignCenter, mark);
    }
    return QIcon(pm);
}

// A red tick drawn as two 2.5 px strokes, used for marked entries.
QIcon drawnMark() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 2.5));
    p.drawLine(3, 8, 7, 12);
    p.drawLine(7, 12, 13, 3);
    return QIcon(pm);
}

} // namespace

// A function-local static built on first call; the private constructor keeps this the only
// instance.
CatalogIcons& CatalogIcons::instance() {
    static CatalogIcons icons;
    return icons;
}

namespace {

// Freedesktop names for the fixed images; the theme's pictures, the program's own without one.
constexpr const char* kBuiltInIcons[10] = {
    "emblem-important", "emblem-favorite", "starred",    "dialog-information", "emblem-default",
    "emblem-documents", "emblem-photos",   "emblem-web", "emblem-mail",        "task-due",
};
// Images 13-21: the content kinds of treeinitb1 (Excel, Word, PowerPoint, PDF, CHM, program,
// JPEG, GIF, bitmap).
constexpr const char* kKindIcons[9] = {
    "x-office-spreadsheet", "x-office-document", "x-office-presentation",
    "application-pdf",      "help-contents",     "application-x-executable",
    "image-x-generic",      "image-x-generic",   "image-x-generic",
};

QIcon themed(const char* name) {
    return ActionIcons::themed(QString::fromLatin1(name));
}

} // namespace

void CatalogIcons::ensure() const {
    // drawn_ and icons_ are mutable so that the const icon() can fill the cache lazily.
    if (drawn_) return;
    drawn_ = true;
    icons_[0] = themed("text-x-generic");
    // A branch shows the open folder while it is expanded (the view asks for the On state).
    QIcon branch = themed("folder");
    // Adds open-folder pixmaps at 16 and 24 px for the On state only, leaving the closed folder
    // for Off.
    for (const QSize& size : {QSize(16, 16), QSize(24, 24)})
        branch.addPixmap(themed("folder-open").pixmap(size), QIcon::Normal, QIcon::On);
    icons_[1] = branch;
    icons_[2] = themed("text-x-generic");
    for (int i = 3; i <= 12; ++i)
        icons_[static_cast<std::size_t>(i)] = themed(kBuiltInIcons[i - 3]);
    for (int i = 13; i <= 21; ++i)
        icons_[static_cast<std::size_t>(i)] = themed(kKindIcons[i - 13]);
    for (int i = 22; i <= 36; ++i)
        icons_[static_cast<std::size_t>(i)] = drawn(QColor(220, 240, 210), QString::number(i - 11));
    icons_[catalog::kImageMarked] = drawnMark();
    // Every slot after kImageMarked up to kCount - 1 reuses the leaf icon.
    for (int i = 38; i < kCount; ++i)
        icons_[static_cast<std::size_t>(i)] = icons_[2];
}

QIcon CatalogIcons::icon(int imageIndex) const {
    ensure();
    // Out-of-range indexes such as -1 or 43 fall back to the leaf icon in slot 2 instead of
    // failing.
    if (imageIndex < 0 || imageIndex >= kCount) return icons_[2];
    return icons_[static_cast<std::size_t>(imageIndex)];
}

void CatalogIcons::loadBookPictures(const std::filesystem::path& bookFolder) {
    ensure();
    for (int n = 11; n <= 20; ++n) {
        // For n = 11 this reads <book>/db/mlfiles/11.bmp into slot 22; a file that fails to load
        // gets the drawn tile with the same number.
        const auto file = bookFolder / "db" / "mlfiles" / (std::to_string(n) + ".bmp");
        QPixmap pm;
        const bool ok = pm.load(QString::fromStdString(file.string()));
        bookPictures_[static_cast<std::size_t>(n - 11)] = ok;
        icons_[static_cast<std::size_t>(n + 11)] =
            ok ? QIcon(pm.scaled(16, 16)) : drawn(QColor(220, 240, 210), QString::number(n));
    }
}

bool CatalogIcons::hasBookPicture(int iconNumber) const {
    // Numbers outside 11..20 never have a book picture.
    if (iconNumber < 11 || iconNumber > 20) return false;
    return bookPictures_[static_cast<std::size_t>(iconNumber - 11)];
}

void CatalogIcons::resetBuiltIn() {
    drawn_ = false;
    ensure();
}

} // namespace qk::ui
