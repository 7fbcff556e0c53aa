#pragma once

#include <QRect>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "view/view_interfaces.h"

// Outside programs through the desktop: `xdg-open` for a file's program, plain argument lists
// for a program of a book. Nothing goes through a shell.
namespace qk::ui {

class DesktopLauncher : public view::Launcher {
public:
    DesktopLauncher();
    ~DesktopLauncher() override;
    // The opener; tests point it at a recorder.
    void setOpener(std::string program) { opener_ = std::move(program); }
    // The run's scratch folder: files inside it are handed to the outside program through the
    // run's handed-files folder (shell/viewer_handoff.h), so the exit's cleanup leaves them.
    void setScratchFolder(std::filesystem::path temp) { scratch_ = std::move(temp); }
    // Where a viewer's window goes (beside the catalog over the content area); unset: it
    // stays where its program put it.
    void setViewerPlace(std::function<QRect()> f) { viewerPlace_ = std::move(f); }

    std::optional<std::uint64_t> open(const std::filesystem::path& file,
                                      const std::filesystem::path& workingFolder) override;
    // The opener hands the file over and ends, so there is no window to bring back: a second
    // display opens the file again.
    bool activate(std::uint64_t handle) override;
    std::optional<std::uint64_t> run(const std::vector<std::string>& argv) override;
    void play(const std::filesystem::path& media) override;
    void openViewerWindow(int kind, const std::filesystem::path& file) override;

private:
    std::filesystem::path handed(const std::filesystem::path& file) const;

    std::string opener_ = "xdg-open";
    std::filesystem::path scratch_;
    std::function<QRect()> viewerPlace_;
    std::shared_ptr<bool> alive_;
};

} // namespace qk::ui
