/*
 * Checks that PrintHeaderLines gives kPrintHeaderLineCount lines in a fixed order. Each line shows
 * the label followed by the selected text, or by two spaces when a setting is unset or outside its
 * list. Enable/Disable values follow after one space, and other values after two.
 */
#include "data/PrintHeader.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(PrintHeader, LabelsKeepTheirSpacingAndOrder) {
    EditorContents contents;
    contents.radioId = "004127";
    contents.Selection(Setting::KeypadTone) = 1;
    contents.Selection(Setting::EmergencyCall) = 0;
    // Index 6 prints as "300 sec", the last of the seven timer values.
    contents.Selection(Setting::TimeOutTimer) = 6;
    contents.Selection(Setting::CtcssCode) = 9; // outside the list: printed as no selection
    const auto lines = PrintHeaderLines(contents);
    const std::array<std::string, kPrintHeaderLineCount> expected = {
        "Keypad Tone: Enable",
        "Emg RX Time:  ",
        "Low Battery Alert:  ",
        "Radio ID:  004127",
        "Squelch Level:  ",
        "Emg TX Time:  ",
        "Display Option:  ",
        "Power Save:  ",
        "Keypad Lock:  ",
        "Emergency Call: Disable",
        "Time Out Timer:  300 sec",
        "CTCSS Code:  ",
        "Roger Beep:  ",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace velmar
