/*
 * Starts programs for displayed files, or brings them back, by remembering up to 300 file names
 * with their process handles, so the same file is activated rather than run again.
 */
#include "view/launch_table.h"

#include <system_error>

#include "view/gbk_literal.h"
#include "view/links/linked_file.h"
#include "view/view_interfaces.h"

namespace qk::view {

namespace fs = std::filesystem;

std::string launchFailedMessage() {
    return G("可执行文件出现错误，不能打开!");
}

LaunchTable::Outcome LaunchTable::launch(const fs::path& file, const fs::path& tempFolder,
                                         bool requireConfirmation, bool confirmed,
                                         Launcher& launcher) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Outcome::NothingToDo;
    const std::string name = file.filename().string();
    // Confirmation is asked for program files only; other files launch without it.
    if (requireConfirmation && !confirmed && isProgramFile(file)) return Outcome::NeedsConfirmation;

    for (int i = 0; i < kSlots; ++i) {
        Slot& s = slots_[static_cast<std::size_t>(i)];
        // Slots are matched by file name alone, whatever folder the file is in.
        if (s.name != name) continue;
        if (s.handle && launcher.activate(s.handle)) return Outcome::Activated;
        auto h = launcher.open(file, file.parent_path());
        // On this failure the slot keeps its name and its old handle.
        if (!h) return Outcome::FailedSilently;
        last_ = i + 1;
        s.handle = *h;
        return Outcome::Started;
    }
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = slots_[static_cast<std::size_t>(i)];
        // A named slot can be taken again once its file no longer exists in the temporary folder.
        bool free = s.name.empty() || !fs::exists(tempFolder / s.name, ec);
        if (!free) continue;
        s.name = name;
        s.handle = 0;
        // last_ is one-based, matching slotName.
        last_ = i + 1;
        auto h = launcher.open(file, file.parent_path());
        if (!h) {
            s.name.clear();
            return Outcome::Failed;
        }
        s.handle = *h;
        return Outcome::Started;
    }
    return Outcome::NothingToDo;
}

} // namespace qk::view
