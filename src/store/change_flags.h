#pragma once

#include <cstdint>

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

// Whether edits of the current entry count as content changes: only for rich text (kind 0) in
// an editor that is not read-only. (Pictures 11 and 12, CHM and programs 5 and 6 are never
// rich text, so they never ask.)
inline bool tracksContentChanges(std::uint8_t kind, bool readOnly) {
    if (readOnly) return false;
    if (kind == 11 || kind == 12 || kind == 5 || kind == 6) return false;
    return kind == 0;
}

// The editors' change events go through here; the flag stays off where it is forced off.
inline void setContentModified(ChangeFlags& flags, bool modified, std::uint8_t kind,
                               bool readOnly) {
    flags.contentModified = modified && tracksContentChanges(kind, readOnly);
}

} // namespace qk::store
