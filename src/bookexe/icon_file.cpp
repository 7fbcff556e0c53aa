/*
 * Reads Windows icon files. It counts their images, cuts one image out as a one-image icon, and
 * turns a one-image icon into PNG bytes. When the image is a bitmap, the PNG is built by hand with
 * zlib. oneImageIcon's output is exactly what iconAsPng expects, because it places the image data
 * right after the 22 header bytes. programIcon takes the icon stored in a book program's block.
 */
#include "bookexe/icon_file.h"

#include <cstdint>
#include <zlib.h>

#include "bookexe/program_file.h"

namespace qk::bookexe {

namespace {

constexpr std::size_t kHeader = 6;
constexpr std::size_t kEntry = 16;
constexpr int kMaxImages = 256;

std::uint32_t u16(std::string_view s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t u32(std::string_view s, std::size_t at) {
    return u16(s, at) | (u16(s, at + 2) << 16);
}
void put32be(std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void pngChunk(std::string& png, const char* type, const std::string& data) {
    put32be(png, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    png += typed;
    put32be(png, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

// A bottom-up BITMAPINFOHEADER image of 24 or 32 bits (height counts the mask too).
std::string bitmapToPng(std::string_view dib) {
    if (dib.size() < 40 || u32(dib, 0) < 40) return {};
    const std::uint32_t headerSize = u32(dib, 0);
    const auto width = static_cast<std::int32_t>(u32(dib, 4));
    // An icon's bitmap height covers the colour image and the mask below it, so the image is half
    // of it.
    const auto height = static_cast<std::int32_t>(u32(dib, 8)) / 2;
    const std::uint32_t bits = u16(dib, 14);
    // Only uncompressed images (compression field 0) up to 1024 by 1024 pass.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || (bits != 32 && bits != 24) ||
        u32(dib, 16) != 0)
        return {};
    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 = 3 words, which is 12
    // bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    if (headerSize + rowBytes * static_cast<std::size_t>(height) > dib.size()) return {};
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 4));
    for (int y = 0; y < height; ++y) {
        // Each PNG scanline starts with filter type 0. Rows are stored bottom-up, so output row y
        // comes from stored row height - 1 - y. BGR(A) becomes RGBA, and 24-bit pixels are made
        // opaque.
        raw.push_back('\0');
        const std::size_t row = headerSize + rowBytes * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::size_t p = row + static_cast<std::size_t>(x) * (bits / 8);
            raw.push_back(dib[p + 2]);
            raw.push_back(dib[p + 1]);
            raw.push_back(dib[p]);
            raw.push_back(bits == 32 ? dib[p + 3] : static_cast<char>(0xFF));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(raw.data()), raw.size()) != Z_OK)
        return {};
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32be(ihdr, static_cast<std::uint32_t>(width));
    put32be(ihdr, static_cast<std::uint32_t>(height));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    pngChunk(png, "IHDR", ihdr);
    pngChunk(png, "IDAT", packed);
    pngChunk(png, "IEND", {});
    return png;
}

} // namespace

int iconImageCount(std::string_view icon) {
    if (icon.size() < kHeader || u16(icon, 0) != 0 || u16(icon, 2) != 1) return 0;
    const int count = static_cast<int>(u16(icon, 4));
    // A count of 0, a count above 256, or a directory longer than the bytes all mean no icon file.
    if (count <= 0 || count > kMaxImages || kHeader + kEntry * count > icon.size()) return 0;
    return count;
}

Status oneImageIcon(std::string_view icon, int number, std::string& out) {
    const int count = iconImageCount(icon);
    if (count == 0) return Status::error("not an icon file");
    if (number < 1 || number > count) return Status::error("no such image in the icon file");
    const std::size_t entry = kHeader + kEntry * static_cast<std::size_t>(number - 1);
    const std::uint64_t start = u32(icon, entry + 12);
    // Images are taken to follow each other in directory order; an entry's data offset sits at its
    // byte 12.
    const std::uint64_t end = number < count ? u32(icon, entry + kEntry + 12) : icon.size();
    if (start < kHeader + kEntry * count || end > icon.size() || end <= start)
        return Status::error("the icon file is damaged");
    out.assign(icon.substr(0, 4));
    out += std::string("\x01\x00", 2);
    // The entry's first 12 bytes, image size included, are kept; only the offset is rewritten.
    out += icon.substr(entry, 12);
    out += std::string("\x16\x00\x00\x00", 4); // data offset 22
    out += icon.substr(start, end - start);
    return {};
}

std::string iconAsPng(std::string_view icon) {
    // The data is read at byte 22 without looking at the entry's offset.
    if (iconImageCount(icon) != 1 || icon.size() <= kHeader + kEntry) return {};
    std::string_view data = icon.substr(kHeader + kEntry);
    if (data.starts_with("\x89PNG")) return std::string(data);
    return bitmapToPng(data);
}

Status programIcon(const std::filesystem::path& program, std::string& icon) {
    ProgramInfo info;
    if (Status s = readProgramInfo(program, info); !s) return s;
    if (info.icon.empty()) return Status::error("the program file carries no icon");
    icon = info.icon;
    return {};
}

} // namespace qk::bookexe
