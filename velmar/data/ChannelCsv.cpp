/*
 * Converts the editor's channel rows to and from CHIRP's CSV layout. Export validates the whole
 * editor, then writes a header and one CRLF-ended line per non-empty channel: frequencies go from
 * 10 Hz editor units to exact Hz and MHz text, the TX and RX squelch cells are folded into CHIRP's
 * tone-mode columns, and step, mode, skip and power are mapped by text tests. Import parses the
 * records, drops comment lines, maps header names to positions with ColumnMap, and passes each
 * data row through one RowReader, which returns either a ChannelRow or the reason it was refused.
 * Rows go to the channel named by Location, or in file order when renumbering. All numbers are
 * parsed as scaled integers, so no value is ever rounded.
 */
#include "ChannelCsv.h"

#include "CsvReader.h"
#include "Frequency.h"
#include "Tables.h"
#include "Text.h"
#include "Validation.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <variant>

namespace velmar {
namespace {

// Frequencies travel as exact integers in Hz; the editor's unit is 10 Hz.
constexpr std::int64_t kHzPerUnit = 10;
// Band limits and raster steps are converted to Hz here, so that CheckFrequency can compare
// imported values without dividing and losing digits.
constexpr std::int64_t kBottomHz = kBandBottom * kHzPerUnit;
constexpr std::int64_t kTopHz = kBandTop * kHzPerUnit;
constexpr std::int64_t kRaster625Hz = kRaster625 * kHzPerUnit;
constexpr std::int64_t kRaster500Hz = kRaster500 * kHzPerUnit;
// A TX offset up to this is written as a repeater shift (+/-), a larger one as a split: every
// common UHF repeater shift (1.6, 5, 7.6, 9.4, 10 MHz) stays a shift.
constexpr std::int64_t kLargestShiftHz = 10'000'000;
// Six decimals of MHz is a 1 Hz resolution, so 446006250 Hz prints as 446.006250.
constexpr int kMHzDecimals = 6;

// CHIRP's values for the tone columns a row does not use.
constexpr std::string_view kDefaultTone = "88.5";
constexpr std::string_view kDefaultDcs = "023";
constexpr std::string_view kDefaultCrossMode = "Tone->Tone";
constexpr std::string_view kNormalPolarity = "NN";
// The Power column in watts: the radio's high and low levels. Import takes 1 W or less as Low.
constexpr std::string_view kHighPowerWatts = "2.0W";
constexpr std::string_view kLowPowerWatts = "0.5W";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only ASCII A-Z are folded; every other byte passes unchanged, so EqualNoCase ignores case for
// plain letters only.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Callers pass exponents from 0 to 6, so the product stays far below the int64 range.
std::int64_t PowerOfTen(int exponent) {
    std::int64_t value = 1;
    for (int i = 0; i < exponent; ++i) {
        value *= 10;
    }
    return value;
}

// An exact decimal number: digits with at most one point, scaled by 10^decimals. Signs,
// exponents, other characters and nonzero digits beyond the scale are refused, so no value is
// ever rounded.
std::optional<std::int64_t> ParseDecimal(std::string_view text, int decimals) {
    text = TrimWhiteSpace(text);
    std::int64_t whole = 0;
    std::size_t i = 0;
    int digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // The 12-digit cap counts only whole-part digits; it holds the product with 10^6 well
        // inside int64.
        if (++digits > 12) {
            return std::nullopt; // far beyond any frequency, and far from overflowing
        }
        whole = whole * 10 + (text[i] - '0');
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            // Fraction digits count as digits too, so ".5" parses as 0.5, while "." alone and an
            // empty text are refused.
            ++digits;
            if (fractionDigits < decimals) {
                fraction = fraction * 10 + (text[i] - '0');
                ++fractionDigits;
            } else if (text[i] != '0') {
                return std::nullopt;
            }
        }
    }
    // Any leftover character, such as a sign, a second point or a unit, makes the whole text
    // invalid.
    if (i != text.size() || digits == 0) {
        return std::nullopt;
    }
    // Worked through: "446.00625" with 6 decimals gives whole 446, fraction 625 over 5 digits, so
    // 446 * 10^6 + 625 * 10 = 446006250. "12.500" with 2 decimals gives 1250, but "12.505" is
    // refused.
    return whole * PowerOfTen(decimals) + fraction * PowerOfTen(decimals - fractionDigits);
}

