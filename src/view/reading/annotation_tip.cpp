/*
 * Sizes the tooltip from the label plus fixed margins and places it relative to the window,
 * choosing its side from where the pointer sits.
 */
#include "view/reading/annotation_tip.h"

namespace qk::view {

TipPlace annotationTipPlace(const TipGeometry& g) {
    TipPlace p;
    p.width = g.labelWidth + 13;
    p.height = g.labelHeight + 11;
    const int half = p.width / 2;
    p.y = g.pointerY > g.screenHeight / 2 ? g.pointerY - g.windowTop - p.height - 55
                                          : g.pointerY - g.windowTop - 35;
    const int windowRight = g.windowLeft + g.windowWidth;
    // Example: 100-wide tip (half 50), pointer 30 px from the window's right edge: x = windowWidth
    // − 120.
    if (g.pointerX < half)
        p.x = 10;
    else if (windowRight - g.pointerX < half)
        p.x = g.windowWidth - p.width - 20;
    else
        p.x = g.pointerX - g.windowLeft - half - 5;
    return p;
}

} // namespace qk::view
