/*
 * Maps the five text-size menu steps to fixed zoom factors and back. Sizes outside 0-4 are
 * clamped, and an arbitrary factor is matched to the nearest step.
 */
#include "view/page/page_zoom.h"

#include <cmath>

#include "shell/gbk.h"

namespace qk::view {

namespace {
constexpr double kFactors[5] = {0.8, 0.9, 1.0, 1.2, 1.5};
}

double zoomFactorForTextSize(int size) {
    if (size < 0) size = 0;
    if (size > 4) size = 4;
    return kFactors[size];
}

int textSizeForZoomFactor(double factor) {
    int best = 2;
    for (int i = 0; i < 5; ++i)
        if (std::fabs(kFactors[i] - factor) < std::fabs(kFactors[best] - factor)) best = i;
    return best;
}

bool textSizeApplies(std::string_view address) {
    // The address is lower-cased first, so ".HTM" addresses match too.
    return gbk::lower(address).find(".htm") != std::string::npos;
}

} // namespace qk::view
