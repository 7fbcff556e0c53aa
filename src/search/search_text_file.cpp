/*
 * Writes and reads the search text file that sits beside a data file. writeSearchTextFile packs
 * the text with the book keys and wraps it in one file item: item header, name length, name,
 * packed length, packed bytes. It stores the item's length and the save time in its own copy of
 * the entry header, then writes the prefix, the header and the item through writeFileAtomic.
 * readSearchTextFile walks the same layout from kSearchPayloadOffset, checking each length against
 * the file size before unpacking.
 */
#include "search/search_text_file.h"

#include <cstring>

#include "packing/stream.h"
#include "shell/delphi_time.h"
#include "shell/file_util.h"
#include "shell/record_codec.h"
#include "store/data_file.h"
#include "store/payload.h"

namespace qk::search {

namespace fs = std::filesystem;

namespace {

// The prefix is a format byte, a double and two int32s: 1 + 8 + 4 + 4 = 17 bytes. The entry header
// follows it.
constexpr std::size_t kHeaderAt = 17;

} // namespace

fs::path searchTextPath(const fs::path& dataFile) {
    fs::path p = dataFile;
    // The suffix is appended to the whole name: "x.dat" gives "x.dat~s".
    p += std::string(kSearchSuffix);
    return p;
}

std::optional<double> searchTextTime(const fs::path& file) {
    std::string head;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    // The double at offset 1 needs at least 9 bytes.
    if (!fileutil::readFile(file, head) || head.size() < 9) return std::nullopt;
    return RecordReader(std::string_view(head)).f64(1);
}

Status writeSearchTextFile(const fs::path& file, store::EntryHeader header,
                           std::string_view textGbk, std::size_t entryIndex, const pack::Keys& keys,
                           double now) {
    // Entry 12 gives "htmlftxt12".
    const std::string name = std::string(kSearchItemName) + std::to_string(entryIndex);
    const std::string packed = pack::packStream(textGbk, pack::Scheme::keyed(keys));

    // The item starts with a zeroed item header whose first byte is the file kind.
    std::string item(store::kItemHeaderSize, '\0');
    item[0] = static_cast<char>(store::kItemFile);
    std::string lengths(8, '\0');
    // Both lengths are encoded into one 8-byte buffer and then split: the name length goes before
    // the name, the packed length before the data.
    RecordWriter w(lengths);
    w.i32(0, static_cast<std::int32_t>(name.size()));
    w.i32(4, static_cast<std::int32_t>(packed.size()));
    item += lengths.substr(0, 4);
    item += name;
    item += lengths.substr(4, 4);
    item += packed;
    // The payload length covers the whole item, including its header.
    const auto payloadLength = static_cast<std::int32_t>(item.size());

    // The header says how long the payload is and when it was written.
    RecordWriter(header.bytes()).i32(store::hdr::kImportZero36, payloadLength);
    header.setSaved(dtime::formatStandard(now));

    std::string out(kHeaderAt, '\0');
    RecordWriter pw(out);
    pw.u8(0, store::kDataFormat);
    pw.f64(1, now);
    pw.i32(9, payloadLength);
    pw.i32(13, static_cast<std::int32_t>(store::kHeaderSize));
    out += header.view();
    out += item;
    return fileutil::writeFileAtomic(file, out);
}

void markSearchTextMade(catalog::EntryRecord& record, double now) {
    record.setSearchOnServer(0);
    record.setSearchTime(now);
}

Status readSearchTextFile(const fs::path& file, const pack::Keys& keys, std::string& textGbk) {
    textGbk.clear();
    std::string bytes;
    if (!fileutil::readFile(file, bytes)) return Status::error("cannot read " + file.string());
    const RecordReader r{std::string_view(bytes)};
    // The minimum size is the item header plus two 4-byte lengths. Field 13 must equal the header
    // size, and the item must be of the file kind.
    if (bytes.size() < kSearchPayloadOffset + store::kItemHeaderSize + 8 ||
        r.i32(13) != static_cast<std::int32_t>(store::kHeaderSize) ||
        static_cast<std::uint8_t>(bytes[kSearchPayloadOffset]) != store::kItemFile)
        return Status::error("not a search text file: " + file.string());
    std::size_t at = kSearchPayloadOffset + store::kItemHeaderSize;
    const auto nameLength = static_cast<std::uint32_t>(r.i32(at));
    at += 4;
    // The comparisons are written as subtractions so that they cannot overflow. A negative stored
    // length becomes a huge unsigned value and fails the first test. At least 4 bytes must remain
    // for the packed length.
    if (nameLength > bytes.size() - at || bytes.size() - at - nameLength < 4)
        return Status::error("damaged search text file: " + file.string());
    at += nameLength;
    const auto packedLength = static_cast<std::uint32_t>(r.i32(at));
    at += 4;
    // Bytes after the packed data are allowed and ignored.
    if (packedLength > bytes.size() - at)
        return Status::error("damaged search text file: " + file.string());
    return pack::unpackStream(std::string_view(bytes).substr(at, packedLength),
                              pack::Scheme::keyed(keys), textGbk);
}

} // namespace qk::search
