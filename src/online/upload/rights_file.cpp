/*
 * Builds the rights copy a published book keeps on its server: a header, a keys line, then one
 * line per entry, plus the reduced key pair the public settings package is packed with.
 */
#include "online/upload/rights_file.h"

#include "online/book_keys.h"
#include "online/download/online_book.h"

namespace qk::online {

// The keys line carries the pack key as it is, but the unpack key only as disguiseUnpackKey of the
// pair.
std::string rightsFileText(const catalog::CatalogTree& tree, const pack::Keys& keys) {
    std::string text = "qkrights 1\nkeys " + std::to_string(keys.pack) + " " +
                       std::to_string(disguiseUnpackKey(keys.pack, keys.unpack)) + "\n";
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const catalog::CatalogNode* node = tree.nodeAt(i);
        if (!node) continue;
        const catalog::EntryRecord& r = node->record();
        const std::string id = r.entryId();
        // Null nodes and ids that are not braced GUIDs get no line, so the entry count may be
        // below tree.size().
        if (!isBracedGuid(id)) continue; // the server would refuse the line anyway
        text += id + "\t" + std::to_string(r.readLevel()) + "\t" + std::to_string(r.entryLevel()) +
                "\t" + std::to_string(r.points()) + "\n";
    }
    return text;
}

// Keeps the book's pack key and swaps the unpack key for kDefaultUnpackKey.
pack::Keys publicSettingsKeys(const pack::Keys& bookKeys) {
    return pack::Keys{bookKeys.pack, pack::kDefaultUnpackKey};
}

} // namespace qk::online
