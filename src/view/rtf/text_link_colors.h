#pragma once

#include <optional>

#include "view/rtf/rich_text.h"

// Text links inside rich text are runs in one of four reserved colours; the colour names
// the kind, the target lives in the entry's link table. The colours must survive every
// conversion exactly, so they are fixed here once.
namespace qk::rtf {

enum class TextLinkKind { Catalog, Web, File, Annotation };

inline constexpr Color kCatalogLinkColor{3, 3, 253};
inline constexpr Color kWebLinkColor{3, 4, 252};
inline constexpr Color kFileLinkColor{3, 5, 250};
inline constexpr Color kAnnotationColor{2, 3, 253};

inline std::optional<TextLinkKind> textLinkKind(const std::optional<Color>& color) {
    if (!color) return std::nullopt;
    if (*color == kCatalogLinkColor) return TextLinkKind::Catalog;
    if (*color == kWebLinkColor) return TextLinkKind::Web;
    if (*color == kFileLinkColor) return TextLinkKind::File;
    if (*color == kAnnotationColor) return TextLinkKind::Annotation;
    return std::nullopt;
}

inline Color textLinkColor(TextLinkKind kind) {
    switch (kind) {
    case TextLinkKind::Catalog:
        return kCatalogLinkColor;
    case TextLinkKind::Web:
        return kWebLinkColor;
    case TextLinkKind::File:
        return kFileLinkColor;
    case TextLinkKind::Annotation:
        return kAnnotationColor;
    }
    return kCatalogLinkColor;
}

} // namespace qk::rtf
