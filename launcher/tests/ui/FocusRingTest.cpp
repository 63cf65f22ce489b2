/*
 * Checks the focus-ring colour helpers. ContrastRatio is a luminance contrast ratio that runs from
 * 1 for identical colours to 21 for black against white, in either order. FocusRingColors picks
 * the ring and edge colours from the window and text colours: the ring is the text colour when
 * that stands out, otherwise black or white. The cases expect the edge to be the window colour. A
 * final sweep over many colour pairs checks that the ring clears kFocusRingMinContrast against
 * both the window and the edge.
 */
#include "support/FocusRing.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(FocusRing, ContrastRatioFollowsTheGuidelines) {
    EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({0x77, 0x77, 0x77}, {255, 255, 255}), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio({0, 0, 255}, {255, 255, 255}), 8.59, 0.01);
    EXPECT_DOUBLE_EQ(ContrastRatio({12, 200, 99}, {12, 200, 99}), 1.0);
}

TEST(FocusRing, TheTextColourWhenItStandsOutElseBlackOrWhite) {
    struct Case {
        const char* what;
        TRgb window;
        TRgb text;
        TRgb ring;
    } const cases[] = {
        {"black on white", {255, 255, 255}, {0, 0, 0}, {0, 0, 0}},
        {"white on navy", {0, 0, 128}, {255, 255, 255}, {255, 255, 255}},
        {"yellow on black", {0, 0, 0}, {255, 255, 0}, {255, 255, 0}},
        {"grey on grey: black", {0xC0, 0xC0, 0xC0}, {0x80, 0x80, 0x80}, {0, 0, 0}},
        {"navy on black: white", {0, 0, 0}, {0, 0, 128}, {255, 255, 255}},
        {"same colour, dark: white", {0x20, 0x40, 0x20}, {0x20, 0x40, 0x20}, {255, 255, 255}},
        {"same colour, light: black", {0xF0, 0xF0, 0xE0}, {0xF0, 0xF0, 0xE0}, {0, 0, 0}},
        {"mid grey: black wins", {0x76, 0x76, 0x76}, {0x76, 0x76, 0x76}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TFocusRingColors colors = FocusRingColors(c.window, c.text);
        EXPECT_EQ(colors.Ring, c.ring);
        // Every listed case expects the edge to be the window colour unchanged.
        EXPECT_EQ(colors.Edge, c.window);
    }
}

// Whatever the disc's colours, the ring stands out from the window and from its own edge.
TEST(FocusRing, AlwaysStandsOutFromTheWindow) {
    // Steps of 15 and 51 give 18 window shades and 6 text shades, 108 pairs in all. Window green
    // runs against window red, and text blue runs against the other two text channels.
    for (int w = 0; w < 256; w += 15) {
        for (int t = 0; t < 256; t += 51) {
            const TRgb window{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(255 - w),
                              static_cast<std::uint8_t>(w / 2)};
            const TRgb text{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t),
                            static_cast<std::uint8_t>(255 - t)};
            const TFocusRingColors colors = FocusRingColors(window, text);
            EXPECT_GE(ContrastRatio(colors.Ring, window), kFocusRingMinContrast) << w << " " << t;
            EXPECT_GE(ContrastRatio(colors.Ring, colors.Edge), kFocusRingMinContrast);
        }
    }
}

} // namespace
} // namespace lumora
