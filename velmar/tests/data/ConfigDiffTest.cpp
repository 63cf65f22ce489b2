/*
 * Tests two comparisons. DiffContents lists the differences between two editor contents as
 * readable lines, and FirstDifference finds the lowest address in a range where two radio images
 * differ. WithChannels gives a valid panel with channels 1 and 7 filled, which each diff test then
 * alters.
 */
#include "data/ConfigDiff.h"

#include "TestSupport.h"

namespace velmar {
namespace {

using test::Row;
using test::SetRow;
using test::ValidPanel;

EditorContents WithChannels() {
    EditorContents contents = ValidPanel();
    SetRow(contents, 1, Row("462.56250", "467.56250"));
    SetRow(contents, 7, Row("446.00625", "446.00625"));
    return contents;
}

TEST(DiffContents, OneLinePerDifferingSettingOrCell) {
    const EditorContents a = WithChannels();
    EditorContents b = a;
    // The expected lines show the selection as its display text, not as the stored index.
    b.Selection(Setting::SquelchLevel) = 3;
    b.Selection(Setting::RogerBeep) = std::nullopt;
    b.radioId = "7";
    b.Cell(7, Column::TxCode) = "88.5 Hz";
    b.Cell(7, Column::Power) = "Low";
    // Clearing channel 1 gives one line for each of its ten columns, with "(empty)" as the new
    // value.
    SetRow(b, 1, {});
    SetRow(b, 9, Row("440.00000", "440.00000"));
    // Settings come first, then the Radio ID, then channels in ascending order with columns in
    // table order.
    const std::vector<std::string> expected = {
        "Squelch Level: 3 -> 4",
        "Roger Beep: Enable -> (none)",
        "Radio ID: 001234 -> 000007",
        "Channel 1 RX Freq: 462.56250 -> (empty)",
        "Channel 1 TX Freq: 467.56250 -> (empty)",
        "Channel 1 Step: 12.5kHz -> (empty)",
        "Channel 1 RX Code: 67.0 Hz -> (empty)",
        "Channel 1 TX Code: 023 -> (empty)",
        "Channel 1 Power: High -> (empty)",
        "Channel 1 Busy Lock: Disable -> (empty)",
        "Channel 1 Scan: Add -> (empty)",
        "Channel 1 Band: Wide -> (empty)",
        "Channel 1 Priority: Disable -> (empty)",
        "Channel 7 TX Code: 023 -> 88.5 Hz",
        "Channel 7 Power: High -> Low",
        "Channel 9 RX Freq: (empty) -> 440.00000",
        "Channel 9 TX Freq: (empty) -> 440.00000",
        "Channel 9 Step: (empty) -> 12.5kHz",
        "Channel 9 RX Code: (empty) -> 67.0 Hz",
        "Channel 9 TX Code: (empty) -> 023",
        "Channel 9 Power: (empty) -> High",
        "Channel 9 Busy Lock: (empty) -> Disable",
        "Channel 9 Scan: (empty) -> Add",
        "Channel 9 Band: (empty) -> Wide",
        "Channel 9 Priority: (empty) -> Disable",
    };
    EXPECT_EQ(DiffContents(a, b), expected);
}

// What encodes the same is the same: spacing, digits after the fifth decimal that are zero,
// the Radio ID's leading zeros, and the cells of an empty channel.
TEST(DiffContents, ComparesAsTheRadioStores) {
    const EditorContents a = WithChannels();
    EditorContents b = a;
    b.Cell(1, Column::RxFreq) = " 462.5625";
    b.Cell(1, Column::TxFreq) = "467.562500";
    b.radioId = "1234";
    // A Step on a channel without frequencies makes no difference, because the channel still
    // counts as empty.
    b.Cell(12, Column::Step) = "25.0kHz"; // no frequencies: still an empty channel
    EXPECT_TRUE(DiffContents(a, b).empty());
    EXPECT_TRUE(DiffContents(a, a).empty());
}

TEST(FirstDifference, FindsTheLowestDifferingAddressInTheRange) {
    RadioImage a{};
    RadioImage b{};
    b[0x100] = 1;
    b[0x300] = 2;
    b[0x3FF] = 3;
    // The third argument is the start address and the fourth is a length.
    EXPECT_EQ(FirstDifference(a, b, 0, kImageSize), 0x100u);
    // The result 0x300 shows that the range from kReadFirst starts after 0x100.
    EXPECT_EQ(FirstDifference(a, b, kReadFirst, kReadBytes), 0x300u);
    // 0x301 + 0xFE = 0x3FF, so the range ends just before the byte at 0x3FF and no difference is
    // found.
    EXPECT_EQ(FirstDifference(a, b, 0x301, 0xFE), std::nullopt);
    // A length past the end of the image is cut at the image's end, which brings 0x3FF back into
    // range.
    EXPECT_EQ(FirstDifference(a, b, 0x301, 0x1000), 0x3FFu); // clipped to the image
    EXPECT_EQ(FirstDifference(a, a, 0, kImageSize), std::nullopt);
}

} // namespace
} // namespace velmar
