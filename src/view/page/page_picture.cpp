/*
 * Plans the tiles for turning a shown page into one picture, decides which entries the command may
 * convert, and names the JPEG file. PageSnapshotSource is the UI side that scrolls and paints
 * along the plan.
 */
#include "view/page/page_picture.h"

#include "view/content_kind.h"

#include <algorithm>

namespace qk::view {

TilePlan planPageTiles(int scrollWidth, int scrollHeight, int visibleWidth, int visibleHeight) {
    TilePlan plan;
    if (scrollWidth <= 0 || scrollHeight <= 0 || visibleWidth <= 0 || visibleHeight <= 0)
        return plan;
    scrollWidth = std::min(scrollWidth, kMaxPictureSide);
    scrollHeight = static_cast<int>(
        std::min<long long>({scrollHeight, kMaxPictureSide, kMaxPicturePixels / scrollWidth}));
    plan.width = scrollWidth;
    plan.height = scrollHeight;
    // Example: scroll width 1000 and visible width 400 give 3 columns at left 0, 400 and 600; when
    // the width is an exact multiple, the last column repeats the one before it.
    const int cols = scrollWidth / visibleWidth + 1;
    const int rows = scrollHeight / visibleHeight + 1;
    const int maxLeft = std::max(0, scrollWidth - visibleWidth);
    const int maxTop = std::max(0, scrollHeight - visibleHeight);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            PageTile t;
            t.scrollLeft = std::min(c * visibleWidth, maxLeft);
            t.scrollTop = std::min(r * visibleHeight, maxTop);
            t.destX = t.scrollLeft;
            t.destY = t.scrollTop;
            plan.tiles.push_back(t);
        }
    }
    return plan;
}

PictureEligibility pageToPictureEligibility(std::uint8_t linkKind, int kind,
                                            std::int64_t contentLength) {
    // The outside-link test comes first, so such entries get their own answer whatever their kind.
    if (linkKind != 0) return PictureEligibility::outsideLink;
    if (kind != view::kind::Html || contentLength <= 10) return PictureEligibility::notAPage;
    return PictureEligibility::convert;
}

std::string pagePictureFileName(std::size_t entryIndex) {
    return "convertjpg" + std::to_string(entryIndex) + ".jpg";
}

} // namespace qk::view
