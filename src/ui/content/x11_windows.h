#pragma once

#include <QRect>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Top-level windows of other programs under X11, through the window manager's client list
// (`_NET_CLIENT_LIST`, `_NET_WM_NAME`). Elsewhere (Wayland, no X server) nothing is found and
// nothing is moved.
namespace qk::ui::x11 {

bool available();
// The first client window whose title (UTF-8) satisfies `match`, in the client list's order.
std::optional<std::uint32_t> findWindow(const std::function<bool(const std::string&)>& match);
// Moves and sizes a window without activating it, then raises it.
bool place(std::uint32_t window, const QRect& rect);

} // namespace qk::ui::x11
