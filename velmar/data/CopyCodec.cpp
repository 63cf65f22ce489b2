/*
 * Converts between the editor's text contents and the radio's memory image, for either of its two
 * copies. EncodeCopy writes the settings block and one record per channel, mapping selected list
 * indices and cell words to bytes and bits. DecodeCopy reads the same places back into selections
 * and cell words. PrepareForWrite encodes both copies and then restores the high-copy header. The
 * 16-bit fields are little-endian, and frequencies are stored as step counts from kBandBottom.
 */
#include "CopyCodec.h"

#include "Frequency.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <cstdio>

namespace velmar {
namespace {

namespace sb = settings_block;
namespace cr = channel_record;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The low byte goes first, so 300 is stored as 0x2C and then 0x01.
void Put16(RadioImage& image, std::size_t at, std::uint16_t value) {
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t Get16(const RadioImage& image, std::size_t at) {
    return static_cast<std::uint16_t>(image[at] | (image[at + 1] << 8));
}

// The Radio ID as a base-10 number, read like atoi; only its last six digits are stored,
// so reading modulo 10^6 cannot overflow and gives the same bytes.
std::uint32_t RadioIdValue(std::string_view text) {
    std::size_t i = text.find_first_not_of(kWhiteSpace);
    std::uint32_t value = 0;
    // Reading stops at the first non-digit, and text that is empty or all white space gives 0;
    // "1234567" gives 234567.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = (value * 10 + static_cast<std::uint32_t>(text[i] - '0')) % 1000000;
    }
    return value;
}

std::uint8_t RxBand(std::int64_t units) {
    if (units < kBandBottom || units > kBandTop) {
        return 0;
    }
    // One band for each 1,000,000 units above kBandBottom, capped at 6: kBandBottom + 3,500,000
    // gives 3, and an offset of 6,000,000 or more gives 6.
    return static_cast<std::uint8_t>(std::min<std::int64_t>((units - kBandBottom) / 1000000, 6));
}

std::uint8_t TxBand(std::int64_t units) {
    // Unlike RxBand, kBandTop itself is out of range here.
    if (units < kBandBottom || units >= kBandTop) {
        return 0;
    }
    if (units < 420 * kUnitsPerMHz) {
        return 0;
    }
    return units < 450 * kUnitsPerMHz ? 1 : 2;
}

struct EncodedFrequency {
    std::uint16_t steps = 0;
    std::uint8_t fraction = 0;
    bool raster625 = false;
};

EncodedFrequency EncodeFrequency(std::int64_t units) {
    EncodedFrequency result;
    // A frequency on the kRaster625 grid is counted in those steps and any other frequency in
    // kRaster500 steps; the raster byte records which.
    result.raster625 = units % kRaster625 == 0;
    // The offset from 400 MHz in 10 Hz units is the offset in kHz times 100.
    const std::int64_t offset = units - kBandBottom;
    const std::int64_t steps = offset / (result.raster625 ? kRaster625 : kRaster500);
    result.steps = static_cast<std::uint16_t>(steps & 0xFFFF);
    // The last two digits of the offset pick the fraction code: an offset of 12,525 units leaves
    // 25 and gives 1, while 12,500 or any remainder other than 25, 50 or 75 gives 0.
    switch (offset % 100) {
    case 25:
        result.fraction = 1;
        break;
    case 50:
        result.fraction = 2;
        break;
    case 75:
        result.fraction = 3;
        break;
    default:
        result.fraction = 0;
        break;
    }
    return result;
}

// codes is null when no tone set is selected.
void EncodeRow(const EditorContents& contents, std::size_t channel, const ToneSet* codes,
               std::size_t record, RadioImage& image) {
    const auto cell = [&](Column column) { return TrimWhiteSpace(contents.Cell(channel, column)); };
    const ParsedFrequency rx = ParseFrequency(cell(Column::RxFreq));
    const ParsedFrequency tx = ParseFrequency(cell(Column::TxFreq));
    // With both frequencies zero only the flags byte is cleared, and DecodeCopy then finds no
    // in-use bit; the record's other bytes keep their old values.
    if (rx.IsZero() && tx.IsZero()) {
        image[record + cr::kFlags] = 0;
        return;
    }
    const EncodedFrequency rxCode = EncodeFrequency(rx.units);
    Put16(image, record + cr::kRxSteps, rxCode.steps);
    image[record + cr::kRxFraction] = rxCode.fraction;
    image[record + cr::kRxBand] = RxBand(rx.units);
    const EncodedFrequency txCode = EncodeFrequency(tx.units);
    Put16(image, record + cr::kTxSteps, txCode.steps);
    image[record + cr::kTxFraction] = txCode.fraction;
    image[record + cr::kTxBand] = TxBand(tx.units);
    // Bit 0 marks RX and bit 1 marks TX as counted in kRaster625 steps; DecodeCopy reads the same
    // bits to choose the step size back.
    image[record + cr::kRaster] =
        static_cast<std::uint8_t>((rxCode.raster625 ? 1 : 0) | (txCode.raster625 ? 2 : 0));

    const std::string_view step = cell(Column::Step);
    // The step text picks the starting flags, and text naming neither 12.5kHz nor 20.0kHz gets the
    // third value.
    std::uint8_t flags = Contains(step, "12.5kHz") ? 0x80 : Contains(step, "20.0kHz") ? 0xA0 : 0xC0;
    // Without a tone set selected no code text can be looked up: the code bytes stay.
    if (codes) {
        // A code text that is not found in the tone set also leaves its byte unchanged.
        if (const auto index = CodeIndexOf(*codes, cell(Column::RxCode))) {
            image[record + cr::kRxCode] = *index;
        }
        if (const auto index = CodeIndexOf(*codes, cell(Column::TxCode))) {
            image[record + cr::kTxCode] = *index;
        }
    }
    // Matching is by case-sensitive substring, so any cell containing "High" sets the bit and a
    // blank cell leaves it clear.
    const auto flagIf = [&](Column column, std::string_view word, std::uint8_t bit) {
        if (Contains(cell(column), word)) {
            flags = static_cast<std::uint8_t>(flags | bit);
        }
    };
    flagIf(Column::Power, "High", kFlagHighPower);
    flagIf(Column::BusyLock, "Enable", kFlagBusyLock);
    flagIf(Column::Scan, "Add", kFlagScan);
    flagIf(Column::Band, "Wide", kFlagWide);
    flagIf(Column::Priority, "Enable", kFlagPriority);
    image[record + cr::kFlags] = flags;
}

// Selected index of a two-entry list as a bit, or the fallback bit without a selection.
unsigned OptionBitValue(const EditorContents& contents, Setting setting, unsigned fallback) {
    const auto index = SelectedIndex(contents, setting);
    return index ? static_cast<unsigned>(*index) : fallback;
}

} // namespace

void EncodeCopy(const EditorContents& contents, Copy copy, RadioImage& image) {
    const std::size_t s = SettingsStart(copy);

    const std::uint32_t id = RadioIdValue(contents.radioId);
    std::uint32_t divisor = 100000;
    // The ID is stored as one decimal digit per byte, most significant first: 42 becomes
    // 0,0,0,0,4,2.
    for (std::size_t i = 0; i < 6; ++i, divisor /= 10) {
        image[s + sb::kRadioId + i] = static_cast<std::uint8_t>(id / divisor % 10);
    }
    image[s + sb::kZero] = 0;

    if (const auto index = SelectedIndex(contents, Setting::TimeOutTimer)) {
        Put16(image, s + sb::kTimeOut, TimeOutSeconds()[static_cast<std::size_t>(*index)]);
    } else {
        image[s + sb::kTimeOut] = 60; // the high byte stays as it was
    }

    const auto squelch = SelectedIndex(contents, Setting::SquelchLevel);
    // The squelch byte is the index plus one, or 1 when nothing is selected; DecodeCopy subtracts
    // the one again.
    image[s + sb::kSquelch] = static_cast<std::uint8_t>(squelch ? *squelch + 1 : 1);

    struct Bit {
        Setting setting;
        OptionBit bit;
        unsigned fallback;
    };
    static constexpr Bit kBits[] = {
        {Setting::RogerBeep, OptionBit::RogerBeep, 1},
        {Setting::PowerSave, OptionBit::PowerSave, 1},
        {Setting::KeypadTone, OptionBit::KeypadTone, 1},
        {Setting::DisplayOption, OptionBit::DisplayOption, 0},
        {Setting::KeypadLock, OptionBit::KeypadLock, 0},
        {Setting::LowBatteryAlert, OptionBit::LowBatteryAlert, 1},
        {Setting::EmergencyCall, OptionBit::EmergencyCall, 1},
    };
    unsigned bits = 0;
    for (const Bit& bit : kBits) {
        // Each setting contributes only the low bit of its index, placed at its OptionBit
        // position; with no selection the fallback beside it is used.
        bits |= (OptionBitValue(contents, bit.setting, bit.fallback) & 1U)
                << static_cast<unsigned>(bit.bit);
    }
    image[s + sb::kOptionBits] = static_cast<std::uint8_t>(bits);

    const auto emergency = [&](Setting setting) {
        const auto index = SelectedIndex(contents, setting);
        // Index 0 stores 10 and index 2 stores 30, and no selection also stores 30.
        return static_cast<std::uint8_t>(index ? *index * 10 + 10 : 30);
    };
    image[s + sb::kEmgRxTime] = emergency(Setting::EmgRxTime);
    image[s + sb::kEmgTxTime] = emergency(Setting::EmgTxTime);

    const auto toneIndex = SelectedIndex(contents, Setting::CtcssCode);
    // Only index 1 selects Tones50; index 0 or no selection writes Tones38.
    const ToneSet toneSet = toneIndex == 1 ? ToneSet::Tones50 : ToneSet::Tones38;
    image[s + sb::kToneSet] = static_cast<std::uint8_t>(toneSet);

    // The set byte is written either way, but with no selection codes is null and EncodeRow leaves
    // each channel's code bytes as they were.
    const ToneSet* codes = toneIndex ? &toneSet : nullptr;
    for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
        EncodeRow(contents, channel, codes, ChannelRecordStart(copy, channel), image);
    }
}

