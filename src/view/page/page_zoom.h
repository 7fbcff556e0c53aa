#pragma once

#include <string_view>

// `sethtmlfont`: the five text sizes of the page view ("最小(&A)" 0 ... "最大(&G)" 4) as zoom
// factors of the web engine, which has no separate text-size command.
namespace qk::view {

double zoomFactorForTextSize(int size);
// The size whose factor is nearest (for checking the menu item that matches the view).
int textSizeForZoomFactor(double factor);
// The size is only applied to pages (the address contains ".htm").
bool textSizeApplies(std::string_view address);

} // namespace qk::view
