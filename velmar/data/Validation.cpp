/*
 * Checks editor contents before a save or write, and separately gathers advisory notices.
 * ValidateAll runs the panel checks in table order, then rows 1..kRowCount, and returns only the
 * first failure, formatted with the channel number. The two Emg time checks run only when
 * Emergency Call is at list index 1. A row is judged on trimmed cell text, and a row whose RX and
 * TX both parse as zero is an empty channel that passes. AdvisoryNotices collects every sub-band
 * hit and every too-close channel pair rather than stopping early.
 */
#include "Validation.h"

#include "Frequency.h"
#include "Tables.h"
#include "Text.h"

#include <cstdio>

namespace velmar {
namespace {

// Formats a message whose only placeholders are %d channel numbers.
std::string ChannelMessage(const char* format, std::size_t channel) {
    // snprintf truncates past 255 characters; each format used here is shorter.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(channel));
    return buffer;
}

// Fills two %d placeholders, the channel first and the other second.
std::string ChannelMessage(const char* format, std::size_t channel, std::size_t other) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(channel),
                  static_cast<int>(other));
    return buffer;
}

// Empty text passes; signs, spaces and commas fail.
bool OnlyDigitsAndPoints(std::string_view text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.')) {
            return false;
        }
    }
    return true;
}

// Range 400.0000-470.0000 MHz inclusive, and on the 6.25 or 5 kHz raster.
bool FrequencyInRangeAndRaster(const ParsedFrequency& value) {
    const std::int64_t offset = value.units - kBandBottom;
    // A value equal to kBandTop passes only while value.finer is unset.
    if (offset < 0 || value.units > kBandTop || (value.units == kBandTop && value.finer)) {
        return false;
    }
    // The raster is measured from kBandBottom, not from zero; a multiple of either step is
    // accepted.
    return offset % kRaster625 == 0 || offset % kRaster500 == 0;
}

bool RadioIdValid(std::string_view radioId) {
    // Surrounding white space is ignored and leading zeros are allowed, so "  0042 " passes; signs
    // do not.
    const std::string_view id = TrimWhiteSpace(radioId);
    // Six digits at most, so the value never exceeds 999999.
    return !id.empty() && id.size() <= 6 &&
           id.find_first_not_of("0123456789") == std::string_view::npos;
}

// One panel check: a list that needs a selection, or (without a list) the Radio ID.
struct PanelCheck {
    std::optional<Setting> setting;
    bool onlyWhenEmergencyCall;
    const char* message;
};

// Entries run in reporting order, and the first failing entry decides the message.
constexpr PanelCheck kPanelChecks[] = {
    {Setting::KeypadTone, false, "The Keypad Tone setting is invalid [Enable / Disable]."},
    {Setting::SquelchLevel, false, "The Squelch Level setting is invalid. [1-5]"},
    {Setting::KeypadLock, false, "The Keypad Lock setting is invalid [Enable / Disable]."},
    {Setting::RogerBeep, false, "The Roger Beep setting is invalid [Enable / Disable]."},
    {Setting::EmgRxTime, true, "The Emg RX Time setting is invalid [10, 20, 30, 40, 50, 60]."},
    {Setting::LowBatteryAlert, false,
     "The Low Battery Alert setting is invalid [Enable / Disable]."},
    {std::nullopt, false, "The Radio ID is invalid. [000000 - 999999]"},
    {Setting::EmgTxTime, true, "The Emg TX Time setting is invalid [10, 20, 30, 40, 50, 60]."},
    {Setting::DisplayOption, false, "The Display Option setting is invalid [Channel / Frequency]."},
    {Setting::PowerSave, false, "The Power Save setting is invalid [Enable / Disable]."},
    {Setting::EmergencyCall, false, "The Emergency Call setting is invalid [Enable / Disable]."},
    {Setting::TimeOutTimer, false,
     "The Time Out Timer setting is invalid [30 60 90 120 180 240 300]."},
    {Setting::CtcssCode, false, "The CTCSS Code setting is invalid [38 / 50]."},
};

