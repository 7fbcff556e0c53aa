#pragma once

// Where the annotation tooltip (`Panel40`) goes: near the pointer, above it in the lower half of
// the screen and below it in the upper half; at the left edge, right-aligned or centred on the
// pointer depending on how close the pointer is to the window's edges.
namespace qk::view {

struct TipGeometry {
    int pointerX = 0, pointerY = 0;    // screen coordinates
    int windowLeft = 0, windowTop = 0; // the window's outer edges on the screen
    int windowWidth = 0;
    int screenHeight = 0;
    int labelWidth = 0, labelHeight = 0; // the annotation text's size
};

struct TipPlace {
    int x = 0, y = 0; // inside the window
    int width = 0, height = 0;
};

TipPlace annotationTipPlace(const TipGeometry& g);

} // namespace qk::view
