/*
 * Reads and writes little-endian integers, doubles and length-prefixed strings at byte offsets in
 * a fixed buffer. Every multi-byte access goes through the single-byte u8, so its bounds check
 * covers each byte.
 */
#include "shell/record_codec.h"

#include "shell/gbk.h"

namespace qk {

std::uint64_t RecordReader::le(std::size_t off, int n) const {
    std::uint64_t v = 0;
    // Works from the highest byte down: bytes 34 12 give 0x1234, and bytes past the end read as
    // zero.
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | u8(off + static_cast<std::size_t>(i));
    return v;
}

double RecordReader::f64(std::size_t off) const {
    std::uint64_t bits = le(off, 8);
    double d;
    // memcpy carries the bit pattern into the double without breaking aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string RecordReader::str(std::size_t off, std::size_t maxLen) const {
    if (off >= bytes_.size()) return {};
    std::size_t len = u8(off);
    if (len > maxLen) len = maxLen;
    // Example: a 10-byte record, off 7 and length byte 9 give 2 bytes.
    if (off + 1 + len > bytes_.size()) len = bytes_.size() - off - 1;
    return std::string(reinterpret_cast<const char*>(bytes_.data() + off + 1), len);
}

std::string RecordReader::raw(std::size_t off, std::size_t len) const {
    std::string out(len, '\0');
    for (std::size_t i = 0; i < len; ++i)
        out[i] = static_cast<char>(u8(off + i));
    return out;
}

void RecordWriter::le(std::size_t off, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) {
        u8(off + static_cast<std::size_t>(i), static_cast<std::uint8_t>(v & 0xFF));
        v >>= 8;
    }
}

void RecordWriter::f64(std::size_t off, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    le(off, bits, 8);
}

void RecordWriter::str(std::size_t off, std::size_t maxLen, std::string_view value) {
    // One length byte cannot count past 255.
    if (maxLen > 255) maxLen = 255;
    std::string cut = gbk::cut(value, maxLen);
    u8(off, static_cast<std::uint8_t>(cut.size()));
    // The text starts after the length byte; bytes beyond it keep their old contents.
    raw(off + 1, cut);
}

void RecordWriter::raw(std::size_t off, std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i)
        u8(off + i, static_cast<std::uint8_t>(value[i]));
}

} // namespace qk
