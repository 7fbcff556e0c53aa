#pragma once

#include <string>

#include "catalog/catalog_tree.h"
#include "packing/pack_keys.h"

// The rights copy a published book keeps on its server ("#qkrights.txt" in the book folder,
// never served): the book's keys and, per entry, the reading level, entry level and points.
// The server's checking page hands out entry data only by it, and the login page takes the
// keys from it, so the public parameter page need not carry the unpack key.
namespace qk::online {

inline constexpr const char* kRightsFileName = "#qkrights.txt";

// "qkrights 1", "keys <dajm> <readdajm>", then one "<id>\t<read>\t<level>\t<points>" line per
// entry whose id is a braced GUID.
std::string rightsFileText(const catalog::CatalogTree& tree, const pack::Keys& keys);

// The keys the settings package is packed with: readers unpack it before they log in, when they
// know only the pack key of the parameter page.
pack::Keys publicSettingsKeys(const pack::Keys& bookKeys);

} // namespace qk::online
