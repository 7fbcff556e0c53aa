/*
 * Decides whether an entry may be shown. The reading level is checked first, then, in reader mode,
 * whether the entry level is listed, and last the optional password step; the first failure wins.
 * Unless silent, a refusal carries a message code and a GBK contact prefix. `readRefusalText`
 * turns such a decision into the text shown.
 */
#include "catalog/properties/read_check.h"

#include "shell/gbk.h"

namespace qk::catalog {

namespace {

constexpr int kMsgNoReadRight = 49;
constexpr int kMsgLevelNotListed = 50;

// In silent mode the code stays 0 and the prefix empty. Password refusals are always silent, so
// they never produce text.
ReadDecision refuse(ReadRefusal why, bool silent, int code, const char* prefix) {
    ReadDecision d;
    d.refusal = why;
    if (!silent) {
        d.messageCode = code;
        d.contactPrefix = gbk::fromUtf8(prefix);
    }
    return d;
}

} // namespace

ReadDecision canreaddata(const SessionRights& rights, const CatalogNode& entry, bool silent,
                         const PasswordCheck& password) {
    const EntryRecord& r = entry.record();
    // An equal level passes: a user at 3 may read an entry at 3.
    if (rights.readLevel < r.readLevel())
        return refuse(ReadRefusal::readLevel, silent, kMsgNoReadRight, "联系:");
    if (rights.readerMode) {
        // Whole items only: level 1 must not match ",11,".
        std::string item = "," + std::to_string(r.entryLevel()) + ",";
        if (rights.entryLevels.find(item) == std::string::npos)
            return refuse(ReadRefusal::entryLevel, silent, kMsgLevelNotListed, "请联系:");
    }
    if (password && !password(entry)) return refuse(ReadRefusal::password, true, 0, "");
    return {};
}

ReadDecision canreaddata(const SessionRights& rights, const CatalogTree& tree, bool silent,
                         std::size_t index, const PasswordCheck& password) {
    const CatalogNode* node = tree.nodeAt(index);
    // An index with no node counts as a silent reading-level refusal.
    if (!node) return refuse(ReadRefusal::readLevel, true, 0, "");
    return canreaddata(rights, *node, silent, password);
}

std::string readRefusalText(const ReadDecision& d, std::string_view messageText,
                            std::string_view supportAddress) {
    // A decision with code 0 (allowed, silent or password) gives an empty text.
    if (d.messageCode == 0) return {};
    return std::string(messageText) + "\r\n" + d.contactPrefix + std::string(supportAddress);
}

} // namespace qk::catalog
