#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// `gosuplink`: resolves a link target (navigation word, entry identifier or entry name) into
// an action that the main window carries out.
namespace qk::view {

// What the resolver needs to know about the catalog. Indexes are absolute: the entries of the
// second catalog tree follow those of the catalog.
class LinkCatalog {
public:
    virtual ~LinkCatalog() = default;
    virtual int count() const = 0;
    virtual std::string baseName(int index) const = 0; // entry id, braced GUID text
    virtual std::string name(int index) const = 0;     // GBK
    virtual int readingLevel(int index) const = 0;     // record byte 143
    virtual std::optional<int> parent(int index) const = 0;
    virtual std::optional<int> previousSibling(int index) const = 0;
    virtual std::optional<int> nextSibling(int index) const = 0;
};

struct LinkState {
    int current = -1; // selected entry
    int userReadingLevel = 255;
    int homeIndex = 0;            // "43.首页图标链接到第 N 个目录", stored as N - 1
    bool headerByte14Zero = true; // the current content header's byte 14 is 0 ("返回顶部")
    bool fromAnnotationColour = false;
    std::string annotations;      // the annotation store's text (GBK)
    std::string pendingHighlight; // text to highlight once the target is shown
};

struct LinkAction {
    enum class Kind {
        None,           // nothing to do (unresolvable, or no such neighbour)
        ShowAnnotation, // tooltip with `text`
        OpenComments,   // "pkebook"
        HistoryBack,
        HistoryForward,
        CaretTop,         // text view caret to the start
        ShowEntry,        // select, display and record `index`; then highlight `text`
        NoReadRight,      // message `text`
        HighlightCurrent, // highlight `text` in the shown entry
    };
    Kind kind = Kind::None;
    int index = -1;
    std::string text;       // GBK
    bool offerSave = false; // the current entry's changes are offered for saving first
};

LinkAction gosuplink(std::string_view target, std::string_view key, const LinkCatalog& catalog,
                     const LinkState& state);

// Entry lookup of step 4: a braced 38-character id (any case), a 36/37-character id inside
// the base names, else the trimmed lower-cased name.
std::optional<int> findLinkedEntry(std::string_view targetLower, const LinkCatalog& catalog);

// Annotation text for `key` in the annotation store: after ".." + key, skipping two
// characters, up to two characters before the next "....".
std::optional<std::string> annotationText(std::string_view store, std::string_view key);

// `gettreeml`: the breadcrumb above the content: up to four ancestors, nearest first.
std::vector<int> breadcrumbAncestors(int index, const LinkCatalog& catalog, int depth = 4);

} // namespace qk::view
