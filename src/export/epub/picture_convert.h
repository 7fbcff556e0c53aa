#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Pictures an e-reader cannot show (BMP, icons) turned into PNG, and the media type of the
// ones it can. Every size and offset read from a file is checked before it is used.
namespace qk::exports {

// "image/jpeg", "image/png", "image/gif" or "image/svg+xml" by the file's first bytes;
// empty for anything else.
std::string pictureMediaType(std::string_view bytes);

// A PNG of 8-bit RGBA pixels (`rgba` holds width * height * 4 bytes, rows top to bottom).
std::string encodePng(std::uint32_t width, std::uint32_t height, std::string_view rgba);

// The icon directory's one entry, as the header states it.
struct IconHeader {
    std::uint16_t type = 0; // 1 icon, 2 cursor
    std::uint16_t count = 0;
    int width = 0; // 0 in the header means 256
    int height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};
// The header of the icon's first image; nullopt when the header is damaged or the image lies
// outside the file.
std::optional<IconHeader> readIconHeader(std::string_view bytes);

// BMP file (with its file header) as PNG; nullopt for compressed or damaged ones.
std::optional<std::string> bmpToPng(std::string_view bytes);
// The icon's first image as PNG (an embedded PNG as it is).
std::optional<std::string> iconToPng(std::string_view bytes);

} // namespace qk::exports
