#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace lumora {

// Placement rules of the menu window's rows and bottom buttons, in pixels.

// One row: the taller of button and label (the label when they are equally tall) sits at y, the
// other is centred on it one pixel lower; the next row starts below the taller one plus gap.
struct TMenuRow {
    int ButtonTop = 0;
    int LabelTop = 0;
    int NextY = 0;
};
TMenuRow PlaceMenuRow(int y, int buttonHeight, int labelHeight, int gap);

// Lefts of buttons laid out right to left from the right edge with gap between them, returned
// in list order: the last button ends at right.
std::vector<int> RightAlignedLefts(int right, int gap, std::span<const int> widths);

// The width of a button whose caption, with the style's margins, takes captionWidth: its own
// width, or wider for a caption that would not fit on one line (a translation, a larger font).
int WidthForCaption(int width, int captionWidth, int margins);

// value * measured / reference rounded to the nearest integer (the custom button font rule);
// value itself when reference is not positive.
int ScaleByMeasure(int value, int measured, int reference);

// "&<index + 1> »": the number is the button's mnemonic.
std::string MenuButtonCaption(std::size_t index);

} // namespace lumora
