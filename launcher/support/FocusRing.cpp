/*
 * Computes sRGB relative luminance and contrast ratio, and uses them to pick a focus ring colour
 * that holds kFocusRingMinContrast against the window where it can.
 */
#include "support/FocusRing.h"

#include <cmath>

namespace lumora {

namespace {

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(TRgb color) {
    return 0.2126 * Linear(color.R) + 0.7152 * Linear(color.G) + 0.0722 * Linear(color.B);
}

double ContrastRatio(TRgb a, TRgb b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // Dividing the larger value by the smaller keeps the ratio at least 1; black against white
    // gives 1.05 / 0.05 = 21.
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

TFocusRingColors FocusRingColors(TRgb window, TRgb text) {
    constexpr TRgb kBlack{0, 0, 0};
    constexpr TRgb kWhite{255, 255, 255};
    TRgb ring = text;
    if (ContrastRatio(text, window) < kFocusRingMinContrast)
        ring = ContrastRatio(kBlack, window) >= ContrastRatio(kWhite, window) ? kBlack : kWhite;
    return {ring, window};
}

} // namespace lumora
