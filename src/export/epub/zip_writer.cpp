/*
 * Builds a ZIP archive in memory. Each added entry is kept with its CRC-32, its original size and
 * its method, and its bytes are stored either as given or as zlib raw deflate output. bytes()
 * writes every local header followed by its data, then a central directory that points back at
 * those headers, then the end record. Nothing is streamed, so all entries must be added before
 * bytes() or save() is called, and save() only hands the finished bytes to an atomic file write.
 */
#include "export/epub/zip_writer.h"

#include <zlib.h>

#include "shell/file_util.h"

namespace qk::exports {

namespace {

constexpr std::uint16_t kStored = 0;
// These are the standard ZIP method numbers: 0 keeps the bytes as they are and 8 marks raw deflate
// data.
constexpr std::uint16_t kDeflated = 8;
// 1980-01-01 00:00: the archive's times carry no meaning here, and fixed ones keep the
// bytes the same from run to run.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint16_t kDosTime = 0;

// Every ZIP field is little-endian, so put16 of 0x0800 appends the bytes 0x00 and then 0x08.
void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// zlib's crc32 takes a uInt length, so the data is fed in slices of at most 2^30 bytes; a 3 GiB
// buffer takes three calls. Empty data skips the loop and returns crc32's initial value, 0.
std::uint32_t crcOf(std::string_view data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    while (done < data.size()) {
        const auto n = static_cast<uInt>(std::min<std::size_t>(data.size() - done, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), n);
        done += n;
    }
    return static_cast<std::uint32_t>(crc);
}

std::string rawDeflate(std::string_view data) {
    z_stream z{};
    // Window bits of -15 select raw deflate with no zlib header or trailer, which is the form that
    // ZIP method 8 holds.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound sizes the buffer so that a single Z_FINISH call can complete the stream. Any
    // other result than Z_STREAM_END returns an empty string, which addDeflated treats as a
    // failure.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

} // namespace

void ZipWriter::addStored(std::string name, std::string_view data) {
    entries_.push_back({std::move(name), std::string(data), crcOf(data),
                        static_cast<std::uint32_t>(data.size()), kStored});
}

void ZipWriter::addDeflated(std::string name, std::string_view data) {
    std::string packed = rawDeflate(data);
    // If deflate fails on non-empty data, the entry falls back to being stored, so it is still
    // written.
    if (packed.empty() && !data.empty()) {
        addStored(std::move(name), data);
        return;
    }
    // The CRC and the size describe the uncompressed data, as the headers require, while data
    // holds the compressed bytes.
    entries_.push_back({std::move(name), std::move(packed), crcOf(data),
                        static_cast<std::uint32_t>(data.size()), kDeflated});
}

std::string ZipWriter::bytes() const {
    std::string out, central;
    for (const Entry& e : entries_) {
        // This is the offset of the entry's local header; the central record repeats it so that
        // readers can seek to the entry.
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // names are UTF-8
        put16(out, e.method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, e.crc);
        // The compressed size comes first, then the uncompressed size.
        put32(out, static_cast<std::uint32_t>(e.data.size()));
        put32(out, e.size);
        put16(out, static_cast<std::uint16_t>(e.name.size()));
        // The extra field length is zero, so the entry's data starts right after its name.
        put16(out, 0);
        out += e.name;
        out += e.data;

        put32(central, 0x02014b50);
        // Version made by and version needed are both 2.0.
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, e.method);
        put16(central, kDosTime);
        put16(central, kDosDate);
        put32(central, e.crc);
        put32(central, static_cast<std::uint32_t>(e.data.size()));
        put32(central, e.size);
        put16(central, static_cast<std::uint16_t>(e.name.size()));
        // The extra length, comment length, starting disk, internal attributes and external
        // attributes are all zero.
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += e.name;
    }
    // The central directory starts right after the last entry's data; the end record carries its
    // size and this offset.
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    // This is a single-disk archive, so both disk numbers are 0 and the entry count is written
    // twice, once for this disk and once as the total.
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint16_t>(entries_.size()));
    put16(out, static_cast<std::uint16_t>(entries_.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    // The archive has no comment.
    put16(out, 0);
    return out;
}

Status ZipWriter::save(const std::filesystem::path& file) const {
    return fileutil::writeFileAtomic(file, bytes());
}

} // namespace qk::exports