std::string FormatScaled(std::int64_t value, int decimals) {
    const std::int64_t scale = PowerOfTen(decimals);
    const std::int64_t magnitude = value < 0 ? -value : value;
    char buffer[48];
    // The sign is printed on its own and the magnitude is split, because % on a negative value
    // would give a negative remainder; the remainder is zero-padded to the decimal count, so
    // 5000000 with 6 decimals prints "5.000000".
    std::snprintf(buffer, sizeof buffer, "%s%lld.%0*lld", value < 0 ? "-" : "",
                  static_cast<long long>(magnitude / scale), decimals,
                  static_cast<long long>(magnitude % scale));
    return buffer;
}

std::string FormatMHz(std::int64_t hz) {
    return FormatScaled(hz, kMHzDecimals);
}

// Hz from a frequency in MHz, which may carry its unit ("446.00625 MHz"), as CHIRP accepts.
std::optional<std::int64_t> ParseMHz(std::string_view text) {
    text = TrimWhiteSpace(text);
    // The unit is matched without regard to case; the space before it is left for ParseDecimal to
    // trim.
    if (text.size() > 3 && EqualNoCase(text.substr(text.size() - 3), "MHz")) {
        text.remove_suffix(3);
    }
    return ParseDecimal(text, kMHzDecimals);
}

// A cell's squelch code as the CSV sees it: nothing, a CTCSS tone ("88.5") or a DCS code.
struct Squelch {
    enum class Kind { None, Tone, Dcs };
    Kind kind = Kind::None;
    std::string value;
};

// A text ending in " Hz" is a CTCSS tone and "0.0 Hz" means none. Any other text, the empty one
// included, is passed through as a DCS code: "88.5 Hz" becomes Tone "88.5" and "023" becomes Dcs
// "023".
Squelch SquelchOfCell(std::string_view text) {
    text = TrimWhiteSpace(text);
    constexpr std::string_view kHz = " Hz";
    if (text.ends_with(kHz)) {
        const std::string_view tone = text.substr(0, text.size() - kHz.size());
        if (tone == "0.0") {
            return {};
        }
        return {Squelch::Kind::Tone, std::string(tone)};
    }
    return {Squelch::Kind::Dcs, std::string(text)};
}

std::string_view CrossPart(Squelch::Kind kind) {
    switch (kind) {
    case Squelch::Kind::Tone:
        return "Tone";
    case Squelch::Kind::Dcs:
        return "DTCS";
    case Squelch::Kind::None:
        break;
    }
    // None gives an empty part, so a cross mode such as "->Tone" says that only receive has a
    // code.
    return "";
}

struct ToneColumns {
    std::string tone;
    std::string rTone{kDefaultTone};
    std::string cTone{kDefaultTone};
    std::string dtcs{kDefaultDcs};
    std::string rxDtcs{kDefaultDcs};
    std::string crossMode{kDefaultCrossMode};
};

