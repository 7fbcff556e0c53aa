#pragma once

#include <cstdint>

#include "catalog/content_kinds.h"

// The three change flags of an open book.
namespace qk::store {

struct ChangeFlags {
    bool contentModified = false; // the current entry's content was edited
    bool catalogChanged = false;  // a record or the tree changed: the next catalog save writes
    bool notUploaded = false;     // changes wait for an upload
};

// Marking a change: every change of a record or of the tree goes through here.
inline void savemarkzt(ChangeFlags& flags) {
    flags.catalogChanged = true;
    flags.notUploaded = true;
}

// Whether edits of the current entry count as content changes: only for the text editor's
// kinds, rich text (0) and plain text (30), in an editor that is not read-only. Plain text is
// tracked too: its edits would otherwise be lost on a switch. (Pictures 11 and 12, CHM and
// programs 5 and 6 never ask.)
inline bool tracksContentChanges(std::uint8_t kind, bool readOnly) {
    if (readOnly) return false;
    return kind == catalog::kind::RichText || kind == catalog::kind::PlainText;
}

// The editors' change events go through here; the flag stays off where it is forced off.
inline void setContentModified(ChangeFlags& flags, bool modified, std::uint8_t kind,
                               bool readOnly) {
    flags.contentModified = modified && tracksContentChanges(kind, readOnly);
}

} // namespace qk::store