void PrepareForWrite(const EditorContents& contents, RadioImage& image) {
    EncodeCopy(contents, Copy::Low, image);
    EncodeCopy(contents, Copy::High, image);
    // Copying the header last means these bytes end up as kHighHeaderBytes whatever the two
    // encodings left in them.
    std::copy(kHighHeaderBytes.begin(), kHighHeaderBytes.end(), image.begin() + kHighHeader);
}

void DecodeCopy(const RadioImage& image, Copy copy, EditorContents& contents) {
    const std::size_t s = SettingsStart(copy);

    // Each byte is printed with %x, so 0..9 each become one digit; the buffer holds two hex digits
    // for each of the six bytes plus the terminator.
    char id[6 * 2 + 1];
    std::snprintf(id, sizeof id, "%x%x%x%x%x%x", image[s], image[s + 1], image[s + 2], image[s + 3],
                  image[s + 4], image[s + 5]);
    contents.radioId = id;

    const std::uint16_t timeOut = Get16(image, s + sb::kTimeOut);
    const auto timeOuts = TimeOutSeconds();
    const auto timeOutIt = std::find(timeOuts.begin(), timeOuts.end(), timeOut);
    // A stored value that is not in the table selects index 0.
    contents.Selection(Setting::TimeOutTimer) =
        timeOutIt == timeOuts.end() ? 0 : static_cast<int>(timeOutIt - timeOuts.begin());

    const int squelch = image[s + sb::kSquelch];
    contents.Selection(Setting::SquelchLevel) =
        squelch > 5 ? std::nullopt : std::optional<int>(squelch == 0 ? 0 : squelch - 1);

    const std::uint8_t bits = image[s + sb::kOptionBits];
    const auto bitOf = [bits](OptionBit bit) {
        return static_cast<int>((bits >> static_cast<unsigned>(bit)) & 1U);
    };
    contents.Selection(Setting::RogerBeep) = bitOf(OptionBit::RogerBeep);
    contents.Selection(Setting::PowerSave) = bitOf(OptionBit::PowerSave);
    contents.Selection(Setting::KeypadTone) = bitOf(OptionBit::KeypadTone);
    contents.Selection(Setting::DisplayOption) = bitOf(OptionBit::DisplayOption);
    contents.Selection(Setting::KeypadLock) = bitOf(OptionBit::KeypadLock);
    contents.Selection(Setting::LowBatteryAlert) = bitOf(OptionBit::LowBatteryAlert);
    contents.Selection(Setting::EmergencyCall) = bitOf(OptionBit::EmergencyCall);

    const auto emergency = [&](std::size_t at) {
        const auto seconds = EmergencySeconds();
        const auto it = std::find(seconds.begin(), seconds.end(), image[at]);
        return it == seconds.end() ? 0 : static_cast<int>(it - seconds.begin());
    };
    contents.Selection(Setting::EmgRxTime) = emergency(s + sb::kEmgRxTime);
    contents.Selection(Setting::EmgTxTime) = emergency(s + sb::kEmgTxTime);

    // Only a tone-set byte of 50 reads as the fifty-tone set; any other value falls back to
    // Tones38.
    const bool fifty = image[s + sb::kToneSet] == 50;
    contents.Selection(Setting::CtcssCode) = fifty ? 1 : 0;
    const ToneSet toneSet = fifty ? ToneSet::Tones50 : ToneSet::Tones38;

    for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
        const std::size_t r = ChannelRecordStart(copy, channel);
        ChannelRow& row = contents.rows[channel - 1];
        const std::uint8_t flags = image[r + cr::kFlags];
        // A record without the in-use bit comes back as a fully blank row.
        if ((flags & kFlagInUse) == 0) {
            row = ChannelRow{};
            continue;
        }
        const std::uint8_t raster = image[r + cr::kRaster];
        const auto frequency = [&](std::size_t at, unsigned rasterBit) {
            const std::int64_t step = (raster >> rasterBit) & 1U ? kRaster625 : kRaster500;
            // The frequency is kBandBottom plus the step count times the step size chosen by the
            // raster bit (bit 0 for RX, bit 1 for TX).
            return FormatFrequency(kBandBottom + Get16(image, at) * step);
        };
        const auto text = [&](Column column) -> std::string& {
            return row[static_cast<std::size_t>(column)];
        };
        text(Column::RxFreq) = frequency(r + cr::kRxSteps, 0);
        text(Column::TxFreq) = frequency(r + cr::kTxSteps, 1);
        const unsigned step = (flags >> kFlagStepShift) & 3U;
        // Step value 3 has no entry of its own and shows as the third entry.
        text(Column::Step) = StepEntries()[std::min(step, 2U)];
        text(Column::RxCode) = CodeText(toneSet, image[r + cr::kRxCode]);
        text(Column::TxCode) = CodeText(toneSet, image[r + cr::kTxCode]);
        // EncodeRow searches for these same words, and none of the opposite words contains them,
        // so decoding and then encoding keeps each of these five flag bits.
        text(Column::Power) = flags & kFlagHighPower ? "High" : "Low";
        text(Column::BusyLock) = flags & kFlagBusyLock ? "Enable" : "Disable";
        text(Column::Scan) = flags & kFlagScan ? "Add" : "Del";
        text(Column::Band) = flags & kFlagWide ? "Wide" : "Narrow";
        text(Column::Priority) = flags & kFlagPriority ? "Enable" : "Disable";
    }
}

} // namespace velmar