// The tone mode that says the most with the least: Tone, TSQL and DTCS where they fit,
// Cross for everything else (TX part -> RX part).
ToneColumns ToneColumnsFor(const Squelch& tx, const Squelch& rx) {
    using Kind = Squelch::Kind;
    ToneColumns columns;
    if (tx.kind == Kind::None && rx.kind == Kind::None) {
        return columns;
    }
    if (tx.kind == Kind::Tone && rx.kind == Kind::None) {
        columns.tone = "Tone";
        columns.rTone = tx.value;
        return columns;
    }
    // Both None was handled above, so equal kinds here are Tone or Dcs. A DTCS row has one code
    // for both directions.
    if (tx.kind == rx.kind && tx.value == rx.value) {
        if (tx.kind == Kind::Tone) {
            columns.tone = "TSQL";
            columns.cTone = tx.value;
        } else {
            columns.tone = "DTCS";
            columns.dtcs = tx.value;
        }
        return columns;
    }
    // For example, TX "88.5 Hz" with RX "023" gives Cross "Tone->DTCS", with rToneFreq 88.5 and
    // RxDtcsCode 023. The other code columns keep CHIRP's defaults.
    columns.tone = "Cross";
    columns.crossMode = std::string(CrossPart(tx.kind)) + "->" + std::string(CrossPart(rx.kind));
    if (tx.kind == Kind::Tone) {
        columns.rTone = tx.value;
    } else if (tx.kind == Kind::Dcs) {
        columns.dtcs = tx.value;
    }
    if (rx.kind == Kind::Tone) {
        columns.cTone = rx.value;
    } else if (rx.kind == Kind::Dcs) {
        columns.rxDtcs = rx.value;
    }
    return columns;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string ChannelLine(std::size_t channel, const ChannelRow& row) {
    const auto cell = [&row](Column column) {
        return std::string_view(row[static_cast<std::size_t>(column)]);
    };
    // ParseFrequency yields 10 Hz units, so multiplying by kHzPerUnit gives exact Hz for the MHz
    // text.
    const std::int64_t rxHz = ParseFrequency(cell(Column::RxFreq)).units * kHzPerUnit;
    const std::int64_t txHz = ParseFrequency(cell(Column::TxFreq)).units * kHzPerUnit;
    std::string duplex;
    std::int64_t offsetHz = 0;
    // Equal TX and RX give simplex, with an empty Duplex and a zero Offset.
    if (txHz != rxHz) {
        const std::int64_t shift = txHz > rxHz ? txHz - rxHz : rxHz - txHz;
        // For example, RX 446.000 MHz with TX 441.000 MHz is a 5 MHz shift, written as "-" with
        // Offset 5.000000. A split instead puts the absolute TX frequency in Offset, which import
        // reads back the same way.
        if (shift <= kLargestShiftHz) {
            duplex = txHz > rxHz ? "+" : "-";
            offsetHz = shift;
        } else {
            duplex = "split";
            offsetHz = txHz;
        }
    }
    const ToneColumns tones =
        ToneColumnsFor(SquelchOfCell(cell(Column::TxCode)), SquelchOfCell(cell(Column::RxCode)));
    // The same containment tests as the encoding, so the CSV says what the radio would get.
    const std::string_view step = Contains(cell(Column::Step), "12.5kHz")   ? "12.50"
                                  : Contains(cell(Column::Step), "20.0kHz") ? "20.00"
                                                                            : "25.00";
    // Fields are written by position and must stay in the column order of the header line that
    // ExportChannelsCsv writes first.
    const std::array<std::string, 21> fields = {
        std::to_string(channel),
        "", // Name: the radio keeps none
        FormatMHz(rxHz),
        duplex,
        FormatMHz(offsetHz),
        tones.tone,
        tones.rTone,
        tones.cTone,
        tones.dtcs,
        std::string(kNormalPolarity),
        tones.rxDtcs,
        tones.crossMode,
        Contains(cell(Column::Band), "Wide") ? "FM" : "NFM",
        std::string(step),
        Contains(cell(Column::Scan), "Add") ? "" : "S",
        // Watts, as current CHIRP reads the column (it refuses "High" and "Low").
        std::string(Contains(cell(Column::Power), "High") ? kHighPowerWatts : kLowPowerWatts),
        "", // Comment
        "",
        "",
        "",
        "",
    };
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += (i == 0 ? "" : ",") + fields[i];
    }
    // Every line, the header included, ends in CRLF.
    return line + "\r\n";
}

