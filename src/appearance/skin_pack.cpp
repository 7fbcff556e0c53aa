/*
 * Writes and checks the skin pack directory. encodeSkinDirectory lays the packages end to end, and
 * decodeSkinDirectory refuses counts, sizes or entries that would read past the bytes or the
 * packages.
 */
#include "appearance/skin_pack.h"

#include "shell/record_codec.h"

namespace qk::appearance {

std::string encodeSkinDirectory(const std::vector<std::uint32_t>& lengths) {
    std::string out(skinDirectorySize(lengths.size()), '\0');
    RecordWriter w(out);
    w.i32(0, static_cast<std::int32_t>(lengths.size()));
    std::uint32_t offset = 0;
    // Offsets add up: lengths {10, 0, 5} give offsets 0, 10 and 10. The unread 24 bytes of each
    // entry stay zero from the string's initial fill.
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        w.u32(4 + kSkinEntrySize * i, offset);
        w.u32(8 + kSkinEntrySize * i, lengths[i]);
        offset += lengths[i];
    }
    return out;
}

std::optional<std::vector<SkinPackEntry>> decodeSkinDirectory(std::string_view bytes,
                                                              std::uint64_t available) {
    // The count is read only after four bytes are known to exist. The directory size is checked
    // before any entry is read.
    if (bytes.size() < 4) return std::nullopt;
    RecordReader r(bytes);
    const std::int32_t count = r.i32(0);
    if (count < 0 || static_cast<std::size_t>(count) > kMaxSkins) return std::nullopt;
    if (bytes.size() < skinDirectorySize(static_cast<std::size_t>(count))) return std::nullopt;
    std::vector<SkinPackEntry> entries;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        SkinPackEntry e{r.u32(4 + kSkinEntrySize * i), r.u32(8 + kSkinEntrySize * i)};
        // Adding in 64 bits keeps offset plus length from wrapping past 32 bits.
        if (std::uint64_t{e.offset} + e.length > available) return std::nullopt;
        entries.push_back(e);
    }
    return entries;
}

} // namespace qk::appearance
