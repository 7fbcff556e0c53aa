#pragma once

#include <array>
#include <optional>

// Back and forward over entries reached through links and searches: a ring of 51 slots.
namespace qk::view {

class LinkHistory {
public:
    static constexpr int kSlots = 51;

    // `fbpo`: records a visit.
    void record(int entryIndex);
    // `B1Click` / `QJClick`: the entry to show, nullopt when there is none.
    std::optional<int> back();
    std::optional<int> forward();

    int position() const { return pos_; }
    int highWater() const { return high_; }

private:
    std::array<int, kSlots> slots_{};
    int pos_ = 0;
    int high_ = 0;
};

} // namespace qk::view
