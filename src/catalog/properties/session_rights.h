#pragma once

#include <cstdint>
#include <string>

#include "catalog/entry_record.h"

// The rights in force as the catalog needs them (a plain copy of what the login gave, so the
// catalog does not depend on the online library). An author working locally has full rights.
namespace qk::catalog {

struct SessionRights {
    bool readerMode = false;
    std::uint8_t readLevel = 255;  // "isread"
    std::uint8_t editLevel = 255;  // "isedit"
    std::uint8_t copyLevel = 255;  // "copyjb"
    std::uint8_t printLevel = 255; // "printjb"
    // Entry-level lookup text (reader mode), as made from "mljbs": ",1,3,4,0,"; level 0 is
    // always listed.
    std::string entryLevels = ",0,";

    static SessionRights localAuthor() { return {}; }
};

// Whether the user may edit the entry: always in author mode; a reader needs a non-zero
// editing level at least the entry's (record byte 144).
inline bool mayEdit(const SessionRights& rights, const EntryRecord& record) {
    if (!rights.readerMode) return true;
    return rights.editLevel != 0 && rights.editLevel >= record.editLevel();
}

} // namespace qk::catalog
