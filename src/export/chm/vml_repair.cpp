/*
 * Removes the VML copy of each picture in a page saved from Word and keeps its "<img" fallback.
 * Matching runs on a lowercased copy of the text. After each cut the copy is lowercased again, so
 * its positions match the text once more.
 */
#include "export/chm/vml_repair.h"

#include "shell/gbk.h"

namespace qk::exports {

namespace {
// The "<v:shape" tag may start at most this many bytes before its "<v:imagedata".
constexpr std::size_t kLookBack = 600;
// The gap allowed between "</v:shape>" and "<![if !vml]>". For example, a shape ending at byte 200
// with the marker at 215 gives a gap of 15, which passes.
constexpr std::size_t kMarkerGap = 30;
constexpr std::string_view kImageData = "<v:imagedata";
constexpr std::string_view kShape = "<v:shape";
constexpr std::string_view kShapeEnd = "</v:shape>";
constexpr std::string_view kNotVml = "<![if !vml]>";
constexpr std::string_view kEndIf = "<![endif]>";
} // namespace

std::string repairVmlPictures(std::string_view page, bool* changed) {
    std::string text(page);
    std::string lower = gbk::lower(text);
    bool any = false;
    std::size_t pos = 0;
    while ((pos = lower.find(kImageData, pos)) != std::string::npos) {
        const std::size_t from = pos > kLookBack ? pos - kLookBack : 0;
        // The nearest '<' before the imagedata must be the shape's own tag. An imagedata with any
        // other tag between it and "<v:shape" is left alone.
        const std::size_t tag = pos == 0 ? std::string::npos : lower.rfind('<', pos - 1);
        const std::size_t shapeEnd = lower.find(kShapeEnd, pos);
        const std::size_t notVml =
            shapeEnd == std::string::npos ? shapeEnd : lower.find(kNotVml, shapeEnd);
        const std::size_t endIf =
            notVml == std::string::npos ? notVml : lower.find(kEndIf, notVml + kNotVml.size());
        const bool repairable =
            tag != std::string::npos && tag >= from &&
            lower.compare(tag, kShape.size(), kShape) == 0 && endIf != std::string::npos &&
            notVml - (shapeEnd + kShapeEnd.size()) < kMarkerGap &&
            lower.substr(notVml, endIf - notVml).find("<img ") != std::string::npos;
        if (!repairable) {
            pos += kImageData.size();
            continue;
        }
        // Back to front, so the earlier positions stay right.
        text.erase(endIf, kEndIf.size());
        text.erase(notVml, kNotVml.size());
        text.erase(tag, shapeEnd + kShapeEnd.size() - tag);
        lower = gbk::lower(text);
        any = true;
        // The search resumes where the shape began, now the start of the kept fallback content.
        pos = tag;
    }
    // `changed` may be null.
    if (changed) *changed = any;
    return text;
}

} // namespace qk::exports
