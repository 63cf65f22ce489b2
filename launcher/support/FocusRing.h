#pragma once

#include <cstdint>

namespace lumora {

// A colour as the window draws it, 8 bits per channel.
struct TRgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

// Relative luminance (0 black to 1 white) and contrast ratio (1 to 21) as the web's
// accessibility guidelines define them.
double RelativeLuminance(TRgb color);
double ContrastRatio(TRgb a, TRgb b);

// The contrast a focus indicator needs against what surrounds it.
inline constexpr double kFocusRingMinContrast = 3.0;

// The focus ring of a button on the disc's colours: Ring is drawn outermost, against the
// window's colour; Edge lines its inside, against the button's face.
struct TFocusRingColors {
    TRgb Ring;
    TRgb Edge;
};

// The disc's text colour when it stands out from its window colour, else black or white,
// whichever stands out more (at least 4.58:1 for any colour); the edge is the window colour, so
// ring and edge always contrast with each other as well.
TFocusRingColors FocusRingColors(TRgb window, TRgb text);

} // namespace lumora
