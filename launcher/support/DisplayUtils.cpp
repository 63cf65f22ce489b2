/*
 * Works out where a picture goes in a rectangle, scales lengths by font height and takes colours
 * apart. FitRect does its arithmetic in 64 bits and clamps the result back to int. TileGrid and
 * GraphicTarget both return nothing unless CanDrawGraphic passes.
 */
#include "support/DisplayUtils.h"

#include <algorithm>
#include <limits>

namespace lumora {

namespace {

// a * b / c rounded to the nearest integer, halves away from zero; c must not be 0.
std::int64_t MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
    const std::int64_t product = a * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t num = product < 0 ? -product : product;
    const std::int64_t den = c < 0 ? -c : c;
    // Rounds the magnitude, then restores the sign, so halves go away from zero: 5 * 1 / 2 gives
    // num 5, den 2, (5 + 1) / 2 = 3.
    const std::int64_t q = (num + den / 2) / den;
    return negative ? -q : q;
}

int ClampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

TRect FitRect(const TRect& r, int w, int h, bool enlarge) {
    const std::int64_t boxW = std::max(0, r.Width());
    const std::int64_t boxH = std::max(0, r.Height());
    std::int64_t pw = std::max(0, w);
    std::int64_t ph = std::max(0, h);
    // Compares proportions by cross-multiplying instead of dividing. For a 100 x 100 box and a 200
    // x 50 picture, 5000 < 20000, so the width binds: ph = round(50 * 100 / 200) = 25 and pw =
    // 100.
    if (ph * boxW < pw * boxH) {
        if (enlarge || boxW < pw) {
            ph = MulDivRound(ph, boxW, pw); // pw > 0 here: the product comparison needs it
            pw = boxW;
        }
    } else if (ph > 0 && (enlarge || boxH < ph)) {
        pw = MulDivRound(pw, boxH, ph);
        ph = boxH;
    }
    const std::int64_t left = r.Left + (boxW - pw) / 2;
    const std::int64_t top = r.Top + (boxH - ph) / 2;
    return {ClampToInt(left), ClampToInt(top), ClampToInt(left + pw), ClampToInt(top + ph)};
}

bool CanDrawGraphic(const TRect& r, int w, int h) {
    return w >= 1 && h >= 1 && r.Width() >= 1 && r.Height() > 0;
}

TTileGrid TileGrid(const TRect& r, int w, int h) {
    if (!CanDrawGraphic(r, w, h))
        return {};
    // The + 1 adds a column even when the width divides exactly: width 100 and w 50 give 3
    // columns, and the third starts at r's right edge.
    return {r.Width() / w + 1, r.Height() / h + 1};
}

std::optional<TRect> GraphicTarget(const TRect& r, int w, int h, int style) {
    if (!CanDrawGraphic(r, w, h))
        return std::nullopt;
    if (style == kDrawCenter)
        return FitRect(r, w, h, false);
    if (style == kDrawStretch)
        return r;
    return std::nullopt;
}

int ScaleByTextHeight(std::int64_t n, int textHeight, int designHeight) {
    // A design height of 0 returns n unscaled, only clamped, instead of dividing by zero.
    if (designHeight == 0)
        return ClampToInt(n);
    return ClampToInt(MulDivRound(n, textHeight, designHeight));
}

TColorParts SplitColor(TColor color) {
    TColorParts parts;
    if (color == clDefault)
        return parts;
    const auto bits = static_cast<std::uint32_t>(color);
    // Negative colours are system colours, indexed by their low byte.
    if (color < 0) {
        parts.Kind = TColorParts::Kind::System;
        parts.SystemIndex = static_cast<int>(bits & 0xFFu);
        return parts;
    }
    // Values above 0x00FFFFFF carry palette flags in the top byte; the low three bytes are RGB.
    parts.Kind = TColorParts::Kind::Rgb;
    parts.Red = static_cast<std::uint8_t>(bits & 0xFFu);
    parts.Green = static_cast<std::uint8_t>((bits >> 8) & 0xFFu);
    parts.Blue = static_cast<std::uint8_t>((bits >> 16) & 0xFFu);
    return parts;
}

} // namespace lumora
