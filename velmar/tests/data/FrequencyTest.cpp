/*
 * Tests ParseFrequency and FormatFrequency, and how frequencies pass through validation and the
 * image encoding. Frequencies are held as integers in units of 10 Hz, so 462.5625 MHz is 46256250.
 * Parsing sets finer when any nonzero digit lies beyond the fifth decimal.
 */
#include "data/Frequency.h"

#include "TestSupport.h"
#include "data/CopyCodec.h"
#include "data/Validation.h"

namespace velmar {
namespace {

// Parsing stops at the first character it cannot use. '462,5625' keeps only 462, '1.2.3' keeps
// 1.2, and '- 5' gives 0.
TEST(Frequency, ParsesDecimalTextExactly) {
    const struct {
        const char* text;
        std::int64_t units;
        bool finer;
    } cases[] = {
        {"462.56250", 46256250, false},
        {"462.5625", 46256250, false},
        {"  400", 40000000, false},
        {"470.00000", 47000000, false},
        {"446.00625", 44600625, false},
        {"462.5625 ", 46256250, false},
        {"", 0, false},
        {"abc", 0, false},
        {".5", 50000, false},
        {"0.000001", 0, true},
        {"470.000001", 47000000, true},
        {"470.0000010", 47000000, true},
        {"470.0000000", 47000000, false},
        {"462,5625", 46200000, false},
        {"1.2.3", 120000, false},
        {"-462.5", -46250000, false},
        {"+400", 40000000, false},
        {"- 5", 0, false},
        {"-0.000001", 0, true},
    };
    for (const auto& c : cases) {
        const ParsedFrequency value = ParseFrequency(c.text);
        EXPECT_EQ(value.units, c.units) << c.text;
        EXPECT_EQ(value.finer, c.finer) << c.text;
    }
}

// 400 nines cannot fit any integer type. The result is capped somewhere above the band top and
// below 2^50.
TEST(Frequency, HugeNumbersSaturateFarAboveTheBand) {
    const ParsedFrequency value = ParseFrequency(std::string(400, '9') + ".5");
    EXPECT_GT(value.units, kBandTop);
    EXPECT_LT(value.units, std::int64_t{1} << 50);
}

TEST(Frequency, FormatsFiveDecimals) {
    EXPECT_EQ(FormatFrequency(46256250), "462.56250");
    EXPECT_EQ(FormatFrequency(40000000), "400.00000");
    EXPECT_EQ(FormatFrequency(40000500), "400.00500");
    EXPECT_EQ(FormatFrequency(80959375), "809.59375");
}

// Every frequency on either raster passes validation, is stored on the raster it belongs to,
// and comes back as the same text.
TEST(Frequency, EveryRasterFrequencyValidatesEncodesAndRoundTrips) {
    EditorContents contents = test::ValidPanel();
    RadioImage image{};
    EditorContents decoded;
    std::size_t checked = 0;
    // Steps of 125 units (1.25 kHz) reach every point of both rasters. Frequencies on neither
    // raster are skipped.
    for (std::int64_t units = kBandBottom; units <= kBandTop; units += 125) {
        const bool on625 = units % kRaster625 == 0;
        if (!on625 && units % kRaster500 != 0) {
            continue;
        }
        const std::string text = FormatFrequency(units);
        test::SetRow(contents, 1, test::Row(text, text));
        ASSERT_EQ(ValidateAll(contents), std::nullopt) << text;
        EncodeCopy(contents, Copy::Low, image);
        const std::size_t r = ChannelRecordStart(Copy::Low, 1);
        const std::int64_t raster = on625 ? kRaster625 : kRaster500;
        // Byte 11 of the channel record is 3 for the 6.25 kHz raster and 0 for 5 kHz. A frequency
        // on both rasters uses 6.25 kHz.
        ASSERT_EQ(image[r + 11], on625 ? 3 : 0) << text;
        // Bytes 0 and 1 hold the count of raster steps above the band bottom, low byte first. For
        // example, 400.00625 on the 6.25 kHz raster is (40000625 - 40000000) / 625 = 1.
        ASSERT_EQ(image[r] | image[r + 1] << 8, (units - kBandBottom) / raster) << text;
        DecodeCopy(image, Copy::Low, decoded);
        ASSERT_EQ(decoded.Cell(1, Column::RxFreq), text);
        ASSERT_EQ(decoded.Cell(1, Column::TxFreq), text);
        ++checked;
    }
    // 11201 frequencies on 6.25 kHz, 14001 on 5 kHz, 2801 on both.
    EXPECT_EQ(checked, 11201U + 14001U - 2801U);
}

} // namespace
} // namespace velmar
