/*
 * Tests ValidateAll and AdvisoryNotices. ValidateAll returns the first failing message or nullopt.
 * It checks the panel settings in a fixed order before any channel, then channels by number, with
 * each row's cells from left to right. AdvisoryNotices returns every sub-band and spacing warning
 * as a list, and these never change what ValidateAll decides. Messages are compared character for
 * character, including spacing and trailing spaces.
 */
#include "data/Validation.h"

#include "TestSupport.h"

#include <functional>

namespace velmar {
namespace {

using test::Row;
using test::SetRow;
using test::ValidPanel;

// Filling the cleared panel one list at a time walks through the messages in the program's
// order; with Emergency Call on, the two emergency times join the walk.
TEST(ValidateAll, PanelMessagesInOrder) {
    // Each step's fix applies to the same contents as all earlier steps, so each expected message
    // is the first failure left after the fixes made so far.
    const struct {
        std::function<void(EditorContents&)> fix;
        const char* message;
    } steps[] = {
        {[](EditorContents&) {}, "The Keypad Tone setting is invalid [Enable / Disable]."},
        {[](EditorContents& c) { c.Selection(Setting::KeypadTone) = 0; },
         "The Squelch Level setting is invalid. [1-5]"},
        {[](EditorContents& c) { c.Selection(Setting::SquelchLevel) = 4; },
         "The Keypad Lock setting is invalid [Enable / Disable]."},
        {[](EditorContents& c) { c.Selection(Setting::KeypadLock) = 1; },
         "The Roger Beep setting is invalid [Enable / Disable]."},
        {[](EditorContents& c) { c.Selection(Setting::RogerBeep) = 0; },
         "The Low Battery Alert setting is invalid [Enable / Disable]."},
        {[](EditorContents& c) { c.Selection(Setting::LowBatteryAlert) = 0; },
         "The Radio ID is invalid. [000000 - 999999]"},
        {[](EditorContents& c) { c.radioId = "0"; },
         "The Display Option setting is invalid [Channel / Frequency]."},
        {[](EditorContents& c) { c.Selection(Setting::DisplayOption) = 1; },
         "The Power Save setting is invalid [Enable / Disable]."},
        {[](EditorContents& c) { c.Selection(Setting::PowerSave) = 1; },
         "The Emergency Call setting is invalid [Enable / Disable]."},
        {[](EditorContents& c) { c.Selection(Setting::EmergencyCall) = 0; },
         "The Time Out Timer setting is invalid [30 60 90 120 180 240 300]."},
        {[](EditorContents& c) { c.Selection(Setting::TimeOutTimer) = 6; },
         "The CTCSS Code setting is invalid [38 / 50]."},
        {[](EditorContents& c) { c.Selection(Setting::CtcssCode) = 0; }, nullptr},
        {[](EditorContents& c) {
             // Emptying the Radio ID in the same step shows where the emergency times fit. RX time
             // is checked before the Radio ID, and TX time after it.
             c.Selection(Setting::EmergencyCall) = 1;
             c.radioId = "";
         },
         "The Emg RX Time setting is invalid [10, 20, 30, 40, 50, 60]."},
        {[](EditorContents& c) { c.Selection(Setting::EmgRxTime) = 0; },
         "The Radio ID is invalid. [000000 - 999999]"},
        {[](EditorContents& c) { c.radioId = "999999"; },
         "The Emg TX Time setting is invalid [10, 20, 30, 40, 50, 60]."},
        {[](EditorContents& c) { c.Selection(Setting::EmgTxTime) = 5; }, nullptr},
    };
    // A default EditorContents has every selection unset and an empty Radio ID.
    EditorContents contents;
    // A bad channel never shows while the panel still has a failure.
    SetRow(contents, 1, Row("399", "399"));
    // The row is emptied again, and an all-empty row passes, so the steps that expect nullopt can
    // pass.
    contents.rows[0] = ChannelRow{};
    for (const auto& step : steps) {
        step.fix(contents);
        const auto message = ValidateAll(contents);
        if (step.message == nullptr) {
            EXPECT_EQ(message, std::nullopt);
        } else {
            EXPECT_EQ(message, std::optional<std::string>(step.message));
        }
    }
}

// With an invalid channel 1 and the CTCSS Code unset, the panel message is the one reported.
TEST(ValidateAll, PanelIsCheckedBeforeAnyChannel) {
    EditorContents contents = ValidPanel();
    SetRow(contents, 1, Row("399", "399"));
    contents.Selection(Setting::CtcssCode).reset();
    EXPECT_EQ(ValidateAll(contents), "The CTCSS Code setting is invalid [38 / 50].");
}

// A valid Radio ID is one to six digits, with spaces around them allowed. Signs, inner spaces,
// letters and decimal points are refused.
TEST(ValidateAll, RadioId) {
    const struct {
        const char* id;
        bool valid;
    } cases[] = {
        {"0", true},   {"000000", true}, {"999999", true}, {" 42 ", true},
        {"", false},   {"   ", false},   {"12a", false},   {"1234567", false},
        {"-1", false}, {"1 2", false},   {"+12", false},   {"12.0", false},
    };
    for (const auto& c : cases) {
        EditorContents contents = ValidPanel();
        contents.radioId = c.id;
        const auto message = ValidateAll(contents);
        if (c.valid) {
            EXPECT_EQ(message, std::nullopt) << c.id;
        } else {
            EXPECT_EQ(message, "The Radio ID is invalid. [000000 - 999999]") << c.id;
        }
    }
}

// With Emergency Call at 0 (Disable), unset emergency times are not checked.
TEST(ValidateAll, EmergencyTimesMatterOnlyWithEmergencyCallEnabled) {
    EditorContents contents = ValidPanel();
    contents.Selection(Setting::EmergencyCall) = 0;
    contents.Selection(Setting::EmgRxTime).reset();
    contents.Selection(Setting::EmgTxTime).reset();
    EXPECT_EQ(ValidateAll(contents), std::nullopt);
}

// The row is taken by value, so the caller's row is unchanged. The column enum is the cell index.
ChannelRow WithCell(ChannelRow row, Column column, std::string text) {
    row[static_cast<std::size_t>(column)] = std::move(text);
    return row;
}

// Frequencies must lie within 400 to 470 inclusive, and space around them is allowed. Commas,
// exponents, trailing letters and signs are refused. An RX text that is empty or reads as zero,
// together with a TX text that reads as zero, counts as an empty channel and passes. Code cells
// are trimmed and must name a code in the current tone set. Power, Busy Lock, Scan, Band and
// Priority only need to be non-empty.
TEST(ValidateAll, ChannelCells) {
    const std::string rxInvalid =
        "The RX Freq value for Channel 1 is invalid [400.0000 - 470.0000]. ";
    const std::string txInvalid =
        "The TX Freq value for Channel 1 is invalid [400.0000 - 470.0000]. ";
    const ChannelRow good = Row("462.56250", "467.56250");
    const struct {
        ChannelRow row;
        std::string message; // empty: passes
    } cases[] = {
        {good, ""},
        {ChannelRow{}, ""},
        {Row("", ""), ""},
        {Row("0", "0.000"), ""},
        {Row("abc", "xyz"), rxInvalid},
        {Row("", "abc"), ""}, // TX text parses as 0: an empty channel
        {Row("400.00000", "470.00000"), ""},
        {Row("400", "470"), ""},
        {Row("399.99375", "462.5625"), rxInvalid},
        {Row("470.00625", "462.5625"), rxInvalid},
        {Row("462.5625", "399.99375"), txInvalid},
        {Row("462.5625", "470.00625"), txInvalid},
        {Row("470.000001", "462.5625"), rxInvalid},
        {Row("400.000001", "462.5625"), ""},
        {Row("462.56000", "462.56000"), ""},
        {Row("462.56300", "462.5625"), rxInvalid},
        {Row("462.5625", "462.56300"), txInvalid},
        {Row("462,5625", "462.5625"), rxInvalid},
        {Row("462.5625 ", "\t462.5625"), ""},
        {Row("462.5625", ""), txInvalid},
        {Row("", "462.5625"), rxInvalid},
        {Row("", "-462.5625"), rxInvalid}, // a signed TX text is not an empty channel
        {Row(" ", "+0.000001"), rxInvalid},
        {Row("-462.5625", "462.5625"), rxInvalid},
        {Row("462.5625", "462.5625x"), txInvalid},
        {Row("4.625625e2", "462.5625"), rxInvalid},
        {WithCell(good, Column::Step, " "), "The Step value in the Channel 1 can't be empty."},
        {WithCell(good, Column::RxCode, ""), "The RX Code setting for Channel 1 is invalid."},
        {WithCell(good, Column::RxCode, "-CTCSS-"),
         "The RX Code setting for Channel 1 is invalid."},
        {WithCell(good, Column::RxCode, " 754 "), ""},
        {WithCell(good, Column::TxCode, "-CDCSS-"),
         "The TX Code setting for Channel 1 is invalid."},
        {WithCell(good, Column::TxCode, "67 Hz"), "The TX Code setting for Channel 1 is invalid."},
        {WithCell(good, Column::Power, ""),
         "The Power setting for Channel 1 can not be empty. [L / H]."},
        {WithCell(good, Column::BusyLock, ""),
         "The Busy Lock setting for Channel 1 can not be empty."},
        {WithCell(good, Column::Scan, ""), "The Scan setting for Channel 1 can not be empty."},
        {WithCell(good, Column::Band, ""), "The Band value for Channel 1 can not be empty."},
        {WithCell(good, Column::Priority, ""),
         "The Priority setting for Channel 1 can not be empty [Enable / Disable]."},
        // Only emptiness is checked in these columns.
        {WithCell(good, Column::Power, "Medium"), ""},
        // Every column is wrong: the leftmost one is reported.
        {{"1", "1", "", "", "", "", "", "", "", ""}, rxInvalid},
        {{"462.5625", "462.5625", "", "", "", "", "", "", "", ""},
         "The Step value in the Channel 1 can't be empty."},
    };
    // Each case uses a fresh valid panel with the row in channel 1.
    for (const auto& c : cases) {
        EditorContents contents = ValidPanel();
        SetRow(contents, 1, c.row);
        const auto message = ValidateAll(contents);
        if (c.message.empty()) {
            EXPECT_EQ(message, std::nullopt) << c.row[0] << " | " << c.row[1];
        } else {
            EXPECT_EQ(message, c.message) << c.row[0] << " | " << c.row[1];
        }
    }
}

// 69.3 Hz is missing from the 38-tone set, so it is invalid with selection 0 and valid with
// selection 1.
TEST(ValidateAll, ToneSetDecidesWhichCodesAreValid) {
    EditorContents contents = ValidPanel();
    SetRow(contents, 5, WithCell(Row("462.5625", "462.5625"), Column::RxCode, "69.3 Hz"));
    contents.Selection(Setting::CtcssCode) = 0;
    EXPECT_EQ(ValidateAll(contents), "The RX Code setting for Channel 5 is invalid.");
    contents.Selection(Setting::CtcssCode) = 1;
    EXPECT_EQ(ValidateAll(contents), std::nullopt);
}

// Channel 3 passes, channel 12 has an empty Band and channel 30 is out of range. Channel 12 is
// reported first, and only after it is fixed does channel 30 show.
TEST(ValidateAll, FirstFailingChannelIsReported) {
    EditorContents contents = ValidPanel();
    SetRow(contents, 3, Row("462.5625", "462.5625"));
    SetRow(contents, 12, WithCell(Row("462.5625", "462.5625"), Column::Band, ""));
    SetRow(contents, 30, Row("500", "500"));
    EXPECT_EQ(ValidateAll(contents), "The Band value for Channel 12 can not be empty.");
    // Cell takes the channel number, as SetRow does.
    contents.Cell(12, Column::Band) = "Wide";
    EXPECT_EQ(ValidateAll(contents),
              "The RX Freq value for Channel 30 is invalid [400.0000 - 470.0000]. ");
}

// RX and TX values inside the listed sub-bands each give a notice. For example, channel 2's RX of
// exactly 400 counts, and its TX of 455 falls in 454 to 456.1. Channel 6 sits 12.5 kHz outside the
// stated edges and still counts: RX 462.525 is below 462.5375 and TX 406.1125 is above 406.1.
// Channel 7 lies further out and does not count. Neighbouring channels less than 12.5 kHz apart
// also give notices: channels 3 and 4 have RX 10 kHz apart, and channels 6 and 7 have RX 10 kHz
// apart and TX 7.5 kHz apart.
TEST(AdvisoryNotices, SubBandsAndSpacing) {
    EditorContents contents = ValidPanel();
    SetRow(contents, 1, Row("462.5625", "467.5625"));
    SetRow(contents, 2, Row("400.00000", "455.00000"));
    SetRow(contents, 3, Row("440.00000", "440.00000"));
    SetRow(contents, 4, Row("440.01000", "445.00000"));
    SetRow(contents, 6, Row("462.52500", "406.11250")); // just inside the step-widened edges
    contents.Cell(6, Column::Step) = "12.5kHz";
    SetRow(contents, 7, Row("462.51500", "406.12000")); // just outside
    // All sub-band notices come first, in channel order, followed by the spacing notices.
    const std::vector<std::string> expected = {
        "The RX Freq value for Channel 1 is less than 462.7375MHz and larger than 462.5375MHz.",
        "The TX Freq value for Channel 1is less than 467.7375MHz and larger than 467.5375MHz.",
        "The RX Freq value for Channel 2 is less than 406.1MHz and larger than 400MHz.",
        "The TX Freq value for Channel 2 is less than 456.1MHz and larger than 454MHz.",
        "The RX Freq value for Channel 6 is less than 462.7375MHz and larger than 462.5375MHz.",
        "The TX Freq value for Channel 6 less than 406.1MHz and larger than 400MHz.",
        "The RX Freq value between Channel 3 and Channel 4 is less than 12.5kHz. Press [Ok] to "
        "Accept or press [Cancel] to Edit.",
        "The RX Freq value between Channel 6 and Channel 7 is less than 12.5kHz. Press [Ok] to "
        "Accept or press [Cancel] to Edit.",
        "The TX Freq value between Channel 6 and Channel 7 is less than 12.5kHz. Press [Ok] to "
        "Accept or press [Cancel] to Edit.",
    };
    EXPECT_EQ(AdvisoryNotices(contents), expected);
    // Notices never decide the validation.
    EXPECT_EQ(ValidateAll(contents), std::nullopt);
}

} // namespace
} // namespace velmar
