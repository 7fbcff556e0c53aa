#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/properties/session_rights.h"

// The rights in force after a login and the reading check made before an entry is shown.
namespace qk::online {

enum class LoginMode { author, reader };

struct Rights {
    std::uint8_t readLevel = 0;     // "isread"
    std::uint8_t editLevel = 0;     // "isedit"
    std::uint8_t copyLevel = 0;     // "copyjb"
    std::uint8_t printLevel = 0;    // "printjb"
    std::string entryLevels = "0,"; // lookup text from "mljbs" (reader mode), see getmljbs
    long long points = 0;           // "totaljf" (reader mode)
    std::string expiry;             // "usedtime", "yyyy-mm-dd"; "2000-01-01" = no limit
    std::string displayName;        // "loginname" (GBK)
    std::string email;              // "email" (GBK)

    bool noExpiry() const { return expiry == "2000-01-01"; }
};

// "1,3-5" -> ",1,3,4,5,0,"; full-width "，" and "－" count as "," and "-"; "5-3" adds nothing;
// an unreadable bound counts as 0. The text is GBK.
std::string getmljbs(std::string_view list);

// Takes the rights from a successful login reply: levels (unreadable or outside 0..255: 0), and
// in reader mode the entry levels and points (unreadable: 0).
Rights rightsFromReply(std::string_view reply, LoginMode mode);

// The rights as key=value lines' pairs (GBK values), for printing and logs.
std::vector<std::pair<std::string, std::string>> rightsAsPairs(const Rights& rights);

enum class ReadCheck {
    allowed,        // the entry password check (if any) decides next
    belowReadLevel, // deferred message 49
    levelNotListed, // deferred message 50 (reader mode only)
};

// `canreaddata` without the password step: the user's reading level against the entry's reading
// level (record byte 143), and in reader mode "," + entry level (byte 343) + "," against the
// entry-level lookup text, matching whole items only.
ReadCheck canreaddata(const Rights& rights, LoginMode mode, std::uint8_t entryReadLevel,
                      std::uint8_t entryLevel);

// The rights as the catalog's reading and editing checks take them (catalog::canreaddata);
// the catalog keeps its own copy so that it does not depend on the online library.
catalog::SessionRights sessionRights(const Rights& rights, LoginMode mode);

} // namespace qk::online