// ---- import ----

// Where each named column is in the file.
class ColumnMap {
  public:
    // Names are matched exactly and with case, after trimming spaces.
    explicit ColumnMap(const std::vector<std::string>& header) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            columns_.emplace(std::string(TrimWhiteSpace(header[i])), i); // the first one counts
        }
    }
    bool Has(const std::string& name) const { return columns_.contains(name); }
    // The field's text; nothing when the file has no such column.
    std::optional<std::string_view> Field(const CsvRecord& record, const std::string& name) const {
        const auto found = columns_.find(name);
        if (found == columns_.end()) {
            return std::nullopt;
        }
        // A record shorter than the header yields empty text for a missing trailing field. A
        // missing column yields nothing, and callers tell the two apart.
        return found->second < record.fields.size() ? TrimWhiteSpace(record.fields[found->second])
                                                    : std::string_view();
    }

  private:
    std::map<std::string, std::size_t> columns_;
};

using RowResult = std::variant<ChannelRow, std::string>; // the channel, or why not

// Range is checked first, then the raster, measured from the band bottom rather than from zero. An
// offset from the bottom that is a multiple of either raster step passes; any other offset is
// refused.
std::optional<std::string> CheckFrequency(std::int64_t hz, const char* what) {
    if (hz < kBottomHz || hz > kTopHz) {
        return std::string(what) + " " + FormatMHz(hz) + " MHz is outside 400-470 MHz";
    }
    const std::int64_t offset = hz - kBottomHz;
    if (offset % kRaster625Hz != 0 && offset % kRaster500Hz != 0) {
        return std::string(what) + " " + FormatMHz(hz) +
               " MHz is not on the 5 kHz or 6.25 kHz raster";
    }
    return std::nullopt;
}

class RowReader {
  public:
    // The reader keeps a reference to the ColumnMap, so the map has to outlive it.
    RowReader(const ColumnMap& columns, ToneSet toneSet) : columns_(columns), toneSet_(toneSet) {}

