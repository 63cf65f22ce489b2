/*
 * Lists in readable form what changed between two editor states, and finds the first differing
 * byte between two radio images. Each setting, the Radio ID and each channel cell is turned into a
 * normalised text for both sides, and a line is written only where the two texts differ. Channels
 * that are empty on both sides are skipped entirely.
 */
#include "ConfigDiff.h"

#include "Frequency.h"
#include "Text.h"

namespace velmar {
namespace {

constexpr std::string_view kNone = "(none)";
constexpr std::string_view kEmpty = "(empty)";

bool IsDecimalText(std::string_view text) {
    // Digits and at most one dot, since find and rfind agree only when there is one dot or none:
    // "146.52" passes, "1.2.3" and "" do not.
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos &&
           text.find('.') == text.rfind('.');
}

std::string Shown(std::string_view text) {
    return text.empty() ? std::string(kEmpty) : std::string(text);
}

std::string SettingText(const EditorContents& contents, Setting setting) {
    const auto text = SelectedText(contents, setting);
    return text ? std::string(*text) : std::string(kNone);
}

// The ID as it is stored: six digits with leading zeros.
std::string RadioIdText(const EditorContents& contents) {
    const std::string_view id = TrimWhiteSpace(contents.radioId);
    // Up to six plain digits are zero-padded, so "42" and "000042" both compare as "000042";
    // anything else is compared as its trimmed text.
    if (!id.empty() && id.size() <= 6 && id.find_first_not_of("0123456789") == std::string::npos) {
        return std::string(6 - id.size(), '0') + std::string(id);
    }
    return Shown(id);
}

// Only the RX and TX cells decide emptiness, by parsed value, so a channel with leftover text in
// its other columns still counts as empty.
bool IsEmptyChannel(const ChannelRow& row) {
    return ParseFrequency(TrimWhiteSpace(row[0])).IsZero() &&
           ParseFrequency(TrimWhiteSpace(row[1])).IsZero();
}

std::string CellText(const ChannelRow& row, Column column, bool emptyChannel) {
    if (emptyChannel) {
        // Every column of an empty channel reads "(empty)", so a channel that becomes empty gets a
        // line for each column whose other side is not "(empty)".
        return std::string(kEmpty);
    }
    const std::string_view text = TrimWhiteSpace(row[static_cast<std::size_t>(column)]);
    if ((column == Column::RxFreq || column == Column::TxFreq) && IsDecimalText(text)) {
        const ParsedFrequency value = ParseFrequency(text);
        // Reformatting lets equal values spelled differently compare equal; when the parse reports
        // finer, the trimmed text is compared as it stands.
        if (!value.finer) {
            return FormatFrequency(value.units);
        }
    }
    return Shown(text);
}

} // namespace

std::vector<std::string> DiffContents(const EditorContents& a, const EditorContents& b) {
    std::vector<std::string> lines;
    const auto compare = [&lines](const std::string& label, const std::string& before,
                                  const std::string& after) {
        if (before != after) {
            lines.push_back(label + ": " + before + " -> " + after);
        }
    };
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const auto setting = static_cast<Setting>(i);
        compare(std::string(SettingLabel(setting)), SettingText(a, setting),
                SettingText(b, setting));
    }
    compare("Radio ID", RadioIdText(a), RadioIdText(b));
    for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
        const ChannelRow& rowA = a.rows[channel - 1];
        const ChannelRow& rowB = b.rows[channel - 1];
        const bool emptyA = IsEmptyChannel(rowA), emptyB = IsEmptyChannel(rowB);
        if (emptyA && emptyB) {
            continue;
        }
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            const auto column = static_cast<Column>(c);
            compare("Channel " + std::to_string(channel) + " " + std::string(ColumnLabel(column)),
                    CellText(rowA, column, emptyA), CellText(rowB, column, emptyB));
        }
    }
    return lines;
}

std::optional<std::size_t> FirstDifference(const RadioImage& a, const RadioImage& b,
                                           std::size_t first, std::size_t count) {
    // The scan also stops at kImageSize, so a range running past the image is cut short, and a
    // first at or beyond it gives no difference.
    for (std::size_t address = first; address < first + count && address < kImageSize; ++address) {
        if (a[address] != b[address]) {
            return address;
        }
    }
    return std::nullopt;
}

} // namespace velmar
