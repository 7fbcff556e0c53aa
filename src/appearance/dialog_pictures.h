#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// The small pictures the software settings dialog stores in the book folder: the book's own
// catalog icons 11-20 ("db/mlfiles/N.bmp", 16 x 16) and the tool-button pictures
// ("db/btpic/", one BMP per button, 16 to 32 pixels high).
namespace qk::appearance {

inline constexpr int kFirstBookIcon = 11;
inline constexpr int kLastBookIcon = 20;

// A catalog icon must be 16 x 16; another size is refused with catalogIconRefusalUtf8().
bool catalogIconSizeAccepted(int width, int height);
// "图片的大小要为16*16"
const char* catalogIconRefusalUtf8();
// "db/mlfiles/" + number + ".bmp"; empty for a number outside 11-20.
std::filesystem::path catalogIconFile(const std::filesystem::path& bookFolder, int number);

struct ToolButtonPicture {
    const char* button; // the tool button's object name
    const char* hint;   // UTF-8
    const char* file;   // in "db/btpic/": the name's last three characters + ".bmp"
};
std::span<const ToolButtonPicture> toolButtonPictures();
// A tool-button picture is kept when it is 16 to 32 pixels high; otherwise its file goes.
bool toolButtonPictureKept(int height);
std::filesystem::path toolButtonPictureFolder(const std::filesystem::path& bookFolder);

// Width and height of a BMP file's bytes; nullopt when they are not a BMP.
std::optional<std::pair<int, int>> bmpSize(std::string_view bytes);

} // namespace qk::appearance