    // Converts one record; counts what goes into the notes.
    RowResult Read(const CsvRecord& record) {
        // Every private lookup goes through record_, so it must be set before any Field call. The
        // pointer is only meaningful during this Read.
        record_ = &record;
        ChannelRow row;
        const auto set = [&row](Column column, std::string text) {
            row[static_cast<std::size_t>(column)] = std::move(text);
        };

        // A missing Frequency column reads as empty text, which fails to parse and is reported
        // with the text.
        const auto frequency = Field("Frequency").value_or("");
        const auto rxHz = ParseMHz(frequency);
        if (!rxHz) {
            return "Frequency '" + std::string(frequency) + "' is not a frequency in MHz";
        }
        if (auto reason = CheckFrequency(*rxHz, "frequency")) {
            return *reason;
        }
        // TX starts equal to RX, so rows without a Duplex, or with an empty one, are simplex.
        std::int64_t txHz = *rxHz;
        const std::string_view duplex = Field("Duplex").value_or("");
        if (duplex == "+" || duplex == "-" || duplex == "split") {
            const auto offsetText = Field("Offset");
            if (!offsetText) {
                return "Duplex '" + std::string(duplex) + "' needs the Offset column";
            }
            const auto offset = ParseMHz(*offsetText);
            if (!offset) {
                return "Offset '" + std::string(*offsetText) + "' is not a frequency in MHz";
            }
            // For example, RX 446.1 MHz with "-" and Offset 5 gives TX 441.1 MHz. ParseDecimal
            // refuses signs, so the offset is never negative.
            txHz = duplex == "+" ? *rxHz + *offset : duplex == "-" ? *rxHz - *offset : *offset;
        } else if (duplex == "off") {
            return "transmit is off (Duplex 'off'); the radio cannot disable transmit";
        } else if (!duplex.empty()) {
            return "Duplex '" + std::string(duplex) + "' is unknown";
        }
        // The TX frequency is checked after the shift is applied, so a "+" that pushes it past the
        // band top refuses the row.
        if (auto reason = CheckFrequency(txHz, "transmit frequency")) {
            return *reason;
        }
        set(Column::RxFreq, FormatFrequency(*rxHz / kHzPerUnit));
        set(Column::TxFreq, FormatFrequency(txHz / kHzPerUnit));

        // CHIRP's default mode is FM.
        const std::string_view mode = Field("Mode").value_or("");
        if (mode.empty() || EqualNoCase(mode, "FM")) {
            set(Column::Band, "Wide");
        } else if (EqualNoCase(mode, "NFM")) {
            set(Column::Band, "Narrow");
        } else {
            return "Mode '" + std::string(mode) + "' is not FM or NFM";
        }

        std::string rxCode, txCode;
        // The out parameters come back in TX, RX order; on failure the reason ends the row.
        if (auto reason = ReadTones(txCode, rxCode)) {
            return *reason;
        }
        set(Column::RxCode, rxCode);
        set(Column::TxCode, txCode);

        // TStep is read in hundredths, so "12.50" gives 1250. An empty or unparsable step gives
        // nothing, matches none of the three, and is counted like an unsupported step.
        const auto step = ParseDecimal(Field("TStep").value_or(""), 2);
        if (step == 1250 || step == 2000 || step == 2500) {
            set(Column::Step, *step == 1250 ? "12.5kHz" : *step == 2000 ? "20.0kHz" : "25.0kHz");
        } else {
            set(Column::Step, "12.5kHz");
            ++otherSteps;
        }
        set(Column::Scan, EqualNoCase(Field("Skip").value_or(""), "S") ? "Del" : "Add");
        set(Column::Power, IsLowPower(Field("Power").value_or("")) ? "Low" : "High");
        set(Column::BusyLock, "Disable");
        set(Column::Priority, "Disable");
        // Name and Comment are only counted here; the row never stores them.
        if (!Field("Name").value_or("").empty() || !Field("Comment").value_or("").empty()) {
            ++namedRows;
        }
        return row;
    }

    // These counters add up over every row that Read converts on this reader, including rows that
    // the import later drops or replaces. ImportChannelsCsv turns them into notes after the loop.
    std::size_t otherSteps = 0;
    std::size_t namedRows = 0;

  private:
    std::optional<std::string_view> Field(const char* name) const {
        return columns_.Field(*record_, name);
    }

    // "Low", "L", "low", or a wattage of 1 W or less.
    static bool IsLowPower(std::string_view power) {
        // Any text starting with l or L counts as low. Otherwise a text ending in W is read in
        // milliwatts: "0.5W" gives 500 and "1W" gives 1000, both low, while "2.0W" is high. Any
        // other text, such as "High", counts as high.
        if (!power.empty() && Lower(power.front()) == 'l') {
            return true;
        }
        if (power.empty() || Lower(power.back()) != 'w') {
            return false;
        }
        const auto milliwatts = ParseDecimal(power.substr(0, power.size() - 1), 3);
        return milliwatts && *milliwatts <= 1000;
    }

