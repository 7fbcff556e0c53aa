/*
 * Finds a viewer program's window by its title and works out the rectangle it is laid over, beside
 * the catalog.
 */
#include "view/outside_window.h"

#include "catalog/content_kinds.h"

namespace qk::view {

// Any other kind returns an empty view, which viewerTitleMatches treats as having no title part.
std::string_view viewerWindowTitle(int kind) {
    namespace k = catalog::kind;
    switch (kind) {
    case k::Visio:
        return "Visio";
    case k::CadDrawing:
    case k::CadTemplate:
    case k::CadExchange:
    case k::Model3d:
        return "AutoCAD";
    case k::Photoshop:
        return "hotoshop";
    default:
        return {};
    }
}

// Either match alone is enough; an empty file name never matches.
bool viewerTitleMatches(std::string_view title, int kind, std::string_view fileName) {
    const std::string_view part = viewerWindowTitle(kind);
    if (!part.empty() && title.find(part) != std::string_view::npos) return true;
    return !fileName.empty() && title.find(fileName) != std::string_view::npos;
}

// Example: main window at (10,20), catalog width 200, panel top 50 and a 1920x1080 screen give
// left 210, top 130, width 1710 and height 930.
WindowRect outsideViewerRect(int mainLeft, int mainTop, int catalogWidth, int mainPanelTop,
                             int screenWidth, int screenHeight) {
    WindowRect r;
    r.left = mainLeft + catalogWidth;
    r.top = mainTop + mainPanelTop + 60;
    r.width = screenWidth - r.left;
    r.height = screenHeight - mainTop - mainPanelTop - 80;
    return r;
}

} // namespace qk::view
