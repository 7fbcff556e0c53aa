// Catalog file parser under libFuzzer. The first input byte picks what the rest is:
//   even: a whole catalog file (format byte, time, packed stream);
//   odd:  an inner image, packed here so that the header, lengths, counts and records behind
//         the zlib layer are reached directly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/catalog_file.h"
#include "catalog/tree_text.h"
#include "packing/pack_keys.h"

using namespace qk::catalog;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const qk::pack::Scheme scheme(qk::pack::kDefaultBookKeys);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string file;
    if (data[0] & 1)
        file = composeCatalogFile(rest, 46000.0, scheme);
    else
        file = std::string(rest);

    ParsedCatalog parsed;
    LoadResult r = parseCatalogFile(file, scheme, parsed);
    if (r.code == 1) {
        // What loaded must save and load again to the same tree.
        std::string inner = composeInnerImage(parsed.header, parsed.tree, &parsed.bin, 0, scheme);
        ParsedCatalog again;
        LoadResult r2 =
            parseCatalogFile(composeCatalogFile(inner, parsed.time, scheme), scheme, again);
        if (r2.code != 1 || again.tree.size() != parsed.tree.size() ||
            again.bin.size() != parsed.bin.size())
            __builtin_trap();
    }
    // The tree text reader on its own: any text gives a tree that writes back line for line.
    CatalogTree t;
    readTreeText(rest, t);
    if (countTreeTextLines(writeTreeText(t)) != t.size()) __builtin_trap();
    return 0;
}
