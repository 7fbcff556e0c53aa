#pragma once

#include <string>
#include <string_view>

// Visio, CAD and Photoshop entries open in the desktop's program for their type; the program's
// window is then found by its title and laid over the content area beside the catalog.
namespace qk::view {

// The title part the window of a kind's program is known by ("Visio" for 18, "AutoCAD" for
// 20-23, "hotoshop" for 24); empty for other kinds.
std::string_view viewerWindowTitle(int kind);
// The 3DMAX window's title part: its finder exists but no kind uses it.
inline constexpr std::string_view kMax3dWindowTitle = "3DSMAX";

// Whether a window title belongs to the document: the kind's title part, or (what the
// desktop's programs here show) the document's file name.
bool viewerTitleMatches(std::string_view title, int kind, std::string_view fileName);

struct WindowRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};
// Where the window goes: left = main left + catalog width; top = main top + main panel top +
// 60; width = screen width - left; height = screen height - main top - main panel top - 80.
WindowRect outsideViewerRect(int mainLeft, int mainTop, int catalogWidth, int mainPanelTop,
                             int screenWidth, int screenHeight);

} // namespace qk::view