    // A tone column's cell text. With only one of rToneFreq and cToneFreq in the file, that
    // one serves both, as CHIRP reads it.
    std::optional<std::string> ToneText(const char* column, std::string& text) const {
        // The fallback swaps only between rToneFreq and cToneFreq. The name that was read is the
        // one quoted in error messages.
        std::string name = column;
        if (!columns_.Has(name)) {
            const std::string other = name == "rToneFreq" ? "cToneFreq" : "rToneFreq";
            if (!columns_.Has(other)) {
                return "the tone mode needs the " + name + " column";
            }
            name = other;
        }
        const std::string_view value = columns_.Field(*record_, name).value_or("");
        const auto tenths = ParseDecimal(value, 1);
        // A zero or unparsable tone is refused, since "0.0 Hz" is the cell text that means no
        // code.
        if (!tenths || *tenths == 0) {
            return name + " '" + std::string(value) + "' is not a tone";
        }
        // Tenths are rebuilt into the cell's text form: "88.5" gives 885 and then "88.5 Hz", and
        // "100" gives "100.0 Hz".
        text = std::to_string(*tenths / 10) + "." + std::to_string(*tenths % 10) + " Hz";
        const auto index = CodeIndexOf(toneSet_, text);
        // A tone is refused when CodeIndexOf finds no index, and also when the index is 0.
        if (!index || *index == 0) {
            return "tone " + text + " is not in the radio's " +
                   std::to_string(static_cast<int>(toneSet_)) + "-tone set";
        }
        return std::nullopt;
    }

    std::optional<std::string> DcsText(const char* column, std::string& text) const {
        const auto value = Field(column);
        if (!value) {
            return std::string("the tone mode needs the ") + column + " column";
        }
        const auto code = ParseDecimal(*value, 0);
        // A point is refused even though ParseDecimal would accept "23.0", so only plain integers
        // up to 999 pass.
        if (!code || value->find('.') != std::string_view::npos || *code > 999) {
            return std::string(column) + " '" + std::string(*value) + "' is not a DCS code";
        }
        char buffer[8];
        // The code is zero-padded to three digits, so "23" becomes "023" before it is looked up in
        // the radio's set.
        std::snprintf(buffer, sizeof buffer, "%03d", static_cast<int>(*code));
        text = buffer;
        if (!CodeIndexOf(toneSet_, text)) {
            return "DCS code " + text + " is not one the radio offers";
        }
        return std::nullopt;
    }

    // TX then RX part of a tone mode, each "", "Tone" or "DTCS" as in CHIRP's cross modes.
    std::optional<std::string> ReadTones(std::string& txCode, std::string& rxCode) const {
        // Both codes start as "0.0 Hz", which SquelchOfCell reads as no code. An empty Tone column
        // therefore leaves both directions without squelch.
        txCode = rxCode = "0.0 Hz";
        const std::string_view tone = Field("Tone").value_or("");
        std::string_view txPart, rxPart;
        if (tone.empty()) {
            return std::nullopt;
        } else if (tone == "Tone") {
            txPart = "Tone";
        } else if (tone == "TSQL") {
            // TSQL uses cToneFreq both ways.
            if (auto reason = ToneText("cToneFreq", txCode)) {
                return reason;
            }
            rxCode = txCode;
            return std::nullopt;
        } else if (tone == "DTCS") {
            txPart = rxPart = "DTCS";
        } else if (tone == "Cross") {
            const auto cross = Field("CrossMode");
            if (!cross) {
                return std::string("tone mode Cross needs the CrossMode column");
            }
            const auto arrow = cross->find("->");
            // Without an arrow, rxPart becomes "?", which fails the known-part check. "Tone->"
            // gives a TX tone only, and "->" alone is refused because both parts are empty.
            txPart = arrow == std::string_view::npos ? *cross : cross->substr(0, arrow);
            rxPart = arrow == std::string_view::npos ? "?" : cross->substr(arrow + 2);
            const auto known = [](std::string_view part) {
                return part.empty() || part == "Tone" || part == "DTCS";
            };
            if (!known(txPart) || !known(rxPart) || (txPart.empty() && rxPart.empty())) {
                return "CrossMode '" + std::string(*cross) + "' is unknown";
            }
        } else if (tone == "DTCS-R") {
            return std::string("inverted DCS polarity (tone mode DTCS-R)");
        } else {
            return "tone mode '" + std::string(tone) + "' is not supported";
        }

        const std::string_view polarity = Field("DtcsPolarity").value_or("");
        // An empty polarity means normal both ways. A given one must be exactly two letters, each
        // N or R. The R checks below apply only to directions that use DTCS.
        const std::string_view pol = polarity.empty() ? kNormalPolarity : polarity;
        if (pol.size() != 2 || (pol[0] != 'N' && pol[0] != 'R') ||
            (pol[1] != 'N' && pol[1] != 'R')) {
            return "DtcsPolarity '" + std::string(polarity) + "' is unknown";
        }
        // A DTCS row uses one code both ways; a Cross row has its own RX code column.
        if (txPart == "DTCS" && pol[0] == 'R') {
            return "inverted DCS polarity on transmit (DtcsPolarity " + std::string(pol) + ")";
        }
        if (rxPart == "DTCS" && pol[1] == 'R') {
            return "inverted DCS polarity on receive (DtcsPolarity " + std::string(pol) + ")";
        }
        if (txPart == "Tone") {
            if (auto reason = ToneText("rToneFreq", txCode)) {
                return reason;
            }
        } else if (txPart == "DTCS") {
            if (auto reason = DcsText("DtcsCode", txCode)) {
                return reason;
            }
        }
        // DTCS reuses the TX code read from DtcsCode, so RxDtcsCode is read only in Cross rows.
        if (tone == "DTCS") {
            rxCode = txCode;
        } else if (rxPart == "Tone") {
            if (auto reason = ToneText("cToneFreq", rxCode)) {
                return reason;
            }
        } else if (rxPart == "DTCS") {
            if (auto reason = DcsText("RxDtcsCode", rxCode)) {
                return reason;
            }
        }
        return std::nullopt;
    }

