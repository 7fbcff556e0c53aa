/*
 * Turns a click on coloured rich text into a link target, and converts targets to and from the
 * fields of the link editor. followTextLink reads the colour at the caret, gets the run text with
 * getlinkstr and looks up its target in the LinkTable. composeLinkTarget adds the " ##" highlight
 * or "##3" suffix, and linkEditorFields strips them again. navigationWordPieces yields text and
 * colour pairs for inserting navigation words.
 */
#include "view/links/text_links.h"

#include "shell/gbk.h"
#include "view/gbk_literal.h"

namespace qk::view {

std::optional<TextLinkTarget> followTextLink(std::string_view text,
                                             const std::vector<std::uint32_t>& colours,
                                             std::size_t caret, const LinkTable& table) {
    // The colour at the caret is the colour of the character before it.
    std::uint32_t colour = 0;
    // At caret 0 the first character's colour is used. A caret past the end leaves colour 0.
    if (caret > 0 && caret <= colours.size())
        colour = colours[caret - 1];
    else if (caret < colours.size())
        colour = colours[caret];
    LinkKind kind = linkKindOfColour(colour);
    if (kind == LinkKind::None) return std::nullopt;

    TextLinkTarget t;
    t.kind = kind;
    t.linkText = getlinkstr(text, colours, caret, colour);
    if (t.linkText.empty()) return std::nullopt;
    // When no record exists, the link text itself is the target.
    t.target = table.target(t.linkText).value_or(t.linkText);
    if (kind == LinkKind::Catalog) {
        // Example: "ID ##word" gives target "ID" and highlight "word". The trim removes the space
        // that composeLinkTarget puts before "##".
        std::size_t at = gbk::find(t.target, "##");
        if (at != std::string::npos) {
            t.highlight = t.target.substr(at + 2);
            t.target = gbk::trim(t.target.substr(0, at));
        }
    }
    return t;
}

std::string composeLinkTarget(LinkKind kind, std::string_view idOrText, std::string_view highlight,
                              bool embedMedia) {
    std::string t(idOrText);
    if (kind == LinkKind::Catalog && !highlight.empty()) t += " ##" + std::string(highlight);
    // "##3" is added only once, so composing an already-marked target leaves it unchanged.
    if (kind == LinkKind::File && embedMedia &&
        (t.size() < 3 || t.compare(t.size() - 3, 3, "##3") != 0))
        t += "##3";
    return t;
}

LinkEditorFields
linkEditorFields(LinkKind kind, std::string_view target,
                 const std::function<std::optional<std::string>(std::string_view)>& nameOfId) {
    LinkEditorFields f;
    f.kind = kind;
    std::string t(target);
    if (kind == LinkKind::File) {
        if (t.size() >= 3 && t.compare(t.size() - 3, 3, "##3") == 0) t.resize(t.size() - 3);
        f.shownTarget = t;
    } else if (kind == LinkKind::Catalog) {
        std::size_t at = gbk::find(t, "##");
        if (at != std::string::npos) {
            f.highlight = t.substr(at + 2);
            t = gbk::trim(t.substr(0, at));
        }
        f.entryId = t;
        f.shownTarget = t;
        // Only a 38-byte id is offered to nameOfId. When a name is found it is shown instead,
        // while entryId keeps the id.
        if (t.size() == 38 && nameOfId)
            if (auto name = nameOfId(t)) f.shownTarget = *name;
    } else {
        f.shownTarget = t;
    }
    return f;
}

std::vector<std::pair<std::string, std::uint32_t>> navigationWordPieces(NavigationWord w) {
    const char* word = nullptr;
    switch (w) {
    case NavigationWord::Previous:
        word = " 前一页";
        break;
    case NavigationWord::Next:
        word = " 后一页";
        break;
    case NavigationWord::Top:
        word = " 返回顶部";
        break;
    case NavigationWord::Home:
        word = " 首页";
        break;
    }
    // Only the word is in the catalogue-link colour. The surrounding spaces have colour 0 and stay
    // outside the link run.
    return {{" ", 0}, {G(word), kCatalogLinkColour}, {"  ", 0}};
}

} // namespace qk::view
