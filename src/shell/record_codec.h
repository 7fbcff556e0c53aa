#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// Field access for the fixed-size little-endian records (entry record, book header, settings
// records, server configuration). Reads outside the record give zero/empty; writes outside are
// ignored, so a short or damaged record never crashes a reader.
namespace qk {

class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    explicit RecordReader(std::string_view bytes)
        : bytes_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}

    std::size_t size() const { return bytes_.size(); }
    std::uint8_t u8(std::size_t off) const { return off < bytes_.size() ? bytes_[off] : 0; }
    std::uint16_t u16(std::size_t off) const { return static_cast<std::uint16_t>(le(off, 2)); }
    std::uint32_t u32(std::size_t off) const { return static_cast<std::uint32_t>(le(off, 4)); }
    std::int32_t i32(std::size_t off) const { return static_cast<std::int32_t>(u32(off)); }
    std::int64_t i64(std::size_t off) const { return static_cast<std::int64_t>(le(off, 8)); }
    double f64(std::size_t off) const;
    // Length-prefixed string: one length byte, then up to `maxLen` bytes (the declared maximum).
    // A length byte above the maximum or past the record end is clamped.
    std::string str(std::size_t off, std::size_t maxLen) const;
    // Raw bytes, zero-padded when the record is short.
    std::string raw(std::size_t off, std::size_t len) const;

private:
    std::uint64_t le(std::size_t off, int n) const;
    std::span<const std::uint8_t> bytes_;
};

class RecordWriter {
public:
    explicit RecordWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}
    explicit RecordWriter(std::string& bytes)
        : bytes_(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()) {}

    void u8(std::size_t off, std::uint8_t v) {
        if (off < bytes_.size()) bytes_[off] = v;
    }
    void u16(std::size_t off, std::uint16_t v) { le(off, v, 2); }
    void u32(std::size_t off, std::uint32_t v) { le(off, v, 4); }
    void i32(std::size_t off, std::int32_t v) { le(off, static_cast<std::uint32_t>(v), 4); }
    void i64(std::size_t off, std::int64_t v) { le(off, static_cast<std::uint64_t>(v), 8); }
    void f64(std::size_t off, double v);
    // Writes the length byte and the bytes, cut to `maxLen` without splitting a GBK character.
    // The rest of the field's capacity is left as it was.
    void str(std::size_t off, std::size_t maxLen, std::string_view value);
    void raw(std::size_t off, std::string_view value);

private:
    void le(std::size_t off, std::uint64_t v, int n);
    std::span<std::uint8_t> bytes_;
};

} // namespace qk