std::optional<std::string> CheckPanel(const EditorContents& contents) {
    // Computed once before the loop, because the Emg time entries come before the Emergency Call
    // entry.
    const bool emergencyCall = SelectedIndex(contents, Setting::EmergencyCall) == 1;
    for (const PanelCheck& check : kPanelChecks) {
        if (check.onlyWhenEmergencyCall && !emergencyCall) {
            continue;
        }
        // A list passes with any selection; only its presence is tested.
        const bool passed = check.setting ? SelectedIndex(contents, *check.setting).has_value()
                                          : RadioIdValid(contents.radioId);
        if (!passed) {
            return check.message;
        }
    }
    return std::nullopt;
}

// nullopt: the row is fine; otherwise the row's first failure.
std::optional<std::string> CheckRow(const EditorContents& contents, std::size_t channel,
                                    ToneSet toneSet) {
    const auto cell = [&](Column column) { return TrimWhiteSpace(contents.Cell(channel, column)); };
    static constexpr const char* kRxInvalid =
        "The RX Freq value for Channel %d is invalid [400.0000 - 470.0000]. ";
    static constexpr const char* kTxInvalid =
        "The TX Freq value for Channel %d is invalid [400.0000 - 470.0000]. ";

    const std::string_view rxText = cell(Column::RxFreq);
    // RX characters are checked before the empty-channel test, so "abc" in RX with an empty TX is
    // an error rather than an empty channel.
    if (!OnlyDigitsAndPoints(rxText)) {
        return ChannelMessage(kRxInvalid, channel);
    }
    const ParsedFrequency rx = ParseFrequency(rxText);
    // TX is only parsed here, not character-checked, so RX "" with TX "0" is an empty channel and
    // skips every other check.
    if (rx.IsZero() && ParseFrequency(cell(Column::TxFreq)).IsZero()) {
        return std::nullopt; // an empty channel
    }
    if (!FrequencyInRangeAndRaster(rx)) {
        return ChannelMessage(kRxInvalid, channel);
    }
    const std::string_view txText = cell(Column::TxFreq);
    // TX is checked on its own; no relation to RX is required.
    if (!OnlyDigitsAndPoints(txText) || !FrequencyInRangeAndRaster(ParseFrequency(txText))) {
        return ChannelMessage(kTxInvalid, channel);
    }
    // Any Step text passes here; its value is not matched against the step list.
    if (cell(Column::Step).empty()) {
        return ChannelMessage("The Step value in the Channel %d can't be empty.", channel);
    }
    // Codes must be exact texts of the active tone set or the DCS list, so "69.3 Hz" fails under
    // the 38-tone set.
    if (!CodeIndexOf(toneSet, cell(Column::RxCode))) {
        return ChannelMessage("The RX Code setting for Channel %d is invalid.", channel);
    }
    if (!CodeIndexOf(toneSet, cell(Column::TxCode))) {
        return ChannelMessage("The TX Code setting for Channel %d is invalid.", channel);
    }
    struct Required {
        Column column;
        const char* message;
    };
    static constexpr Required kRequired[] = {
        {Column::Power, "The Power setting for Channel %d can not be empty. [L / H]."},
        {Column::BusyLock, "The Busy Lock setting for Channel %d can not be empty."},
        {Column::Scan, "The Scan setting for Channel %d can not be empty."},
        {Column::Band, "The Band value for Channel %d can not be empty."},
        {Column::Priority,
         "The Priority setting for Channel %d can not be empty [Enable / Disable]."},
    };
    for (const Required& required : kRequired) {
        if (cell(required.column).empty()) {
            return ChannelMessage(required.message, channel);
        }
    }
    return std::nullopt;
}

struct SubBand {
    std::int64_t low;
    std::int64_t high;
    const char* rxMessage;
    const char* txMessage;
};

