#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/status.h"
#include "view/rtf/text_link_colors.h"

// Text links: a run of rich text in one of four reserved colours; its target lives in the
// entry's link table ("Haslink" + records "??link!!" text "!@" NNN target "!!end??").
namespace qk::view {

// Windows colour values (0x00BBGGRR), as the rich text stores them.
constexpr std::uint32_t colorRef(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}
constexpr std::uint32_t colorRef(const rtf::Color& c) {
    return colorRef(c.r, c.g, c.b);
}
// The reserved colours are the rich-text model's; here as colour values.
inline constexpr std::uint32_t kCatalogLinkColour = colorRef(rtf::kCatalogLinkColor);
inline constexpr std::uint32_t kWebLinkColour = colorRef(rtf::kWebLinkColor);
inline constexpr std::uint32_t kFileLinkColour = colorRef(rtf::kFileLinkColor);
inline constexpr std::uint32_t kAnnotationColour = colorRef(rtf::kAnnotationColor);

enum class LinkKind { None, Catalog, Web, File, Annotation };
LinkKind linkKindOfColour(std::uint32_t colour);
std::uint32_t colourOfLinkKind(LinkKind kind);

// One record; nullopt when the target does not fit the three-digit length (1,000 bytes or
// more) or the link text is empty.
std::optional<std::string> encodeLinkRecord(std::string_view linkText, std::string_view target);

class LinkTable {
public:
    LinkTable() = default;
    explicit LinkTable(std::string raw) : raw_(std::move(raw)) {}

    const std::string& text() const { return raw_; }
    bool hasMarker() const;

    // Target stored for a link text (trimmed), nullopt without a record.
    std::optional<std::string> target(std::string_view linkText) const;

    // `ColorButton7Click` step 3: replaces the record of `linkText`, appends a new one, or
    // deletes it when `target` is empty. An empty table gets "Haslink" first.
    Status set(std::string_view linkText, std::string_view target);

    // Annotation editor and navigation-word inserts: an empty table becomes "haslink".
    void ensureMarker();

    struct Record {
        std::string linkText;
        std::string target;
    };
    std::vector<Record> records() const;

private:
    // [start, end) of the record of `linkText` (trimmed), npos start when none.
    std::pair<std::size_t, std::size_t> locate(std::string_view linkText) const;
    std::string raw_;
};

// `getlinkstr`: the run of text around the caret (a character index) that has `colour`:
// extended forwards at most 500 and backwards at most 1000 characters, not over a line break,
// trimmed. `colours` holds one colour per character of the GBK `text`.
std::string getlinkstr(std::string_view text, const std::vector<std::uint32_t>& colours,
                       std::size_t caret, std::uint32_t colour);

} // namespace qk::view
