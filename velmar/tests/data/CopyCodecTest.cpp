/*
 * Tests how editor contents are written into one copy (Low or High) of the radio image and read
 * back. It covers channel records, the settings block, the Radio ID, fallback values and
 * PrepareForWrite, which fills both copies and the header. Most tests fill the image with 0xEE or
 * a pattern first, so a byte the encoder did not write can be told apart from one it did.
 * ChannelRecordStart gives the offset of a channel's record in a copy, and tests index bytes
 * within the record from there. The last tests decode images and check that encoding then decoding
 * the sample gives it back unchanged.
 */
#include "data/CopyCodec.h"

#include "TestSupport.h"
#include "data/EditorJson.h"

#include <numeric>

namespace velmar {
namespace {

using test::Row;
using test::SetRow;
using test::ValidPanel;

std::vector<std::uint8_t> Bytes(const RadioImage& image, std::size_t at, std::size_t count) {
    // Copies count bytes starting at address at; the casts to long are for iterator arithmetic.
    return {image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + count)};
}

RadioImage Patterned() {
    RadioImage image;
    for (std::size_t i = 0; i < image.size(); ++i) {
        // i * 7 + 3 is cut to 8 bits, so neighbouring bytes differ; byte 0 is 3, byte 1 is 10 and
        // byte 37 is 262 - 256 = 6.
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return image;
}

TEST(EncodeCopy, WorkedFrequencyExamples) {
    const struct {
        const char* text;
        bool raster625;
        std::vector<std::uint8_t> steps;
        std::uint8_t fraction;
        std::uint8_t rxBand;
        std::uint8_t txBand;
    } cases[] = {
        {"462.56250", true, {0x1A, 0x27}, 2, 6, 2},  {"446.00625", true, {0xC1, 0x1C}, 1, 4, 1},
        {"451.00500", false, {0xD9, 0x27}, 0, 5, 2}, {"470.00000", true, {0xC0, 0x2B}, 0, 6, 0},
        {"462.55000", true, {0x18, 0x27}, 0, 6, 2},  {"400.00000", true, {0x00, 0x00}, 0, 0, 0},
        {"409.99500", false, {0xCF, 0x07}, 0, 0, 0}, {"410.00000", true, {0x40, 0x06}, 0, 1, 0},
        {"419.99375", true, {0x7F, 0x0C}, 3, 1, 0},  {"420.00000", true, {0x80, 0x0C}, 0, 2, 1},
        {"449.99500", false, {0x0F, 0x27}, 0, 4, 1}, {"450.00000", true, {0x40, 0x1F}, 0, 5, 2},
        {"469.99500", false, {0xAF, 0x36}, 0, 6, 2},
    };
    for (const auto& c : cases) {
        EditorContents contents = ValidPanel();
        // RX and TX get the same text, so the two step pairs and the two fraction bytes must
        // match.
        SetRow(contents, 1, Row(c.text, c.text));
        RadioImage image{};
        EncodeCopy(contents, Copy::Low, image);
        const std::size_t r = ChannelRecordStart(Copy::Low, 1);
        EXPECT_EQ(Bytes(image, r, 2), c.steps) << c.text;
        EXPECT_EQ(Bytes(image, r + 3, 2), c.steps) << c.text;
        EXPECT_EQ(image[r + 2], c.fraction) << c.text;
        EXPECT_EQ(image[r + 5], c.fraction) << c.text;
        EXPECT_EQ(image[r + 8], c.rxBand) << c.text;
        EXPECT_EQ(image[r + 9], c.txBand) << c.text;
        EXPECT_EQ(image[r + 11], c.raster625 ? 3 : 0) << c.text;
    }
}

// One channel mixes the two rasters and the next swaps them. The results 0x02 and 0x01 show that
// byte 11 keeps a separate bit for RX and for TX, and the value 3 in the table above has both set.
TEST(EncodeCopy, RxAndTxRastersAreIndependent) {
    EditorContents contents = ValidPanel();
    SetRow(contents, 1, Row("451.00500", "462.56250"));
    SetRow(contents, 2, Row("462.56250", "451.00500"));
    RadioImage image{};
    EncodeCopy(contents, Copy::Low, image);
    EXPECT_EQ(image[ChannelRecordStart(Copy::Low, 1) + 11], 0x02);
    EXPECT_EQ(image[ChannelRecordStart(Copy::Low, 2) + 11], 0x01);
}

TEST(EncodeCopy, ChannelFlagsAndCodes) {
    const struct {
        ChannelRow row;
        std::uint8_t flags;
        std::uint8_t rxCode;
        std::uint8_t txCode;
    } cases[] = {
        {{"462.5625", "462.5625", "12.5kHz", "0.0 Hz", "0.0 Hz", "Low", "Disable", "Del", "Narrow",
          "Disable"},
         0x80,
         0,
         0},
        {{"462.5625", "462.5625", "20.0kHz", "69.3 Hz", "754", "High", "Enable", "Add", "Wide",
          "Enable"},
         0xBF,
         2,
         133},
        {{"462.5625", "462.5625", "25.0kHz", "023", "254.1 Hz", "High", "Disable", "Add", "Narrow",
          "Disable"},
         0xC5,
         51,
         50},
        // Any other step text counts as 25.0kHz; a code text that is not found leaves the byte.
        {{"462.5625", "462.5625", "bogus", "-CTCSS-", "67.0 Hz ", "", "", "", "", ""},
         0xC0,
         0xEE,
         1},
    };
    for (const auto& c : cases) {
        EditorContents contents = ValidPanel();
        SetRow(contents, 1, c.row);
        RadioImage image;
        // 0xEE marks bytes the encoder did not write, which the fourth case relies on for its RX
        // code.
        image.fill(0xEE);
        EncodeCopy(contents, Copy::Low, image);
        const std::size_t r = ChannelRecordStart(Copy::Low, 1);
        EXPECT_EQ(image[r + 10], c.flags) << c.row[2];
        EXPECT_EQ(image[r + 6], c.rxCode) << c.row[3];
        EXPECT_EQ(image[r + 7], c.txCode) << c.row[4];
    }
}

TEST(EncodeCopy, SettingsBlockBytes) {
    EditorContents contents;
    contents.selections = {1, 2, 0, 1, 2, 1, 5, 1, 0, 1, 4, 1};
    contents.radioId = "1234";
    // A patterned image, so the untouched bytes of the block and of the low copy can be compared
    // with the copy kept in before.
    RadioImage image = Patterned();
    const RadioImage before = image;
    EncodeCopy(contents, Copy::High, image);
    // ID 001234, 0, 180 s, squelch 3, bits: roger, keypad tone, display, low battery, emergency.
    const std::vector<std::uint8_t> expected = {0,    0,    1, 2,    3,  4,  0,
                                                0xB4, 0x00, 3, 0x6D, 30, 60, 50};
    EXPECT_EQ(Bytes(image, kHighSettings, 14), expected);
    // The rest of the block and the whole low copy are untouched.
    EXPECT_EQ(Bytes(image, kHighSettings + 14, 18), Bytes(before, kHighSettings + 14, 18));
    // Encoding the high copy leaves everything below kHighHeader alone, including the whole low
    // copy.
    EXPECT_EQ(Bytes(image, 0, kHighHeader), Bytes(before, 0, kHighHeader));
}

TEST(EncodeCopy, RadioIdDigits) {
    const struct {
        const char* text;
        std::vector<std::uint8_t> digits;
    } cases[] = {
        {"7", {0, 0, 0, 0, 0, 7}},
        {"000007", {0, 0, 0, 0, 0, 7}},
        {"999999", {9, 9, 9, 9, 9, 9}},
        {"", {0, 0, 0, 0, 0, 0}},
        {"12a", {0, 0, 0, 0, 1, 2}},
        {"a12", {0, 0, 0, 0, 0, 0}},
        {" 42", {0, 0, 0, 0, 4, 2}},
        {"1234567", {2, 3, 4, 5, 6, 7}},
        {"99999999999999999999", {9, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        EditorContents contents = ValidPanel();
        contents.radioId = c.text;
        RadioImage image;
        image.fill(0xEE);
        EncodeCopy(contents, Copy::Low, image);
        EXPECT_EQ(Bytes(image, kLowSettings, 6), c.digits) << c.text;
        // The byte after the six digits is always written as 0.
        EXPECT_EQ(image[kLowSettings + 6], 0) << c.text;
    }
}

TEST(EncodeCopy, ListsWithoutSelectionGetTheFallbackValues) {
    EditorContents contents; // cleared editor: nothing selected
    SetRow(contents, 1, Row("462.5625", "462.5625"));
    RadioImage image;
    image.fill(0xEE);
    EncodeCopy(contents, Copy::Low, image);
    // Offset 8 of the block keeps 0xEE, so nothing writes it when no selection is made; the other
    // bytes take the fallback values.
    const std::vector<std::uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 60, 0xEE, 1, 0x67, 30, 30, 38};
    EXPECT_EQ(Bytes(image, kLowSettings, 14), expected);
    // Without a tone set the channel's code bytes stay as they were.
    const std::size_t r = ChannelRecordStart(Copy::Low, 1);
    EXPECT_EQ(image[r + 6], 0xEE);
    EXPECT_EQ(image[r + 7], 0xEE);
    // The flags are still written for a filled channel, even though its code bytes are not.
    EXPECT_EQ(image[r + 10], 0x8D);
}

TEST(EncodeCopy, SelectionsOutsideTheListCountAsNone) {
    EditorContents contents = ValidPanel();
    contents.Selection(Setting::TimeOutTimer) = 7;
    contents.Selection(Setting::SquelchLevel) = -1;
    contents.Selection(Setting::EmgRxTime) = 6;
    RadioImage image{};
    EncodeCopy(contents, Copy::Low, image);
    // Selections of 7, -1 and 6, all outside their lists, give the same bytes (60, 1 and 30) as no
    // selection did in the test above.
    EXPECT_EQ(image[kLowSettings + 7], 60);
    EXPECT_EQ(image[kLowSettings + 9], 1);
    EXPECT_EQ(image[kLowSettings + 11], 30);
}

TEST(EncodeCopy, EmptyRowsKeepTheirOtherBytesAndBytesOutsideTheCopyStay) {
    EditorContents contents = ValidPanel();
    SetRow(contents, 2, Row("462.5625", "462.5625"));
    contents.Cell(3, Column::Step) = "12.5kHz"; // RX and TX empty: still an empty channel
    // A frequency of "0" also counts as empty, as does channel 3 with only a Step.
    SetRow(contents, 4, Row("0", "0.000"));
    RadioImage image = Patterned();
    const RadioImage before = image;
    EncodeCopy(contents, Copy::Low, image);
    for (const std::size_t channel : {1U, 3U, 4U, 5U, 32U}) {
        const std::size_t r = ChannelRecordStart(Copy::Low, channel);
        // For an empty channel only the flags byte is cleared; the first ten bytes and the raster
        // byte keep what they held.
        EXPECT_EQ(image[r + 10], 0) << channel;
        EXPECT_EQ(Bytes(image, r, 10), Bytes(before, r, 10)) << channel;
        EXPECT_EQ(image[r + 11], before[r + 11]) << channel;
    }
    EXPECT_EQ(Bytes(image, 0, kLowSettings), Bytes(before, 0, kLowSettings));
    EXPECT_EQ(Bytes(image, kLowSettings + 14, 18), Bytes(before, kLowSettings + 14, 18));
    // Bytes before the low settings, the rest of the low settings block, and everything from 0x220
    // onward are outside the low copy and stay as they were.
    EXPECT_EQ(Bytes(image, 0x220, kImageSize - 0x220), Bytes(before, 0x220, kImageSize - 0x220));
}

TEST(PrepareForWrite, WritesBothCopiesAndTheHeaderOnly) {
    EditorContents contents = ValidPanel();
    SetRow(contents, 1, Row("462.5625", "467.5625"));
    SetRow(contents, 32, Row("451.005", "451.005"));
    RadioImage image = Patterned();
    const RadioImage before = image;
    PrepareForWrite(contents, image);
    // PrepareForWrite writes these four header bytes at kHighHeader.
    EXPECT_EQ(Bytes(image, kHighHeader, 4), (std::vector<std::uint8_t>{0xAA, 0x55, 0x01, 0x00}));
    // Both copies get the same settings block and the same channel records.
    EXPECT_EQ(Bytes(image, kLowSettings, 14), Bytes(image, kHighSettings, 14));
    for (const std::size_t channel : {1U, 32U}) {
        EXPECT_EQ(Bytes(image, ChannelRecordStart(Copy::Low, channel), 12),
                  Bytes(image, ChannelRecordStart(Copy::High, channel), 12));
    }
    // Empty channels: only the flags byte is written, in both copies.
    for (const Copy copy : {Copy::Low, Copy::High}) {
        const std::size_t r = ChannelRecordStart(copy, 2);
        EXPECT_EQ(image[r + 10], 0);
        EXPECT_EQ(Bytes(image, r, 10), Bytes(before, r, 10));
    }
    // These three ranges lie outside both copies and the header, and PrepareForWrite must leave
    // them untouched.
    EXPECT_EQ(Bytes(image, 0x234, 0x1C), Bytes(before, 0x234, 0x1C));
    EXPECT_EQ(Bytes(image, 0x25E, 0x12), Bytes(before, 0x25E, 0x12));
    EXPECT_EQ(Bytes(image, 0x3F0, 16), Bytes(before, 0x3F0, 16));
}

TEST(DecodeCopy, SettingsFromBytes) {
    const struct {
        std::vector<std::uint8_t> block;
        const char* radioId;
        std::array<std::optional<int>, kSettingCount> selections;
    } cases[] = {
        {{0, 0, 0, 0, 0, 7, 0, 0xB4, 0, 3, 0x6D, 30, 60, 50},
         "000007",
         {1, 2, 0, 1, 2, 1, 5, 1, 0, 1, 4, 1}},
        // An empty image: squelch 0 selects "1", tone set 0 reads as 38.
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "000000",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 45 s and 15 s are not in the lists; squelch 6 leaves no selection; bytes above 9
        // print as hex.
        {{0x0A, 0xFF, 1, 2, 3, 4, 0, 45, 0, 6, 0xFF, 15, 61, 49},
         "aff1234",
         {1, std::nullopt, 1, 1, 0, 1, 0, 1, 1, 1, 0, 0}},
        {{1, 2, 3, 4, 5, 6, 0, 0x2C, 0x01, 5, 0x00, 60, 10, 38},
         "123456",
         {0, 4, 0, 0, 5, 0, 0, 0, 0, 0, 6, 0}},
    };
    for (const auto& c : cases) {
        RadioImage image{};
        std::copy(c.block.begin(), c.block.end(), image.begin() + kLowSettings);
        EditorContents contents;
        // Squelch is set beforehand, so the case that decodes to no squelch selection shows that
        // decoding also clears an existing selection.
        contents.Selection(Setting::SquelchLevel) = 3;
        DecodeCopy(image, Copy::Low, contents);
        EXPECT_EQ(contents.radioId, c.radioId);
        EXPECT_EQ(contents.selections, c.selections) << c.radioId;
    }
}

TEST(DecodeCopy, ChannelTextsFromRecords) {
    const struct {
        std::vector<std::uint8_t> record;
        std::uint8_t toneSet;
        ChannelRow row;
    } cases[] = {
        {{0x1A, 0x27, 2, 0xD9, 0x27, 0, 2, 133, 6, 2, 0xBF, 0x01},
         50,
         {"462.56250", "451.00500", "20.0kHz", "69.3 Hz", "754", "High", "Enable", "Add", "Wide",
          "Enable"}},
        // Step bits 3 read as 25.0kHz; codes beyond the 38-tone set show empty.
        {{0xC0, 0x2B, 0, 0x00, 0x00, 0, 122, 255, 0, 0, 0xE0, 0x03},
         38,
         {"470.00000", "400.00000", "25.0kHz", "", "", "Low", "Disable", "Del", "Narrow",
          "Disable"}},
        {{0, 0, 0, 0, 0, 0, 121, 39, 0, 0, 0x80, 0x00},
         38,
         {"400.00000", "400.00000", "12.5kHz", "754", "023", "Low", "Disable", "Del", "Narrow",
          "Disable"}},
        {{0, 0, 0, 0, 0, 0, 134, 51, 0, 0, 0x80, 0x00},
         50,
         {"400.00000", "400.00000", "12.5kHz", "", "023", "Low", "Disable", "Del", "Narrow",
          "Disable"}},
        // Bit 7 clear: an empty row whatever the other bytes hold.
        {{0x1A, 0x27, 2, 0x1A, 0x27, 2, 1, 1, 6, 2, 0x7F, 0x03}, 50, {}},
    };
    for (const auto& c : cases) {
        RadioImage image{};
        // The tone set is read from byte 13 of the high settings block and decides which code
        // texts the code bytes map to.
        image[kHighSettings + 13] = c.toneSet;
        std::copy(c.record.begin(), c.record.end(),
                  image.begin() + static_cast<long>(ChannelRecordStart(Copy::High, 7)));
        EditorContents contents;
        // Every row starts filled, so a row left as {} shows that the decoder cleared it rather
        // than skipped it.
        contents.rows.fill(Row("1", "2"));
        DecodeCopy(image, Copy::High, contents);
        EXPECT_EQ(contents.rows[6], c.row) << c.row[0];
        // Channel 1's record is all zeros, so its flags bit 7 is clear and it decodes to an empty
        // row.
        EXPECT_EQ(contents.rows[0], ChannelRow{});
    }
}

TEST(DecodeCopy, StepThreeReencodesAsTwo) {
    RadioImage image{};
    const std::size_t r = ChannelRecordStart(Copy::Low, 1);
    // Flags 0xE0 carry step bits 3, which decode as 25.0kHz; encoding that text writes 0xC0.
    image[r + 10] = 0xE0;
    EditorContents contents;
    DecodeCopy(image, Copy::Low, contents);
    EncodeCopy(contents, Copy::Low, image);
    EXPECT_EQ(image[r + 10], 0xC0);
}

TEST(DecodeCopy, TheSampleRoundTripsThroughTheImage) {
    EditorContents sample;
    ASSERT_EQ(EditorFromJson(test::ReadFile(test::SamplePath("sample.json")), sample),
              std::nullopt);
    // Each copy is encoded into a zeroed image and decoded again, and the result must equal the
    // sample in every setting and cell.
    for (const Copy copy : {Copy::Low, Copy::High}) {
        RadioImage image{};
        EncodeCopy(sample, copy, image);
        EditorContents decoded;
        DecodeCopy(image, copy, decoded);
        EXPECT_EQ(decoded, sample);
    }
}

} // namespace
} // namespace velmar
