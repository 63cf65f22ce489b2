/*
 * Builds the header lines of a printed configuration from a fixed table that pairs each printed
 * label with a panel setting. Each line is the label followed by the text SelectedText gives for
 * that setting. The row without a setting takes contents.radioId instead. A setting with no
 * selection leaves the label alone, and lines come out in table order.
 */
#include "PrintHeader.h"

#include <string_view>

namespace velmar {

std::array<std::string, kPrintHeaderLineCount> PrintHeaderLines(const EditorContents& contents) {
    struct Line {
        std::string_view prefix;
        std::optional<Setting> setting; // nothing for the Radio ID
    };
    // The printed form keeps its own spacing: one space after "Keypad Tone:" and
    // "Emergency Call:", two elsewhere.
    static constexpr std::array<Line, kPrintHeaderLineCount> kLines = {{
        {"Keypad Tone: ", Setting::KeypadTone},
        {"Emg RX Time:  ", Setting::EmgRxTime},
        {"Low Battery Alert:  ", Setting::LowBatteryAlert},
        {"Radio ID:  ", std::nullopt},
        {"Squelch Level:  ", Setting::SquelchLevel},
        {"Emg TX Time:  ", Setting::EmgTxTime},
        {"Display Option:  ", Setting::DisplayOption},
        {"Power Save:  ", Setting::PowerSave},
        {"Keypad Lock:  ", Setting::KeypadLock},
        {"Emergency Call: ", Setting::EmergencyCall},
        {"Time Out Timer:  ", Setting::TimeOutTimer},
        {"CTCSS Code:  ", Setting::CtcssCode},
        {"Roger Beep:  ", Setting::RogerBeep},
    }};
    std::array<std::string, kPrintHeaderLineCount> lines;
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        std::string value;
        if (!kLines[i].setting) {
            // The Radio ID is copied as typed, without trimming.
            value = contents.radioId;
        } else if (const auto text = SelectedText(contents, *kLines[i].setting)) {
            value = *text;
        }
        // kLines holds exactly kPrintHeaderLineCount rows, so i indexes both arrays.
        lines[i] = std::string(kLines[i].prefix) + value;
    }
    return lines;
}

} // namespace velmar
