/*
 * Keeps visited entry indexes in a 51-slot ring, with pos_ as the current slot and high_ as the
 * highest slot written.
 */
#include "view/links/link_history.h"

namespace qk::view {

void LinkHistory::record(int entryIndex) {
    pos_ = (pos_ + 1) % kSlots;
    if (pos_ > high_) high_ = pos_;
    slots_[static_cast<std::size_t>(pos_)] = entryIndex;
}

std::optional<int> LinkHistory::back() {
    // Going back from slot 0 wraps to the highest slot written.
    if (pos_ == 0 && high_ > 0) pos_ = high_ + 1;
    if (pos_ <= 0) return std::nullopt;
    --pos_;
    return slots_[static_cast<std::size_t>(pos_)];
}

std::optional<int> LinkHistory::forward() {
    // Going forward from the highest slot wraps to slot 0.
    if (high_ > 0 && high_ == pos_) pos_ = -1;
    if (pos_ >= high_) return std::nullopt;
    ++pos_;
    return slots_[static_cast<std::size_t>(pos_)];
}

} // namespace qk::view
