/*
 * Turns BMP files and icon images into PNG, and names JPEG, PNG and GIF data by its leading bytes.
 * bmpToPng and iconToPng each find a device-independent bitmap inside their container and hand it
 * to dibToPng. dibToPng decodes palette, 24-bit or 32-bit rows into a top-to-bottom RGBA buffer
 * and passes that to encodePng. encodePng packs the pixels into one zlib stream and frames it with
 * the signature and the IHDR, IDAT and IEND chunks, each built by chunk. An icon whose image is
 * already a PNG is returned as it is.
 */
#include "export/epub/picture_convert.h"

#include <vector>
#include <zlib.h>

namespace qk::exports {

namespace {

// Upper bound on each side of a decoded bitmap, so the RGBA buffer is at most 16384 * 16384 * 4
// bytes, which is 1 GiB.
constexpr std::uint32_t kMaxSide = 16384;

// Little-endian reads, the byte order of BMP and icon fields. The caller must have checked that
// the bytes up to at + 1 (at + 3 for u32) lie inside b.
std::uint32_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8);
}
std::uint32_t u32(std::string_view b, std::size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// PNG stores lengths, sizes and CRCs big-endian, most significant byte first.
void putBe32(std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The length counts only the data, but the CRC covers the 4-byte type plus the data, which is why
// body joins the two.
void chunk(std::string& png, const char* type, std::string_view data) {
    putBe32(png, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body.append(data);
    png += body;
    // crc32(0, Z_NULL, 0) gives zlib's starting CRC value.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                            static_cast<uInt>(body.size()));
    putBe32(png, static_cast<std::uint32_t>(crc));
}

// A device-independent bitmap (`dib` starts at its info header) as RGBA. `icon`: the height
// counts the colour and the mask rows, and the mask gives transparency.
std::optional<std::string> dibToPng(std::string_view dib, std::size_t pixelOffset, bool icon) {
    // Every field read below lies in the first 40 bytes.
    if (dib.size() < 40) return std::nullopt;
    const std::uint32_t headerSize = u32(dib, 0);
    // headerSize also says where the palette starts, so it must lie inside the buffer.
    if (headerSize < 40 || headerSize > dib.size()) return std::nullopt;
    const auto w = static_cast<std::int32_t>(u32(dib, 4));
    auto h = static_cast<std::int32_t>(u32(dib, 8));
    const std::uint32_t bits = u16(dib, 14);
    const std::uint32_t compression = u32(dib, 16);
    std::uint32_t colours = u32(dib, 32);
    // A 32x32 icon states a height of 64, so h becomes 32.
    if (icon) h /= 2;
    // A negative height means the top row is stored first; otherwise the bottom row is.
    const bool topDown = h < 0;
    const std::uint32_t width = static_cast<std::uint32_t>(w);
    const std::uint32_t height = static_cast<std::uint32_t>(topDown ? -h : h);
    if (w <= 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    // Bit-field data (compression 3) is accepted only at 32 bits and is then read like plain BGRA.
    if (!(compression == 0 || (compression == 3 && bits == 32))) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;

    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        // A count of 0, or more than the depth allows, means the full table, e.g. 256 entries at 8
        // bits.
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        const std::size_t at = headerSize;
        if (at + colours * 4 > dib.size()) return std::nullopt;
        for (std::uint32_t i = 0; i < colours; ++i)
            palette.push_back(u32(dib, at + i * 4));
        // A pixelOffset of 0 (the icon case) puts the pixels straight after the palette.
        if (pixelOffset == 0) pixelOffset = at + colours * 4;
    } else if (pixelOffset == 0) {
        // With bit fields, three 4-byte masks follow the header before the pixels.
        pixelOffset = headerSize + (compression == 3 ? 12 : 0);
    }
    // Rows are padded to whole 4-byte words: width 5 at 24 bits is 15 bytes, rounded up to 16.
    const std::size_t stride = ((width * bits + 31) / 32) * 4;
    // The mask has 1 bit per pixel with the same padding: width 5 gives 4 bytes.
    const std::size_t maskStride = ((width + 31) / 32) * 4;
    // The check is written as a subtraction so the sum cannot wrap; every colour row must be
    // present.
    if (pixelOffset > dib.size() || stride * height > dib.size() - pixelOffset) return std::nullopt;
    // The mask is used only when all of it fits after the colour rows. 32-bit icons keep the alpha
    // stored in the pixel instead.
    const bool haveMask =
        icon && bits != 32 && pixelOffset + stride * height + maskStride * height <= dib.size();

    std::string rgba(static_cast<std::size_t>(width) * height * 4, '\0');
    for (std::uint32_t y = 0; y < height; ++y) {
        // Output rows always run top to bottom, so bottom-up data is read from its last row first.
        const std::uint32_t row = topDown ? y : height - 1 - y;
        const std::size_t line = pixelOffset + row * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t bgra = 0;
            if (bits == 24) {
                const std::size_t p = line + x * 3;
                bgra = static_cast<std::uint8_t>(dib[p]) |
                       (static_cast<std::uint8_t>(dib[p + 1]) << 8) |
                       (static_cast<std::uint8_t>(dib[p + 2]) << 16) | 0xFF000000u;
            } else if (bits == 32) {
                bgra = u32(dib, line + x * 4);
                // In a plain bitmap the fourth byte is not alpha, so the pixel is made opaque;
                // icons keep it.
                if (!icon) bgra |= 0xFF000000u;
            } else {
                // Pixels smaller than a byte are packed from the high bits down. At 4 bits, x = 3
                // is bit 12, byte 1, shift 8 - 4 - 4 = 0, so it is the low nibble.
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const auto byte = static_cast<std::uint8_t>(dib[line + bit / 8]);
                const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
                const unsigned index = (byte >> shift) & ((1u << bits) - 1);
                // An index past a short palette gives opaque black.
                bgra = (index < palette.size() ? palette[index] : 0) | 0xFF000000u;
            }
            if (haveMask) {
                const std::size_t m = pixelOffset + stride * height + row * maskStride + x / 8;
                // A set mask bit, read from the high bit down, clears alpha and makes the pixel
                // transparent.
                if ((static_cast<std::uint8_t>(dib[m]) >> (7 - x % 8)) & 1) bgra &= 0x00FFFFFFu;
            }
            const std::size_t o = (static_cast<std::size_t>(y) * width + x) * 4;
            // The BGRA word is written out as R, G, B, A.
            rgba[o] = static_cast<char>((bgra >> 16) & 0xFF);
            rgba[o + 1] = static_cast<char>((bgra >> 8) & 0xFF);
            rgba[o + 2] = static_cast<char>(bgra & 0xFF);
            rgba[o + 3] = static_cast<char>(bgra >> 24);
        }
    }
    return encodePng(width, height, rgba);
}

} // namespace

// An empty result means none of the three signatures matched.
std::string pictureMediaType(std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return "image/jpeg";
    if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return "image/png";
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return "image/gif";
    return {};
}

// Each row is preceded by a 0 filter byte, so raw holds (width * 4 + 1) * height bytes before
// compression.
std::string encodePng(std::uint32_t width, std::uint32_t height, std::string_view rgba) {
    std::string raw;
    raw.reserve((static_cast<std::size_t>(width) * 4 + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(rgba.substr(static_cast<std::size_t>(y) * width * 4, width * 4));
    }
    // compressBound sizes a buffer compress2 can always fill; compress2 then sets packedSize to
    // the real length. On failure the result is an empty string.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string ihdr;
    putBe32(ihdr, width);
    putBe32(ihdr, height);
    ihdr += '\x08'; // bit depth
    ihdr += '\x06'; // RGBA
    // Compression, filter and interlace methods, all 0.
    ihdr += std::string(3, '\0');
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

// Each directory entry is 16 bytes after a 6-byte header. All count entries must fit, but only the
// first one is read.
std::optional<IconHeader> readIconHeader(std::string_view b) {
    if (b.size() < 6 + 16) return std::nullopt;
    IconHeader h;
    // The first field must be 0.
    if (u16(b, 0) != 0) return std::nullopt;
    h.type = static_cast<std::uint16_t>(u16(b, 2));
    h.count = static_cast<std::uint16_t>(u16(b, 4));
    if ((h.type != 1 && h.type != 2) || h.count == 0) return std::nullopt;
    if (b.size() < 6 + static_cast<std::size_t>(h.count) * 16) return std::nullopt;
    const std::size_t e = 6;
    // A stored side of 0 stands for 256.
    h.width = static_cast<std::uint8_t>(b[e]) == 0 ? 256 : static_cast<std::uint8_t>(b[e]);
    h.height = static_cast<std::uint8_t>(b[e + 1]) == 0 ? 256 : static_cast<std::uint8_t>(b[e + 1]);
    h.bitCount = static_cast<std::uint16_t>(u16(b, e + 6));
    h.size = u32(b, e + 8);
    h.offset = u32(b, e + 12);
    // Rejects an empty image or one that reaches past the end; the subtraction keeps the sum from
    // wrapping.
    if (h.offset > b.size() || h.size > b.size() - h.offset || h.size == 0) return std::nullopt;
    return h;
}

std::optional<std::string> bmpToPng(std::string_view b) {
    // A 14-byte file header followed by at least a 40-byte info header.
    if (b.size() < 14 + 40 || b.substr(0, 2) != "BM") return std::nullopt;
    // The stored offset counts from the file start, but dibToPng counts from the info header,
    // hence minus 14.
    const std::uint32_t offset = u32(b, 10);
    if (offset < 14 || offset > b.size()) return std::nullopt;
    return dibToPng(b.substr(14), offset - 14, false);
}

std::optional<std::string> iconToPng(std::string_view b) {
    auto h = readIconHeader(b);
    if (!h) return std::nullopt;
    std::string_view image = b.substr(h->offset, h->size);
    if (pictureMediaType(image) == "image/png") return std::string(image);
    // Icon bitmaps carry no pixel offset, so 0 makes dibToPng look for the pixels after the
    // palette.
    return dibToPng(image, 0, true);
}

} // namespace qk::exports
