#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/status.h"

// Icon files (".ico"): a 6-byte header with the image count, one 16-byte directory entry per
// image, then the images' bytes.
namespace qk::bookexe {

// The number of images; 0 when the bytes are no icon file.
int iconImageCount(std::string_view icon);

// The one-image icon file of image `number` (1-based): the header with the count 1, the
// image's entry with its data offset set to 22, then the image's bytes. An image runs from its
// data offset to the next image's data offset, or to the end of the file for the last one.
Status oneImageIcon(std::string_view icon, int number, std::string& out);

// The image data of a one-image icon (what follows its 22 header bytes), as a PNG file: a
// PNG image as it stands, a 32- or 24-bit bitmap image converted. Empty when neither.
std::string iconAsPng(std::string_view oneImageIcon);

// The icon of a program file: a book program's own icon; fails when it carries none.
Status programIcon(const std::filesystem::path& program, std::string& icon);

} // namespace qk::bookexe
