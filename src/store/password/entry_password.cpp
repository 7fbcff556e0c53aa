/*
 * Decides which entry's password guards a catalog node, and changes an entry's password.
 * protectingEntry looks at the node itself, then at its ancestors only when the node's inherit
 * flag is 1. setEntryPassword validates its input, rewrites the node's password fields, sets every
 * descendant's inherit flag, and optionally appends the new password to a list file. Each changed
 * record is reported to the book's tree, and the book is marked changed at the end.
 */
#include "store/password/entry_password.h"

#include <fstream>

#include "catalog/catalog_book.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "store/password/password_block.h"

namespace qk::store {

namespace {

// Visits all descendants depth-first, each node before its children.
void forEachDescendant(catalog::CatalogNode& node, const auto& fn) {
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        fn(*node.child(i));
        forEachDescendant(*node.child(i), fn);
    }
}

} // namespace

const catalog::CatalogNode* protectingEntry(const catalog::CatalogNode& node) {
    if (node.record().hasPassword()) return &node;
    if (node.record().passwordInherit() != 1) return nullptr;
    // Once inheriting, the nearest ancestor with a password guards the node, whatever the inherit
    // flags of the ancestors in between.
    for (const catalog::CatalogNode* p = node.parent(); p; p = p->parent())
        if (p->record().hasPassword()) return p;
    return nullptr;
}

bool passwordOpens(const catalog::CatalogNode& node, std::string_view password) {
    const catalog::CatalogNode* guard = protectingEntry(node);
    // A node with no guard always opens.
    return !guard || blockMatches(guard->record().passwordBlock(), password);
}

PasswordChangeResult setEntryPassword(catalog::CatalogBook& book, catalog::CatalogNode& node,
                                      const PasswordChange& change) {
    PasswordChangeResult out;
    // The confirmation is checked before the old password, so a mismatch is reported even when the
    // old password is also wrong.
    if (change.newPassword != change.confirmation) {
        out.kind = PasswordChangeResult::Kind::mismatch;
        out.message = pwtext::kMismatch;
        return out;
    }
    catalog::EntryRecord& rec = node.record();
    // The old password is only required when the entry already has one.
    if (rec.hasPassword() && !blockMatches(rec.passwordBlock(), change.oldPassword)) {
        out.kind = PasswordChangeResult::Kind::wrongOld;
        out.message = pwtext::kWrong;
        out.deferredCode = kWrongPasswordMessage;
        return out;
    }
    // Whether the entry counts as protected depends on the stored part of the new password, not on
    // the raw text being empty.
    const bool protect = !passwordStoredPart(change.newPassword).empty();
    // The node now holds its own password, so it stops inheriting.
    rec.setPasswordInherit(0);
    rec.setPasswordMarker(newRecordMarker(protect));
    const PasswordBlock block = mlmijj(change.newPassword);
    auto area = rec.passwordBlock();
    std::copy(block.begin(), block.end(), area.begin());
    book.tree.recordChanged(&node);
    forEachDescendant(node, [&](catalog::CatalogNode& d) {
        // Every descendant at every depth gets the same inherit flag, not only the direct
        // children.
        d.record().setPasswordInherit(change.inherit ? 1 : 0);
        book.tree.recordChanged(&d);
    });
    if (change.saveToFile && !change.listFile.empty()) {
        // The author asked for the list in clear text; writing errors are ignored.
        std::ofstream f(change.listFile, std::ios::binary | std::ios::app);
        f << node.name() << ":" << change.newPassword << "\r\n";
        out.message = std::string(pwtext::kSavedIn) +
                      safepath::fromGbk(safepath::toGbk(change.listFile)).string() + "\n" +
                      pwtext::kBackupHint;
    } else {
        // Only this branch schedules the deferred password-changed message.
        out.message = pwtext::kChanged;
        out.deferredCode = kPasswordChangedMessage;
    }
    book.markChanged();
    return out;
}

} // namespace qk::store
