// An outside viewer's window on a real X server (Xvfb, no window manager): found by its title
// in the client list the window manager would publish, and laid over the content area beside
// the catalog; a window of another title stays where it is.
#include <QGuiApplication>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "catalog/content_kinds.h"
#include "program_start_fixture.h"
#include "shell/gbk.h"
#include "temp_env.h"
#include "ui/content/content_area.h"
#include "ui/content/desktop_launcher.h"
#include "ui/content/outside_viewer_place.h"
#include "ui/main/main_window.h"
#include "ui_test_support.h"

#ifdef QKBOOK_HAVE_XCB
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef QKBOOK_HAVE_XCB

// A connection of the test's own, as another program has.
class OtherProgram {
public:
    // A null display name makes xcb use the DISPLAY environment variable; on a connection error
    // root_ stays 0, so ok() reports false.
    OtherProgram() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~OtherProgram() { xcb_disconnect(c_); }
    // The root window id is never 0 on a working connection, so it doubles as the connection
    // check.
    bool ok() const { return root_ != 0; }

    // Makes a 200x150 top-level window at x,y, gives it a UTF-8 _NET_WM_NAME title and maps it;
    // the flush sends the requests before returning, so the program under test can see the window.
    xcb_window_t window(const std::string& title, int x, int y) {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                            8, static_cast<std::uint32_t>(title.size()), title.data());
        xcb_map_window(c_, w);
        xcb_flush(c_);
        return w;
    }

    // What a window manager keeps on the root window.
    void publishClients(const std::vector<xcb_window_t>& windows) {
        // With no window manager running, the test itself writes _NET_CLIENT_LIST on the root,
        // replacing any earlier list, as 32-bit window ids.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(windows.size()),
                            windows.data());
        xcb_flush(c_);
    }

    // Asks for the geometry synchronously; the reply is freed with free, and a missing reply gives
    // an empty QRect. The windows are children of the root, so x and y are screen positions.
    QRect geometry(xcb_window_t w) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr), &std::free);
        return g ? QRect(g->x, g->y, g->width, g->height) : QRect();
    }

private:
    // only_if_exists is 0, so an unknown atom name is created; a failed reply yields
    // XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
            xcb_intern_atom_reply(
                c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

TEST(OutsideWindowPlacement, TheViewersWindowIsLaidOverTheContentArea) {
    // Qt is on the xcb platform only when there is an X server, so any other platform skips the
    // test.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    qktest::TempEnv env;
    const fs::path folder = env.root() / "books" / "viewbook";
    ASSERT_TRUE(uitest::writeOneEntryBook(folder, "图"));
    std::unique_ptr<qk::ui::QkbookApp> app;
    std::unique_ptr<QSignalSpy> finished;
    ASSERT_TRUE(uitest::startOnBook(folder, app, finished));
    qk::ui::MainWindow* main = app->mainWindow();
    // The main window is given a fixed geometry so the content area, and with it the wanted place,
    // is at a known spot.
    main->setGeometry(20, 30, 900, 600);
    main->show();
    qk::ui::ContentArea* content = main->contentArea();
    ASSERT_TRUE(uitest::waitUntil([&] { return content->isVisible(); }));

    OtherProgram other;
    ASSERT_TRUE(other.ok());
    // Two windows at known places: only the second title carries the opened file's name, and the
    // first must be left where it is.
    const xcb_window_t stranger = other.window("Some other program", 5, 5);
    const xcb_window_t viewer = other.window("drawing.vsd - Draw", 600, 500);
    other.publishClients({stranger, viewer});

    // The desktop's program is started (here one that does nothing); its window is looked for.
    qk::ui::DesktopLauncher launcher;
    // /bin/true exits without opening anything, so the only window with the file's name is the one
    // this test made.
    launcher.setOpener("/bin/true");
    // The place is worked out from the content area when the window is found, not now.
    launcher.setViewerPlace([content] { return qk::ui::outsideViewerPlace(*content); });
    launcher.openViewerWindow(qk::catalog::kind::Visio, env.root() / "drawing.vsd");

    // The wanted rectangle starts at the content area's left edge in screen coordinates and 60
    // pixels below its top.
    const QRect want = qk::ui::outsideViewerPlace(*content);
    const QPoint contentAt = content->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(want.left(), contentAt.x()) << "beside the catalog";
    EXPECT_EQ(want.top(), contentAt.y() + 60);
    // The move happens later, so this polls for up to 5000 ms and prints the last geometry seen if
    // it never matches.
    ASSERT_TRUE(uitest::waitUntil([&] { return other.geometry(viewer) == want; }, 5000))
        << "at " << other.geometry(viewer).x() << "," << other.geometry(viewer).y() << " "
        << other.geometry(viewer).width() << "x" << other.geometry(viewer).height();
    // The stranger keeps the position and size it was created with.
    EXPECT_EQ(other.geometry(stranger), QRect(5, 5, 200, 150));
    uitest::endProgram(*app, *finished);
}

#endif

} // namespace
