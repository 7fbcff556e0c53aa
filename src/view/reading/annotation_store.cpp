/*
 * Keeps the book's annotations as one growing text of records and proposes names for them. add
 * appends a record, first cutting out an earlier record of the same name when asked, and lookup
 * hands the whole text to annotationText, which reads the same layout.
 */
#include "view/reading/annotation_store.h"

#include "shell/gbk.h"
#include "view/links/link_resolver.h"

namespace qk::view {

std::string AnnotationStore::nameFromSelection(std::string_view selection) {
    std::string name = gbk::trim(selection);
    std::size_t chars = 0;
    // The loop advances by gbk::charLength rather than by byte, so the 50 limit counts characters,
    // not bytes.
    for (std::size_t i = 0; i < name.size(); i += gbk::charLength(name, i))
        ++chars;
    return chars > kAnnotationNameMax ? std::string() : name;
}

bool AnnotationStore::add(std::string_view name, std::string_view text, bool replace) {
    if (name.empty() || text.empty()) return false;
    const std::string head = ".." + std::string(name) + kAnnotationBreak;
    if (replace) {
        std::size_t at = gbk::find(text_, head);
        // The name must start a record, not sit inside another one's text.
        while (at != std::string::npos && at != 0 && text_[at - 1] != '\n')
            at = gbk::find(text_, head, at + 1);
        if (at != std::string::npos) {
            const std::string tail = std::string("....") + kAnnotationBreak;
            // The old record ends after the first "...." line break past its head; without that
            // marker the cut runs to the end of the store.
            std::size_t end = gbk::find(text_, tail, at + head.size());
            end = end == std::string::npos ? text_.size() : end + tail.size();
            text_.erase(at, end - at);
        }
    }
    // Each record goes at the end, so a replaced annotation moves to the end of the store.
    text_ += head + std::string(text) + kAnnotationBreak + "...." + kAnnotationBreak;
    return true;
}

std::optional<std::string> AnnotationStore::lookup(std::string_view name) const {
    return annotationText(text_, name);
}

} // namespace qk::view
