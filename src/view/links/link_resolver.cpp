/*
 * Turns a clicked link target into a LinkAction, using only the LinkCatalog interface and a
 * LinkState snapshot. gosuplink first strips any scheme prefix and tries the annotation store. It
 * then checks the navigation words, and otherwise looks the target up by entry id or by name
 * through findLinkedEntry. Fixed words are written in UTF-8 and converted to GBK through G before
 * they are compared.
 */
#include "view/links/link_resolver.h"

#include "shell/gbk.h"
#include "view/gbk_literal.h"

namespace qk::view {

namespace {

// Each word is converted through G on every call, so the list can hold Chinese words written in
// UTF-8.
bool isAny(const std::string& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (t == G(w)) return true;
    return false;
}

// A plain ShowEntry action with saving offered; callers add the highlight text.
LinkAction show(int index) {
    LinkAction a;
    a.kind = LinkAction::Kind::ShowEntry;
    a.index = index;
    a.offerSave = true;
    return a;
}

} // namespace

std::optional<std::string> annotationText(std::string_view store, std::string_view key) {
    if (key.empty()) return std::nullopt;
    std::string needle = ".." + std::string(key);
    std::size_t at = gbk::find(store, needle);
    if (at == std::string_view::npos) return std::nullopt;
    // Two characters after the key are skipped, and the two before the next "...." are left out.
    // In "..k::abc\r\n....", the needle "..k" is at 0, start is 5 and end is 10, which gives
    // "abc".
    std::size_t start = at + needle.size() + 2;
    if (start > store.size()) return std::nullopt;
    std::size_t end = gbk::find(store, "....", start);
    if (end == std::string_view::npos) end = store.size();
    // Too little text between the key and the terminator gives an empty annotation rather than
    // none.
    if (end < start + 2) return std::string();
    return std::string(store.substr(start, end - 2 - start));
}

std::optional<int> findLinkedEntry(std::string_view target, const LinkCatalog& catalog) {
    const int n = catalog.count();
    // A braced 38-character id must equal a base name whole, while a 36- or 37-character one only
    // has to occur inside it. When no id matches, the name lookup below still runs.
    if (target.size() == 38 && target.front() == '{' && target.back() == '}') {
        std::string up = gbk::upper(target);
        for (int i = 0; i < n; ++i)
            if (gbk::upper(catalog.baseName(i)) == up) return i;
    } else if (target.size() == 36 || target.size() == 37) {
        std::string up = gbk::upper(target);
        for (int i = 0; i < n; ++i)
            if (gbk::find(gbk::upper(catalog.baseName(i)), up) != std::string::npos) return i;
    }
    // The target is compared as given, so callers pass it trimmed and lower-cased, as gosuplink
    // does.
    for (int i = 0; i < n; ++i)
        if (gbk::lower(gbk::trim(catalog.name(i))) == target) return i;
    return std::nullopt;
}

LinkAction gosuplink(std::string_view rawTarget, std::string_view key, const LinkCatalog& catalog,
                     const LinkState& st) {
    std::string target(rawTarget);
    std::size_t dbl = gbk::find(target, "//");
    if (dbl != std::string::npos) target = target.substr(dbl + 2);

    // This runs before lower-casing, so only a lower-case "zs" prefix counts. When no annotation
    // is found, the target goes on as an ordinary link.
    if (target.rfind("zs", 0) == 0 || st.fromAnnotationColour) {
        if (auto text = annotationText(st.annotations, key)) {
            LinkAction a;
            a.kind = LinkAction::Kind::ShowAnnotation;
            a.text = *text;
            return a;
        }
    }

    target = gbk::lower(gbk::trim(target));
    const int last = catalog.count() - 1;
    std::optional<int> chosen;
    // A navigation word that finds no neighbour still sets this, so the name lookup is skipped and
    // the result is None.
    bool chose = false; // a navigation word picked (or failed to pick) the target

    if (target == "pkebook") {
        LinkAction a;
        a.kind = LinkAction::Kind::OpenComments;
        return a;
    }
    if (target == "pretree" || target == "nexttree") {
        chose = true;
        if (st.current >= 0)
            chosen = target == "pretree" ? catalog.previousSibling(st.current)
                                         : catalog.nextSibling(st.current);
    } else if (isAny(target, {"后退", "goback"})) {
        LinkAction a;
        a.kind = LinkAction::Kind::HistoryBack;
        a.offerSave = true;
        return a;
    } else if (isAny(target, {"前进", "gopre"})) {
        LinkAction a;
        a.kind = LinkAction::Kind::HistoryForward;
        a.offerSave = true;
        return a;
    } else if (isAny(target, {"返回父目录", "goparent"})) {
        chose = true;
        if (st.current >= 0) chosen = catalog.parent(st.current);
    } else if (isAny(target, {"返回父目录6", "goparent6"})) {
        chose = true;
        if (st.current >= 0) chosen = catalog.parent(st.current);
        // At the top level goparent6 falls back to the home entry, while goparent gives None.
        if (!chosen) chosen = st.homeIndex;
    } else if (isAny(target, {"--webbot-prev--", "前一页", "上一页"})) {
        chose = true;
        if (st.current > 0) chosen = st.current - 1;
    } else if (isAny(target, {"--webbot-next--", "后一页", "下一页"})) {
        chose = true;
        if (st.current >= 0 && st.current < last) chosen = st.current + 1;
    } else if (isAny(target, {"顶部", "top"}) || (target == G("返回顶部") && st.headerByte14Zero)) {
        LinkAction a;
        a.kind = LinkAction::Kind::CaretTop;
        return a;
    } else if (target == G("首页")) {
        chose = true;
        chosen = st.homeIndex;
    }

    if (!chose) chosen = findLinkedEntry(target, catalog);
    // A chosen index outside 0..count-1 also gives None, for example a home index past the last
    // entry.
    if (!chosen || *chosen < 0 || *chosen > last) return {};

    // Only a different entry is checked against the reading level; a link to the entry already
    // shown just highlights.
    if (*chosen != st.current) {
        if (catalog.readingLevel(*chosen) > st.userReadingLevel) {
            LinkAction a;
            a.kind = LinkAction::Kind::NoReadRight;
            a.text = G("没有该目录的阅读权限，请与制作者联系");
            return a;
        }
        LinkAction a = show(*chosen);
        a.text = st.pendingHighlight;
        return a;
    }
    LinkAction a;
    a.kind = LinkAction::Kind::HighlightCurrent;
    a.index = *chosen;
    a.text = st.pendingHighlight;
    return a;
}

std::vector<int> breadcrumbAncestors(int index, const LinkCatalog& catalog, int depth) {
    std::vector<int> out;
    // An index outside the catalog gives an empty list. The walk stops at the top level or after
    // depth ancestors.
    std::optional<int> p =
        index >= 0 && index < catalog.count() ? catalog.parent(index) : std::nullopt;
    while (p && static_cast<int>(out.size()) < depth) {
        out.push_back(*p);
        p = catalog.parent(*p);
    }
    return out;
}

} // namespace qk::view
