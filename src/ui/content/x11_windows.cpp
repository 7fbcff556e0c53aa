/*
 * Talks to the X server through the XCB connection Qt already holds: finds another program's
 * top-level window by title from the window manager's client list, and moves, resizes and raises
 * it. When built without XCB the stubs below report nothing found or false, and at run time a
 * non-X11 platform gives no connection, with the same results. Each request waits synchronously
 * for its reply, which unique_ptr frees with free.
 */
#include "ui/content/x11_windows.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#ifdef QKBOOK_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace qk::ui::x11 {

#ifdef QKBOOK_HAVE_XCB
namespace {

xcb_connection_t* connection() {
    // Null when there is no application object or the platform is not X11.
    auto* x = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x ? x->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // only_if_exists 0 creates the atom if the server does not know it yet.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    // A failed reply gives XCB_ATOM_NONE.
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
    // Reads at most 1024 32-bit units from the start of the property; a value of another type
    // comes back empty.
    const auto cookie = xcb_get_property(c, 0, w, prop, type, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!r) return {};
    const int len = xcb_get_property_value_length(r.get());
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       static_cast<std::size_t>(len));
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Only the first screen's root is searched.
    return xcb_setup_roots_iterator(setup).data->root;
}

} // namespace

bool available() {
    return connection() != nullptr;
}

std::optional<std::uint32_t> findWindow(const std::function<bool(const std::string&)>& match) {
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const std::string ids = property(c, rootOf(c), list, XCB_ATOM_WINDOW);
    // The raw bytes are read as window ids; a trailing partial id is dropped by the division.
    std::vector<xcb_window_t> windows(ids.size() / sizeof(xcb_window_t));
    std::memcpy(windows.data(), ids.data(), windows.size() * sizeof(xcb_window_t));
    for (xcb_window_t w : windows) {
        std::string title = property(c, w, name, utf8);
        // Falls back to the older WM_NAME string when _NET_WM_NAME is missing or empty.
        if (title.empty()) title = property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        // An empty title is still offered to match.
        if (match(title)) return w;
    }
    return std::nullopt;
}

bool place(std::uint32_t window, const QRect& rect) {
    xcb_connection_t* c = connection();
    if (!c) return false;
    // Width and height are at least 1, as X refuses zero sizes.
    const std::uint32_t values[] = {
        static_cast<std::uint32_t>(rect.x()), static_cast<std::uint32_t>(rect.y()),
        static_cast<std::uint32_t>(std::max(1, rect.width())),
        static_cast<std::uint32_t>(std::max(1, rect.height())), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    // Flushed so the request is sent now; true means only that it was sent, not that the window
    // manager obeyed.
    xcb_flush(c);
    return true;
}

#else

bool available() {
    return false;
}
std::optional<std::uint32_t> findWindow(const std::function<bool(const std::string&)>&) {
    return std::nullopt;
}
bool place(std::uint32_t, const QRect&) {
    return false;
}

#endif

} // namespace qk::ui::x11
