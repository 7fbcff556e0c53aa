#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Turning the shown page into one picture (`websavetopic`, "当前网页转换成图片"). Scrolling the
// page and grabbing the view is the web engine's; the plan of tiles and the rules of the command
// live here so the UI hook only paints.
namespace qk::view {

inline constexpr const char* kOutsideLinkCannotConvert = "外部链接文件不能进行转换!";

struct PageTile {
    int scrollLeft = 0; // where the page is scrolled for this tile
    int scrollTop = 0;
    int destX = 0; // where the visible area goes in the picture
    int destY = 0;
};

struct TilePlan {
    int width = 0; // the picture: the body's scroll size
    int height = 0;
    std::vector<PageTile> tiles;
};

// The picture is cut at the bottom (and right) beyond these: JPEG's side limit, and a size
// that can still be painted in memory (4 bytes a pixel).
inline constexpr int kMaxPictureSide = 65500;
inline constexpr long long kMaxPicturePixels = 100'000'000;

// Tiles in each direction: scroll size / visible size (rounded down) + 1. The last row and
// column scroll only as far as the page can, and their picture goes where the page really is,
// so the picture has no shifted seam. Empty for sizes that are not positive.
TilePlan planPageTiles(int scrollWidth, int scrollHeight, int visibleWidth, int visibleHeight);

// Which entries the command converts: not an outside link (record byte 163), an HTML entry
// (kind 10) with more than 10 bytes of content.
enum class PictureEligibility { convert, outsideLink, notAPage };
PictureEligibility pageToPictureEligibility(std::uint8_t linkKind, int kind,
                                            std::int64_t contentLength);

// "convertjpg" + entry index + ".jpg" (in the program's temp folder).
std::string pagePictureFileName(std::size_t entryIndex);

// The hook the UI fills: scroll the page, copy its visible area into the picture, save as JPEG.
class PageSnapshotSource {
public:
    virtual ~PageSnapshotSource() = default;
    virtual bool websavetopic(const std::string& jpegFileUtf8) = 0;
};

} // namespace qk::view
