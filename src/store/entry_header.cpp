/*
 * Builds and edits the 248-byte entry header. fromBytes copies raw bytes, fresh fills in a new
 * header from a catalog record, and markImported applies the byte changes made when imported
 * content is saved. Random filler comes from a per-thread generator.
 */
#include "store/entry_header.h"

#include <algorithm>
#include <random>

#include "catalog/entry_record.h"

namespace qk::store {
namespace {

std::mt19937& rng() {
    // Each thread seeds its own generator once from random_device, so callers on different threads
    // never share generator state.
    thread_local std::mt19937 gen{std::random_device{}()};
    return gen;
}

std::uint8_t randomBelow(unsigned n) {
    // Returns a value from 0 to n - 1, so n must be at least 1; 20 gives 0 to 19.
    return static_cast<std::uint8_t>(std::uniform_int_distribution<unsigned>(0, n - 1)(rng()));
}

} // namespace

EntryHeader EntryHeader::fromBytes(std::span<const std::uint8_t> src) {
    EntryHeader h;
    // Bytes beyond 248 are ignored, and missing ones stay zero from the constructor.
    std::copy_n(src.begin(), std::min(src.size(), kHeaderSize), h.bytes_.begin());
    return h;
}

EntryHeader EntryHeader::fromBytes(std::string_view src) {
    return fromBytes(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(src.data()), src.size()));
}

EntryHeader EntryHeader::fresh(const catalog::EntryRecord& record) {
    EntryHeader h;
    h.setEntryId(record.entryId());
    h.setCreated(record.created());
    // The saved time starts as the record's modification time, until the first save replaces it.
    h.setSaved(record.modified());
    for (std::size_t off :
         {hdr::kFresh13, hdr::kImported, hdr::kImportLevel, hdr::kSaveCounter, hdr::kFresh94})
        h.bytes_[off] = 1;
    h.bytes_[hdr::kContentKind] = record.contentKind();
    h.bytes_[hdr::kImageIndex] = record.imageIndex();
    h.bytes_[hdr::kSelectedImageIndex] = record.selectedImageIndex();
    // Password block filler: 212, 213, 245, 246 zero; 214-215 random 0-19; 216-244 random 0-249.
    h.bytes_[214] = randomBelow(20);
    h.bytes_[215] = randomBelow(20);
    for (std::size_t i = 216; i <= 244; ++i)
        h.bytes_[i] = randomBelow(250);
    return h;
}

void EntryHeader::markImported() {
    writer().i32(hdr::kImportZero0, 0);
    writer().i32(hdr::kImportZero36, 0);
    bytes_[hdr::kImported] = 1;
    std::uint8_t& level = bytes_[hdr::kImportLevel];
    // Levels other than 0 and 3 are left as they are.
    if (level == 0)
        level = 1;
    else if (level == 3)
        level = 4;
}

} // namespace qk::store