    const ColumnMap& columns_;
    ToneSet toneSet_;
    const CsvRecord* record_ = nullptr;
};

// A record that starts with "#" is a comment line, as CHIRP reads the file.
bool IsComment(const CsvRecord& record) {
    // Only the first field is tested, so a "#" later in a row does not make it a comment.
    return !record.fields.empty() && record.fields.front().starts_with('#');
}

// Location 1-32; nothing for anything else.
std::optional<std::size_t> ChannelNumber(std::string_view location) {
    // A point is refused, so "1.0" is not a channel, and numbers outside 1 to kRowCount give
    // nothing.
    const auto number = ParseDecimal(location, 0);
    if (!number || location.find('.') != std::string_view::npos || *number < 1 ||
        *number > static_cast<std::int64_t>(kRowCount)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(*number);
}

} // namespace

// On a validation failure the message is returned and csv is left as it was; csv is assigned only
// once the whole text is built.
std::optional<std::string> ExportChannelsCsv(const EditorContents& contents, std::string& csv) {
    if (auto message = ValidateAll(contents)) {
        return message;
    }
    std::string text = std::string(kChannelCsvHeader) + "\r\n";
    for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
        const ChannelRow& row = contents.rows[channel - 1];
        // The same test for an empty channel as validation and encoding use.
        if (ParseFrequency(TrimWhiteSpace(row[0])).IsZero() &&
            ParseFrequency(TrimWhiteSpace(row[1])).IsZero()) {
            // Empty channels are skipped but channel numbers are kept, so the Locations in the
            // file can have gaps.
            continue;
        }
        text += ChannelLine(channel, row);
    }
    csv = std::move(text);
    return std::nullopt;
}

