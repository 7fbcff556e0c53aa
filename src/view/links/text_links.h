#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "view/links/link_table.h"

// Text links in the text view: following one (`RichEdit1MouseUp`), the link editor's target
// (`linkshow`, `ColorButton7Click`) and the navigation words it inserts.
namespace qk::view {

struct TextLinkTarget {
    LinkKind kind = LinkKind::None;
    std::string linkText;  // the coloured run
    std::string target;    // entry target (catalog), address (web), file target, annotation key
    std::string highlight; // catalog links: the text after "##"
};

// What a left click at `caret` follows; nullopt when the caret's colour is no link colour.
// Without a record in the table the link text itself is the target.
std::optional<TextLinkTarget> followTextLink(std::string_view textGbk,
                                             const std::vector<std::uint32_t>& colours,
                                             std::size_t caret, const LinkTable& table);

// `ColorButton7Click` step 2: the stored target. Catalog links: the entry id, then " ##" and
// the highlight text when one is given. File links with "外部音乐或视频嵌入主窗体显示" ticked
// end in "##3".
std::string composeLinkTarget(LinkKind kind, std::string_view idOrText, std::string_view highlight,
                              bool embedMedia);

// `linkshow` step 3: the editor's fields for a stored target.
struct LinkEditorFields {
    LinkKind kind = LinkKind::None;
    std::string shownTarget; // Edit5 (an entry's name instead of its id, when found)
    std::string highlight;   // Edit21
    std::string entryId;     // linkid
};
LinkEditorFields linkEditorFields(
    LinkKind kind, std::string_view target,
    const std::function<std::optional<std::string>(std::string_view id)>& nameOfId = {});

// The pieces "插入超链接" types at the caret: text and colour (0 = black).
enum class NavigationWord { Previous, Next, Top, Home };
std::vector<std::pair<std::string, std::uint32_t>> navigationWordPieces(NavigationWord w);

} // namespace qk::view