// Bounds are in 10 Hz units: 45400000 is 454.0 MHz.
constexpr SubBand kSubBands[] = {
    {40000000, 40610000,
     "The RX Freq value for Channel %d is less than 406.1MHz and larger than 400MHz.",
     "The TX Freq value for Channel %d less than 406.1MHz and larger than 400MHz."},
    {45400000, 45600000,
     "The RX Freq value for Channel %d is less than 456.1MHz and larger than 454MHz.",
     "The TX Freq value for Channel %d is less than 456.1MHz and larger than 454MHz."},
    {46253750, 46273750,
     "The RX Freq value for Channel %d is less than 462.7375MHz and larger than 462.5375MHz.",
     "The TX Freq value for Channel %d is less than 462.7375MHz and larger than 462.5375MHz."},
    {46753750, 46773750,
     "The RX Freq value for Channel %d is less than 467.7375MHz and larger than 467.5375MHz.",
     "The TX Freq value for Channel %dis less than 467.7375MHz and larger than 467.5375MHz."},
};

// A programmed channel's frequency in 10 Hz units, or nothing for an empty cell.
std::optional<std::int64_t> FrequencyOf(const EditorContents& contents, std::size_t channel,
                                        Column column) {
    // No character check is made here; whatever ParseFrequency makes of the text is used.
    const ParsedFrequency value = ParseFrequency(TrimWhiteSpace(contents.Cell(channel, column)));
    if (value.IsZero()) {
        return std::nullopt;
    }
    return value.units;
}

} // namespace

std::optional<std::string> ValidateAll(const EditorContents& contents) {
    if (auto failure = CheckPanel(contents)) {
        return failure;
    }
    // CheckPanel has already demanded a CTCSS Code selection: index 1 means 50 tones, and
    // otherwise 38 are used.
    const ToneSet toneSet =
        SelectedIndex(contents, Setting::CtcssCode) == 1 ? ToneSet::Tones50 : ToneSet::Tones38;
    for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
        if (auto failure = CheckRow(contents, channel, toneSet)) {
            return failure;
        }
    }
    return std::nullopt;
}

std::vector<std::string> AdvisoryNotices(const EditorContents& contents) {
    std::vector<std::string> notices;
    for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
        // The step widens every sub-band on both sides, and an unknown step gives 0. With 12.5 kHz
        // (1250), 406.1125 MHz (40611250) is at most 40610000 + 1250, so it is reported.
        const std::int64_t step = StepUnits(TrimWhiteSpace(contents.Cell(channel, Column::Step)));
        for (const Column column : {Column::RxFreq, Column::TxFreq}) {
            const auto f = FrequencyOf(contents, channel, column);
            if (!f) {
                continue;
            }
            for (const SubBand& band : kSubBands) {
                // A frequency inside several widened bands gets one notice per band, and RX and TX
                // are judged separately.
                if (band.low - step <= *f && *f <= band.high + step) {
                    notices.push_back(ChannelMessage(
                        column == Column::RxFreq ? band.rxMessage : band.txMessage, channel));
                }
            }
        }
    }
    constexpr std::int64_t kMinSpacing = 1250; // 12.5 kHz
    for (const Column column : {Column::RxFreq, Column::TxFreq}) {
        const char* format =
            column == Column::RxFreq
                ? "The RX Freq value between Channel %d and Channel %d is less than 12.5kHz. "
                  "Press [Ok] to Accept or press [Cancel] to Edit."
                : "The TX Freq value between Channel %d and Channel %d is less than 12.5kHz. "
                  "Press [Ok] to Accept or press [Cancel] to Edit.";
        for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
            const auto f = FrequencyOf(contents, channel, column);
            if (!f) {
                continue;
            }
            // Only later channels are compared, and the search stops at the first close one. Each
            // channel gets at most one notice per column, raised by the lower channel: channels 2
            // and 5 both at 440.0000 give "Channel 2 and Channel 5".
            for (std::size_t later = channel + 1; later <= kRowCount; ++later) {
                const auto g = FrequencyOf(contents, later, column);
                // The difference is taken as an absolute value, so identical frequencies
                // (difference 0) are reported too.
                if (g && (*f > *g ? *f - *g : *g - *f) < kMinSpacing) {
                    notices.push_back(ChannelMessage(format, channel, later));
                    break;
                }
            }
        }
    }
    // Sub-band notices come first, by channel, then RX spacing, then TX spacing.
    return notices;
}

} // namespace velmar