CsvImport ImportChannelsCsv(std::string_view csv, const EditorContents& base, bool renumber) {
    CsvImport result;
    // Settings are copied from base and every row is reset, so channels that no record fills end
    // up empty.
    result.contents = base;
    result.contents.rows = {};
    std::vector<CsvRecord> records;
    if (auto failure = ParseCsv(csv, records)) {
        result.fileError = *failure;
        return result;
    }
    // Comment lines are removed before the header is taken, so they may come before it. Each
    // record keeps its own line number for messages.
    std::erase_if(records, IsComment);
    if (records.empty()) {
        result.fileError = "no header line";
        return result;
    }
    const ColumnMap columns(records.front().fields);
    if (!columns.Has("Frequency")) {
        result.fileError = "no Frequency column in the header line";
        return result;
    }
    // When renumbering, Location is never read for placement; it only appears in messages.
    if (!renumber && !columns.Has("Location")) {
        result.fileError = "no Location column (renumbering fills the channels in file order)";
        return result;
    }
    // The tone set decides which tones the channels may use, as the encoding does.
    const ToneSet toneSet =
        SelectedIndex(base, Setting::CtcssCode) == 1 ? ToneSet::Tones50 : ToneSet::Tones38;
    RowReader reader(columns, toneSet);
    struct FilledBy {
        std::size_t line = 0; // 0 while the channel is empty
        std::string location;
    };
    // Each channel remembers which line filled it, so that a later duplicate can name the row it
    // replaced.
    std::array<FilledBy, kRowCount> filledBy{}; // the row that filled each channel
    const std::size_t headerFields = records.front().fields.size();
    // Record 0 is the header. The rows count includes every data record, skipped or not.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        ++result.rows;
        const std::string_view location = columns.Field(record, "Location").value_or("");
        const auto skip = [&](const std::string& reason) {
            result.skipped.push_back("Line " + std::to_string(record.line) + " (Location " +
                                     (location.empty() ? "empty" : std::string(location)) +
                                     "): " + reason);
        };
        // A row shorter than the header is refused, while extra trailing fields are allowed.
        if (record.fields.size() < headerFields) {
            skip("the row has " + std::to_string(record.fields.size()) + " fields, the header " +
                 std::to_string(headerFields));
            continue;
        }
        std::size_t channel = 0;
        if (!renumber) {
            const auto number = ChannelNumber(location);
            if (!number) {
                skip("Location is not a channel 1-32");
                continue;
            }
            channel = *number;
        }
        RowResult row = reader.Read(record);
        if (const auto* reason = std::get_if<std::string>(&row)) {
            skip(*reason);
            continue;
        }
        if (!renumber && filledBy[channel - 1].line != 0) {
            // A Location given twice: the later row wins, as CHIRP loads the file.
            const FilledBy& earlier = filledBy[channel - 1];
            result.skipped.push_back("Line " + std::to_string(earlier.line) + " (Location " +
                                     earlier.location + "): replaced by line " +
                                     std::to_string(record.line) + ", which has the same Location");
            // The replaced row is uncounted here and the new one counted below, so two rows for
            // Location 5 leave imported up by one, not two.
            --result.imported;
        }
        if (renumber) {
            // Renumbered rows fill channels 1, 2, 3 and so on in the order they convert. A row
            // read after kRowCount channels are filled is refused, after its notes counters have
            // already been updated.
            if (result.imported >= kRowCount) {
                skip("no channel left; the radio has 32");
                continue;
            }
            channel = result.imported + 1;
        }
        filledBy[channel - 1] = FilledBy{record.line, std::string(location)};
        result.contents.rows[channel - 1] = std::get<ChannelRow>(std::move(row));
        ++result.imported;
    }
    if (reader.namedRows > 0) {
        result.notes.push_back("Name and Comment are not stored by the radio.");
    }
    if (reader.otherSteps > 0) {
        result.notes.push_back("TStep other than 12.50, 20.00 or 25.00 became 12.5kHz on " +
                               std::to_string(reader.otherSteps) + " rows.");
    }
    if (result.imported > 0) {
        result.notes.push_back("Busy Lock and Priority are not in the CSV; the imported channels "
                               "have both set to Disable.");
    }
    // The imported contents are validated as a whole, and any problem is reported in invalid
    // rather than undoing the import.
    result.invalid = ValidateAll(result.contents);
    return result;
}

} // namespace velmar
