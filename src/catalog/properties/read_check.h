#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "catalog/catalog_tree.h"
#include "catalog/properties/session_rights.h"

// `canreaddata`: the reading check made before an entry is shown.
namespace qk::catalog {

enum class ReadRefusal {
    none,
    readLevel,  // the user's reading level is below the entry's (message 49)
    entryLevel, // reader mode: the entry's level is not in the user's list (message 50)
    password,   // the entry password check said no
};

struct ReadDecision {
    ReadRefusal refusal = ReadRefusal::none;
    int messageCode = 0;       // deferred message to show: 49 or 50; 0 = none (or silent)
    std::string contactPrefix; // "联系:" (49) or "请联系:" (50), before the support address

    bool allowed() const { return refusal == ReadRefusal::none; }
};

// The entry password step (it may ask the reader); true lets the entry be shown.
using PasswordCheck = std::function<bool(const CatalogNode&)>;

// False (refused) when the user's reading level is below record byte 143; in reader mode when
// "," + the entry level (byte 343) + "," is not an item of the entry-level lookup text;
// otherwise `password` decides (unset: allowed). `silent` leaves the message code at 0.
ReadDecision canreaddata(const SessionRights& rights, const CatalogNode& entry, bool silent,
                         const PasswordCheck& password = {});
// The same by entry index; an index outside the catalog is refused without a message.
ReadDecision canreaddata(const SessionRights& rights, const CatalogTree& tree, bool silent,
                         std::size_t index, const PasswordCheck& password = {});

// The text shown for a refusal: the message (GBK, from the message table) + line break +
// the contact prefix + the support address.
std::string readRefusalText(const ReadDecision& decision, std::string_view messageText,
                            std::string_view supportAddress);

} // namespace qk::catalog
