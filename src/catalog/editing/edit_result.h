#pragma once

#include <string>
#include <utility>

// What a catalog command did. Commands never prompt: a refusal carries the message the UI shows
// (UTF-8), and questions ("是否要...") are asked by the UI before it calls the command.
namespace qk::catalog {

class CatalogNode;

enum class EditOutcome {
    done,    // the catalog (or the bin) changed
    nothing, // nothing to do (no sibling to swap with, move onto itself, ...)
    refused, // refused; `message` says why
};

struct EditResult {
    EditOutcome outcome = EditOutcome::nothing;
    std::string message;         // UTF-8; refusals always carry one, some successes too
    CatalogNode* node = nullptr; // the node concerned: new, moved, renamed or new current

    bool done() const { return outcome == EditOutcome::done; }
    bool refused() const { return outcome == EditOutcome::refused; }

    static EditResult ok(CatalogNode* n = nullptr, std::string msg = {}) {
        return {EditOutcome::done, std::move(msg), n};
    }
    static EditResult none(CatalogNode* n = nullptr) { return {EditOutcome::nothing, {}, n}; }
    static EditResult refuse(std::string msg) {
        return {EditOutcome::refused, std::move(msg), nullptr};
    }
};

} // namespace qk::catalog
