/*
 * Builds the path of an entry's data file, derives content file names without their extension, and
 * reads and writes the fixed 13-byte prefix and header at the start of a data file. dataFilePath
 * turns a subfolder number and an entry id into a relative name and leaves the final containment
 * decision to safepath::resolveInside. readDataFilePrefix validates every length against the real
 * file size before reading, and sets payloadOffset for the readers that follow.
 * writeDataFilePrefix always stores 248 as the header length.
 */
#include "store/data_file.h"

#include <cstring>

#include "catalog/entry_record.h"
#include "shell/safe_path.h"

namespace qk::store {

std::optional<std::filesystem::path> dataFilePath(const std::filesystem::path& working,
                                                  const catalog::EntryRecord& record,
                                                  std::string* why) {
    return dataFilePath(working, record.subfolder(), record.entryId(), why);
}

std::optional<std::filesystem::path> dataFilePath(const std::filesystem::path& working,
                                                  std::uint8_t subfolder,
                                                  std::string_view entryIdGbk, std::string* why) {
    // The id is one plain name: no folder part of its own.
    if (entryIdGbk.find_first_of("/\\") != std::string_view::npos) {
        if (why) *why = "entry id holds a folder separator";
        return std::nullopt;
    }
    // Subfolder 0 means the data file lies directly in the working folder; otherwise, for example,
    // subfolder 3 and id "abc" give "3\abc".
    std::string stored = subfolder == 0 ? std::string() : std::to_string(subfolder) + "\\";
    stored += entryIdGbk;
    return safepath::resolveInside(working, stored, why);
}

std::string getnoextfile(std::string_view fileName, int kind) {
    std::size_t slash = fileName.find_last_of("/\\");
    std::size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view folder = fileName.substr(0, baseStart);
    std::string_view base = fileName.substr(baseStart);
    // The extension text is searched in the name only: a folder holding the same text must
    // not cut the path.
    std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos) {
        std::string_view ext = base.substr(dot);
        // Cuts at the first occurrence of the extension text, not at the dot: "a.txt.txt" becomes
        // "a". "doc\page.htm" with kind 1 gives "doc\page.files", and with kind 2 gives
        // "page.files".
        base = base.substr(0, base.find(ext));
    }
    constexpr std::string_view kYtmpf = "_ytmpf";
    // The suffix is removed after the extension, so "x_ytmpf.htm" becomes "x".
    if (base.size() >= kYtmpf.size() && base.substr(base.size() - kYtmpf.size()) == kYtmpf)
        base.remove_suffix(kYtmpf.size());
    std::string out;
    if (kind != 2 && kind != 5) out.assign(folder);
    out += base;
    if (kind == 1 || kind == 2) out += ".files";
    return out;
}

Status readDataFilePrefix(const pack::RawFile& file, DataFilePrefix& out) {
    out = {};
    std::int64_t size = file.size();
    if (size < 0) return Status::error("cannot read the entry data file");
    out.fileSize = static_cast<std::uint64_t>(size);
    std::uint8_t prefix[kPrefixSize];
    // Checking fileSize first means the subtraction below cannot wrap.
    if (out.fileSize < kPrefixSize || !file.readAt(0, prefix, kPrefixSize))
        return Status::error("entry data file is truncated");
    out.format = prefix[0];
    std::memcpy(&out.saveTime, prefix + 1, 8);
    // The header length is stored little-endian in bytes 9 to 12, whatever the host byte order.
    std::uint32_t hlen =
        static_cast<std::uint32_t>(prefix[9]) | static_cast<std::uint32_t>(prefix[10]) << 8 |
        static_cast<std::uint32_t>(prefix[11]) << 16 | static_cast<std::uint32_t>(prefix[12]) << 24;
    out.headerLength = static_cast<std::int32_t>(hlen);
    // A negative length or one longer than the bytes after the prefix is refused before anything
    // else is read.
    if (out.headerLength < 0 || hlen > out.fileSize - kPrefixSize)
        return Status::error("entry data header runs past the end of the file");
    std::uint8_t buf[kHeaderSize] = {};
    // Only the first 248 bytes are kept. A shorter header leaves the rest zero through fromBytes.
    // A longer one is skipped, because the payload starts after its full length (for example, 248
    // gives 261).
    std::size_t take = std::min<std::size_t>(hlen, kHeaderSize);
    if (!file.readAt(kPrefixSize, buf, take))
        return Status::error("cannot read the entry data header");
    out.header = EntryHeader::fromBytes(std::span<const std::uint8_t>(buf, take));
    out.payloadOffset = kPrefixSize + hlen;
    return {};
}

bool writeDataFilePrefix(pack::RawFile& file, double saveTime, const EntryHeader& header) {
    std::uint8_t prefix[kPrefixSize];
    prefix[0] = kDataFormat;
    // The save time is copied in host byte order, unlike the length field.
    std::memcpy(prefix + 1, &saveTime, 8);
    // The length written is always 248, whatever header size was read earlier.
    std::uint32_t hlen = kHeaderSize;
    for (int i = 0; i < 4; ++i)
        prefix[9 + i] = static_cast<std::uint8_t>(hlen >> (8 * i));
    return file.writeAt(0, prefix, kPrefixSize) &&
           file.writeAt(kPrefixSize, header.bytes().data(), kHeaderSize);
}

} // namespace qk::store
