/*
 * Pure pixel arithmetic for the menu window: it places a row's button and label, spaces the bottom
 * buttons from the right edge, widens buttons for long captions, scales sizes by a font measure
 * and builds numbered captions; the functions share no state.
 */
#include "support/MenuLayout.h"

#include "support/DisplayUtils.h"

#include <algorithm>

namespace lumora {

TMenuRow PlaceMenuRow(int y, int buttonHeight, int labelHeight, int gap) {
    TMenuRow row;
    if (labelHeight >= buttonHeight) {
        row.LabelTop = y;
        row.ButtonTop = y + (labelHeight - buttonHeight) / 2 + 1;
        row.NextY = y + labelHeight + gap;
    } else {
        row.ButtonTop = y;
        row.LabelTop = y + (buttonHeight - labelHeight) / 2 + 1;
        row.NextY = y + buttonHeight + gap;
    }
    return row;
}

std::vector<int> RightAlignedLefts(int right, int gap, std::span<const int> widths) {
    std::vector<int> lefts(widths.size());
    // Walks from the last width back to the first, so the last button ends at right: with right
    // 300, gap 8 and widths {75, 90}, the lefts are 210 and then 300 − 98 − 75 = 127.
    for (std::size_t i = widths.size(); i-- > 0;) {
        lefts[i] = right - widths[i];
        right -= widths[i] + gap;
    }
    return lefts;
}

int WidthForCaption(int width, int captionWidth, int margins) {
    return std::max(width, captionWidth + margins);
}

int ScaleByMeasure(int value, int measured, int reference) {
    if (reference <= 0)
        return value;
    return ScaleByTextHeight(value, measured, reference);
}

std::string MenuButtonCaption(std::size_t index) {
    return "&" + std::to_string(index + 1) + " \u00BB";
}

} // namespace lumora
