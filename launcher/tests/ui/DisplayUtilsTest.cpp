/*
 * Checks the launcher's pure layout helpers against hand-worked numbers. The helpers cover fitting
 * a picture into a box, counting tiles and choosing a draw target for each style, scaling by text
 * height, splitting stored colour values, and placing menu rows and bottom buttons. No test
 * touches a window or shares state. Each test calls a helper with fixed inputs and compares the
 * value it returns. Table-driven cases name themselves through SCOPED_TRACE or a streamed label,
 * so a failure points at its row.
 */
#include "support/DisplayUtils.h"

#include "support/MenuLayout.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace lumora {
namespace {

// One fitting case: the target box, the picture's width and height, whether the picture may grow
// past its natural size, and the expected rectangle as left, top, right, bottom.
struct FitCase {
    const char* name;
    TRect box;
    int w, h;
    bool enlarge;
    TRect expected;
};

TEST(FitRect, PlacesPictures) {
    const TRect box = RectOfSize(0, 0, 100, 100);
    // Tall case worked through: 100 x 400 scaled to the box height becomes 25 x 100, centred with
    // its left edge at 37 and its right edge at 37 + 25 = 62. In the offset box, 300 x 300 shrinks
    // to 50 x 50 and sits at 10 + 25 = 35 across the box's 20..70 height.
    const std::vector<FitCase> cases = {
        {"wide picture shrinks, 25 below the top", box, 200, 100, false, {0, 25, 100, 75}},
        {"small picture stays, centred", box, 50, 50, false, {25, 25, 75, 75}},
        {"small picture enlarged on request", box, 50, 25, true, {0, 25, 100, 75}},
        {"tall picture shrinks", box, 100, 400, false, {37, 0, 62, 100}},
        {"offset box", RectOfSize(10, 20, 100, 50), 300, 300, false, {35, 20, 85, 70}},
        {"negative sizes count as 0", box, -5, -5, false, {50, 50, 50, 50}},
        {"zero height, wide", box, 40, 0, false, {30, 50, 70, 50}},
        {"rounding to nearest", RectOfSize(0, 0, 3, 100), 2, 1, true, {0, 49, 3, 51}},
        {"empty box", RectOfSize(5, 5, 0, 0), 10, 10, false, {5, 5, 5, 5}},
        {"huge picture does not overflow", box, INT_MAX, INT_MAX - 1, false, {0, 0, 100, 100}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitRect(c.box, c.w, c.h, c.enlarge), c.expected);
    }
}

TEST(DrawGraphicInRect, TilesCountColumnsAndRowsFromTheCorner) {
    // 30 x 30 into 100 x 70: 4 columns and 3 rows, the last ones cut off.
    const TTileGrid grid = TileGrid(RectOfSize(0, 0, 100, 70), 30, 30);
    // Both counts fit integer division plus one: 100 / 30 = 3 becomes 4, and 70 / 30 = 2 becomes
    // 3.
    EXPECT_EQ(grid.Columns, 4);
    EXPECT_EQ(grid.Rows, 3);
    // An exact fit still counts one more column and row, as drawn.
    const TTileGrid exact = TileGrid(RectOfSize(0, 0, 90, 60), 30, 30);
    EXPECT_EQ(exact.Columns, 4);
    EXPECT_EQ(exact.Rows, 3);
}

TEST(DrawGraphicInRect, DrawsNothingForEmptyPicturesOrAreas) {
    const TRect box = RectOfSize(0, 0, 100, 100);
    EXPECT_FALSE(CanDrawGraphic(box, 0, 10));
    EXPECT_FALSE(CanDrawGraphic(box, 10, 0));
    EXPECT_FALSE(CanDrawGraphic(RectOfSize(0, 0, 0, 10), 10, 10));
    EXPECT_FALSE(CanDrawGraphic(RectOfSize(0, 0, 10, 0), 10, 10));
    EXPECT_TRUE(CanDrawGraphic(RectOfSize(0, 0, 1, 1), 1, 1));
    EXPECT_EQ(TileGrid(box, 0, 5).Columns, 0);
    // The loop includes the out-of-range styles 3 and -1, so an empty picture yields no target
    // whatever the style.
    for (int style : {kDrawCenter, kDrawTile, kDrawStretch, 3, -1})
        EXPECT_FALSE(GraphicTarget(box, 0, 5, style).has_value()) << style;
}

TEST(DrawGraphicInRect, CentresWithoutEnlargingAndStretchesOverTheArea) {
    const TRect box = RectOfSize(0, 0, 100, 100);
    EXPECT_EQ(GraphicTarget(box, 200, 100, kDrawCenter), (TRect{0, 25, 100, 75}));
    EXPECT_EQ(GraphicTarget(box, 50, 50, kDrawCenter), (TRect{25, 25, 75, 75}));
    EXPECT_EQ(GraphicTarget(box, 50, 50, kDrawStretch), box);
    EXPECT_FALSE(GraphicTarget(box, 50, 50, kDrawTile).has_value());
    EXPECT_FALSE(GraphicTarget(box, 50, 50, 7).has_value());
}

TEST(ScaleByTextHeight, RoundsToNearest) {
    // Results match value × height ÷ 13 rounded to the nearest integer. For example, 600 × 16 / 13
    // = 738.46 gives 738, and a height of 13 returns the value unchanged.
    EXPECT_EQ(ScaleByTextHeight(600, 16), 738); // 738.46
    EXPECT_EQ(ScaleByTextHeight(421, 13), 421);
    EXPECT_EQ(ScaleByTextHeight(13, 16), 16);
    EXPECT_EQ(ScaleByTextHeight(8, 16), 10);  // 9.85
    EXPECT_EQ(ScaleByTextHeight(26, 15), 30); // exactly 30
    EXPECT_EQ(ScaleByTextHeight(-600, 16), -738);
    // INT_MAX × 100 / 13 would exceed int, so the result is held at the type's limit at both ends.
    EXPECT_EQ(ScaleByTextHeight(INT_MAX, 100), INT_MAX); // kept in range
    EXPECT_EQ(ScaleByTextHeight(INT_MIN, 100), INT_MIN);
}

TEST(SplitColor, ReadsTheDiscEncoding) {
    // Red sits in the low byte and blue in the third byte. A top byte of 0xFF marks a system
    // colour whose index is the low byte.
    const TColorParts blue = SplitColor(0x00FF0000);
    EXPECT_EQ(blue.Kind, TColorParts::Kind::Rgb);
    EXPECT_EQ(blue.Red, 0);
    EXPECT_EQ(blue.Blue, 0xFF);
    const TColorParts red = SplitColor(255);
    EXPECT_EQ(red.Red, 0xFF);
    EXPECT_EQ(red.Blue, 0);
    const TColorParts window = SplitColor(-16777211); // 0xFF000005
    EXPECT_EQ(window.Kind, TColorParts::Kind::System);
    EXPECT_EQ(window.SystemIndex, 5);
    EXPECT_EQ(SplitColor(clDefault).Kind, TColorParts::Kind::Default);
    EXPECT_EQ(SplitColor(clWindowText).SystemIndex, 8);
}

TEST(MenuLayout, RowsCentreTheSmallerControlOnePixelLower) {
    // Button 25 high, label 13 high: the button sets the row.
    TMenuRow row = PlaceMenuRow(0, 25, 13, 8);
    // The taller control, 25, sets the row. The label is centred with (25 - 13) / 2 = 6 plus one
    // pixel, giving 7, and the next row starts at 0 + 25 + 8 = 33.
    EXPECT_EQ(row.ButtonTop, 0);
    EXPECT_EQ(row.LabelTop, 7);
    EXPECT_EQ(row.NextY, 33);
    // A taller label (large custom font) sets the row.
    row = PlaceMenuRow(33, 25, 40, 8);
    // Label 40 sets the row: the button drops (40 - 25) / 2 = 7 plus one, and NextY = 33 + 40 + 8
    // = 81.
    EXPECT_EQ(row.LabelTop, 33);
    EXPECT_EQ(row.ButtonTop, 33 + 7 + 1);
    EXPECT_EQ(row.NextY, 81);
    // Equally tall: the label takes y.
    row = PlaceMenuRow(5, 20, 20, 8);
    EXPECT_EQ(row.LabelTop, 5);
    EXPECT_EQ(row.ButtonTop, 6);
}

TEST(MenuLayout, BottomButtonsAlignRightInListOrder) {
    const std::vector<int> both{75, 75};
    // Lefts are built back from the right edge. The last button starts at 392 - 75 = 317 and the
    // one before it at 317 - 9 - 75 = 233.
    EXPECT_EQ(RightAlignedLefts(392, 9, both), (std::vector<int>{233, 317}));
    const std::vector<int> one{75};
    EXPECT_EQ(RightAlignedLefts(392, 9, one), (std::vector<int>{317}));
    EXPECT_TRUE(RightAlignedLefts(392, 9, {}).empty());
    // A caption wider than its button with the margins widens it, never narrows it.
    struct TCase {
        int Width, Caption, Margins, Expected;
    };
    // The result is the larger of the width and caption plus margins. So 66 + 10 = 76 exceeds 75,
    // 65 + 10 = 75 leaves it unchanged, and 150 already beats 98.
    for (const TCase& c : {TCase{75, 50, 10, 75}, TCase{75, 65, 10, 75}, TCase{75, 66, 10, 76},
                           TCase{75, 88, 10, 98}, TCase{150, 88, 10, 150}})
        EXPECT_EQ(WidthForCaption(c.Width, c.Caption, c.Margins), c.Expected) << c.Caption;
}

TEST(MenuLayout, ButtonCaptionsAndFontRatios) {
    EXPECT_EQ(MenuButtonCaption(0), "&1 \u00BB");
    EXPECT_EQ(MenuButtonCaption(11), "&12 \u00BB");
    // Results match the value times the second argument over the third, to the nearest integer: 25
    // × 10 / 13 = 19.23 gives 19. A zero divisor returns the value unchanged.
    EXPECT_EQ(ScaleByMeasure(29, 12, 6), 58);
    EXPECT_EQ(ScaleByMeasure(25, 10, 13), 19); // 19.23
    EXPECT_EQ(ScaleByMeasure(25, 10, 0), 25);
}

} // namespace
} // namespace lumora
