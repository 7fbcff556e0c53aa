/*
 * Picks how the print command should proceed from a snapshot of the current entry and views, and
 * counts the entries fit for a flip book.
 */
#include "export/print/print_route.h"

#include "catalog/content_kinds.h"

namespace qk::exports {

namespace kind = catalog::kind;

namespace {
bool pictureKind(int k) {
    return k == kind::Png || k == kind::Jpeg || k == kind::Icon || k == kind::Tiff ||
           k == kind::Bitmap;
}
} // namespace

// The refusals come first, in a fixed order. A picture kind prints as a picture unless it is set
// to show as a page, and a text view in front beats the PDF route.
PrintRoute printRoute(const PrintState& s) {
    if (s.catalogEmpty) return PrintRoute::RefuseEmptyCatalog;
    if (s.printForbidden) return PrintRoute::RefuseNoRight;
    if (!s.printerAvailable) return PrintRoute::RefuseNoPrinter;
    if (!s.pictureAsPage && pictureKind(s.kind)) return PrintRoute::Picture;
    if (s.textViewShown) return PrintRoute::RichText;
    if (s.kind == kind::Pdf || s.pdfViewShown) return PrintRoute::Pdf;
    return PrintRoute::Page;
}

std::size_t flipBookEntries(const catalog::CatalogTree& tree) {
    std::size_t n = 0;
    for (const catalog::CatalogNode* node : tree.order()) {
        const int k = node->record().contentKind();
        // GIF counts here even though pictureKind leaves it out.
        if (pictureKind(k) || k == kind::Gif || k == kind::RichText || k == kind::PlainText) ++n;
    }
    return n;
}

} // namespace qk::exports
