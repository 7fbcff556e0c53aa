/*
 * Builds the per-book favourites file path, adds an entry's record to the bookmark tree once per
 * entry id, and maps an id back to a catalog position.
 */
#include "view/reading/favourites.h"

namespace qk::view {

std::filesystem::path favouritesFile(const std::filesystem::path& settingsFolder,
                                     std::string_view bookId) {
    return settingsFolder / ("sq" + std::string(bookId));
}

bool addFavourite(catalog::CatalogBook& book, const catalog::CatalogNode& entry) {
    const std::string id = entry.record().entryId();
    for (const catalog::CatalogNode* f : book.bookmarks.order())
        if (f->record().entryId() == id) return false;
    catalog::CatalogNode* first = book.bookmarks.firstTopLevel();
    // Inserting before the first top-level node puts the newest favourite on top; an empty tree
    // takes Add instead.
    book.bookmarks.insert(first, first ? catalog::Attach::Insert : catalog::Attach::Add,
                          entry.name(), entry.record());
    return true;
}

std::optional<std::size_t> favouriteTarget(const catalog::CatalogTree& catalog,
                                           std::string_view id) {
    std::optional<std::size_t> last;
    const auto& order = catalog.order();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->record().entryId() == id) last = i;
    return last;
}

} // namespace qk::view
