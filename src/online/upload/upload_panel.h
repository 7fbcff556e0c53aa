#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// The upload panel as the upload routines see it: a message line, the size and percent lines,
// notices (message boxes) and the "取消" link. The desktop program shows it over the main
// window; qkb prints it. Texts are UTF-8.
namespace qk::online {

class UploadPanel {
public:
    virtual ~UploadPanel() = default;

    // The message line; showing the panel disables the work area until hide().
    virtual void show(std::string_view message) { (void)message; }
    virtual void hide() {}
    // "文件大小:" + KB + "K" and "已上传:" + percent + "%".
    virtual void progress(std::int64_t done, std::int64_t total) { (void)done, (void)total; }
    // A message box.
    virtual void notice(std::string_view text) { (void)text; }

    // "取消": the loops stop before their next entry. Safe from any thread.
    void cancel() { cancelled_.store(true); }
    void clearCancel() { cancelled_.store(false); }
    bool cancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

} // namespace qk::online
