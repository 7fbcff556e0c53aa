/*
 * Derives command availability: nothing without an open book and the text view in front, editing
 * only for writable author views, the font for readers as well, and zoom for rich text.
 */
#include "ui/text/text_tool_state.h"

#include "view/content_kind.h"

namespace qk::ui {

TextToolAvailability textToolAvailability(const TextToolContext& c) {
    TextToolAvailability a;
    if (!c.bookOpen || !c.textShown) return a;
    a.edit = !c.readOnly && !c.readerMode && !c.browseOnly;
    a.font = a.edit || c.readerMode || c.browseOnly;
    a.zoom = c.kind == view::kind::RichText;
    return a;
}

} // namespace qk::ui
