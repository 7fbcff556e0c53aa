/*
 * Builds a tiny 2x2 32-bit picture by hand, as a one-image icon and as a BMP file, and checks the
 * conversion helpers. readIconHeader checks an icon's header and first directory entry, and
 * iconToPng and bmpToPng turn the picture into a PNG whose size is read back from the IHDR chunk.
 * Truncated data or a wrong reserved word must be refused. pictureMediaType names a picture's type
 * from its leading bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "export/epub/picture_convert.h"

namespace {

// Appends the low 16 bits of `v` as two little-endian bytes, the byte order of icon and BMP
// headers.
void le16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void le32(std::string& s, std::uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}
// Reads a big-endian 32-bit value, the byte order of PNG chunk fields.
std::uint32_t be32(const std::string& s, std::size_t at) {
    return (static_cast<std::uint8_t>(s[at]) << 24) | (static_cast<std::uint8_t>(s[at + 1]) << 16) |
           (static_cast<std::uint8_t>(s[at + 2]) << 8) | static_cast<std::uint8_t>(s[at + 3]);
}

// The info header of a 2x2 32-bit picture (height doubled in icons).
std::string dib(int height) {
    // A 40-byte BITMAPINFOHEADER: size 40, width 2, the given height, 1 plane, 32 bits, no
    // compression and 16 pixel bytes. Four more zero fields follow, then the four pixels.
    std::string d;
    le32(d, 40);
    le32(d, 2);
    le32(d, static_cast<std::uint32_t>(height));
    le16(d, 1);
    le16(d, 32);
    le32(d, 0);
    le32(d, 16);
    d += std::string(16, '\0');
    for (int p = 0; p < 4; ++p)
        le32(d, 0xFF0000FFu); // opaque blue
    return d;
}

std::string oneImageIcon() {
    // The 8 mask bytes are 2 rows of 1-bit mask, each padded to 4 bytes. Height 4 counts the
    // colour rows and the mask rows together.
    const std::string image = dib(4) + std::string(8, '\0'); // colour rows, then the mask
    std::string ico;
    // Reserved word 0, type 1 (icon), one image.
    le16(ico, 0);
    le16(ico, 1);
    le16(ico, 1);
    // Directory entry: width 2, height 2, no palette, reserved 0.
    ico += '\x02';
    ico += '\x02';
    ico += '\0';
    ico += '\0';
    le16(ico, 1);
    le16(ico, 32);
    le32(ico, static_cast<std::uint32_t>(image.size()));
    // The image starts at 22: the 6-byte header plus one 16-byte directory entry.
    le32(ico, 22);
    return ico + image;
}

TEST(Pictures, HeaderOfAOneImageIcon) {
    const std::string ico = oneImageIcon();
    const auto h = qk::exports::readIconHeader(ico);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->type, 1);
    EXPECT_EQ(h->count, 1);
    EXPECT_EQ(h->width, 2);
    EXPECT_EQ(h->height, 2);
    EXPECT_EQ(h->bitCount, 32);
    EXPECT_EQ(h->offset, 22u);
    EXPECT_EQ(h->size, ico.size() - 22);

    const auto png = qk::exports::iconToPng(ico);
    ASSERT_TRUE(png);
    EXPECT_EQ(qk::exports::pictureMediaType(*png), "image/png");
    // IHDR sits at 12, after the 8-byte signature and the 4-byte chunk length, so width is at 16
    // and height at 20.
    EXPECT_EQ(png->substr(12, 4), "IHDR");
    EXPECT_EQ(be32(*png, 16), 2u);
    EXPECT_EQ(be32(*png, 20), 2u) << "the mask rows are no picture rows";

    // An image said to lie past the end of the file, or a wrong reserved word, is refused.
    std::string cut = ico.substr(0, ico.size() - 4);
    EXPECT_FALSE(qk::exports::readIconHeader(cut));
    std::string bad = ico;
    // The reserved word must be 0.
    bad[0] = 1;
    EXPECT_FALSE(qk::exports::readIconHeader(bad));
}

TEST(Pictures, BitmapToPng) {
    // The 14-byte file header: "BM", the total size, a reserved 0 and the pixel offset 14 + 40 =
    // 54.
    std::string bmp = "BM";
    const std::string body = dib(2);
    le32(bmp, static_cast<std::uint32_t>(14 + body.size()));
    le32(bmp, 0);
    le32(bmp, 14 + 40);
    bmp += body;
    const auto png = qk::exports::bmpToPng(bmp);
    ASSERT_TRUE(png);
    EXPECT_EQ(be32(*png, 16), 2u);
    // Pixel data claimed beyond the file.
    EXPECT_FALSE(qk::exports::bmpToPng(bmp.substr(0, bmp.size() - 8)));
    EXPECT_EQ(qk::exports::pictureMediaType("GIF89a..."), "image/gif");
    // Two bytes of "BM" alone give no media type.
    EXPECT_EQ(qk::exports::pictureMediaType("BM"), "");
}

} // namespace
