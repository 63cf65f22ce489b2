#pragma once

#include "support/ColorTypes.h"

#include <cstdint>
#include <optional>

namespace lumora {

// Rectangle in pixels, right and bottom exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect RectOfSize(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

// The rectangle a w x h picture takes when centred in r: shrunk to fit keeping its proportions
// when it is larger than r (or also enlarged when enlarge is set). Negative sizes count as 0.
TRect FitRect(const TRect& r, int w, int h, bool enlarge);

// Drawing styles of a picture in a rectangle; the values are those of TWallpaperDrawStyle.
inline constexpr int kDrawCenter = 0;
inline constexpr int kDrawTile = 1;
inline constexpr int kDrawStretch = 2;

// Whether DrawGraphicInRect draws anything for a w x h picture in r: the picture must be at
// least 1 x 1 and r at least 1 pixel wide and tall.
bool CanDrawGraphic(const TRect& r, int w, int h);

// The copies tiling draws: columns 0..Columns-1 and rows 0..Rows-1, each at the picture's size
// from r's top-left corner (the last ones cut off by r's edges).
struct TTileGrid {
    std::int64_t Columns = 0;
    std::int64_t Rows = 0;
};
TTileGrid TileGrid(const TRect& r, int w, int h);

// Where a centred or stretched picture lands; nullopt for tiling, an unknown style or when
// nothing is drawn.
std::optional<TRect> GraphicTarget(const TRect& r, int w, int h, int style);

// n measured in a font whose text height is textHeight instead of the design height of 13,
// rounded to the nearest integer (halves away from zero) and kept within the int range.
int ScaleByTextHeight(std::int64_t n, int textHeight, int designHeight = 13);

// A colour of autorun.inf taken apart: the default colour, a system colour by its index, or RGB.
struct TColorParts {
    enum class Kind { Default, System, Rgb } Kind = Kind::Default;
    int SystemIndex = 0;
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};
TColorParts SplitColor(TColor color);

} // namespace lumora
