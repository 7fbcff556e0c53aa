/*
 * Builds a header from raw bytes, copying at most 196 and leaving the rest zero.
 */
#include "catalog/book_header.h"

#include <algorithm>

namespace qk::catalog {

BookHeader BookHeader::fromBytes(std::string_view src) {
    BookHeader h;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(src.data()),
                std::min(src.size(), kBookHeaderSize), h.bytes_.begin());
    return h;
}

} // namespace qk::catalog
