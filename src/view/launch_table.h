#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

// Programs started for help files and program entries (kinds 5 and 6): 300 slots, so that a
// second display brings the first program back instead of starting another.
namespace qk::view {

class Launcher;

class LaunchTable {
public:
    static constexpr int kSlots = 300;

    enum class Outcome {
        NothingToDo, // file missing, or every slot taken
        Activated,   // the earlier program was brought back
        Started,
        NeedsConfirmation, // a program file and no confirmation yet
        Failed,            // show "可执行文件出现错误，不能打开!"
        FailedSilently,    // re-opening a known file failed: nothing is said
    };

    // `programTempFolder`: a slot is free again once its file is gone from there.
    // `confirmed`: the user agreed to run a program file (asked by the caller beforehand).
    Outcome launch(const std::filesystem::path& file,
                   const std::filesystem::path& programTempFolder, bool requireConfirmation,
                   bool confirmed, Launcher& launcher);

    int lastUsed() const { return last_; }
    const std::string& slotName(int slot) const {
        return slots_[static_cast<std::size_t>(slot - 1)].name;
    }

private:
    struct Slot {
        std::string name; // file name and extension (as on disk)
        std::uint64_t handle = 0;
    };
    std::array<Slot, kSlots> slots_{};
    int last_ = 0;
};

// The message table's text for a refused launch (GBK).
std::string launchFailedMessage();

} // namespace qk::view
