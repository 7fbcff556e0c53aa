#pragma once

#include <array>
#include <filesystem>

#include "catalog/entry_record.h"
#include "view/content_kind.h"

namespace qk::view {
class DisplayDispatcher;
}

namespace qk::ui {

class DesktopLauncher;

// The viewers this desktop has (`getexeexists` for every viewer; LibreOffice stands for the
// Office viewers, the PDF view for the PDF reader), and the entries no converter reads handed
// to the desktop's own program.
class OutsideViewers {
public:
    enum class Outcome { NotOutside, OpenedOutside, NoFlashViewer, MissingViewer };

    explicit OutsideViewers(DesktopLauncher& launcher) : launcher_(launcher) {}

    // Detects every viewer and tells the dispatcher which are present.
    void detect(view::DisplayDispatcher& dispatcher);
    bool detected() const { return detected_; }
    // After `record` was displayed from `contentFile`: a kind no converter reads opens in the
    // desktop's program when one is registered.
    Outcome openAfterDisplay(const catalog::EntryRecord& record, std::filesystem::path contentFile);

private:
    DesktopLauncher& launcher_;
    bool detected_ = false;
    std::array<bool, view::kViewerCount> present_{};
};

} // namespace qk::ui
