/*
 * Holds the fixed option lists and column headings behind the settings panel and the channel
 * table, and maps Setting and Column values to them by their numeric value. kSettings must list
 * the settings in the enum's order, because SettingLabel and SettingEntries index it directly with
 * the enum value. SelectedIndex and SelectedText treat a stored selection outside its list as no
 * selection.
 */
#include "EditorContents.h"

#include <array>

namespace velmar {
namespace {

// Several settings share these lists. A selection is an index into one of them, so entry order
// fixes the stored value: Disable is 0 and Enable is 1.
constexpr std::array<std::string_view, 2> kDisableEnable = {"Disable", "Enable"};
constexpr std::array<std::string_view, 5> kSquelch = {"1", "2", "3", "4", "5"};
constexpr std::array<std::string_view, 6> kEmgTimes = {"10 sec", "20 sec", "30 sec",
                                                       "40 sec", "50 sec", "60 sec"};
constexpr std::array<std::string_view, 2> kDisplay = {"Channel", "Frequency"};
constexpr std::array<std::string_view, 7> kTimeOut = {"30 sec",  "60 sec",  "90 sec", "120 sec",
                                                      "180 sec", "240 sec", "300 sec"};
constexpr std::array<std::string_view, 2> kCtcss = {"38", "50"};

struct SettingInfo {
    std::string_view label;
    std::span<const std::string_view> entries;
};

// Each entry pairs a panel label with its list; the index of each entry is the Setting value that
// names it.
constexpr std::array<SettingInfo, kSettingCount> kSettings = {{
    {"Keypad Tone", kDisableEnable},
    {"Squelch Level", kSquelch},
    {"Keypad Lock", kDisableEnable},
    {"Roger Beep", kDisableEnable},
    {"Emg RX Time", kEmgTimes},
    {"Low Battery Alert", kDisableEnable},
    {"Emg TX Time", kEmgTimes},
    {"Display Option", kDisplay},
    {"Power Save", kDisableEnable},
    {"Emergency Call", kDisableEnable},
    {"Time Out Timer", kTimeOut},
    {"CTCSS Code", kCtcss},
}};

constexpr std::array<std::string_view, kColumnCount> kColumns = {
    "RX Freq", "TX Freq",   "Step", "RX Code", "TX Code",
    "Power",   "Busy Lock", "Scan", "Band",    "Priority",
};

} // namespace

std::string_view SettingLabel(Setting setting) {
    return kSettings[static_cast<std::size_t>(setting)].label;
}

std::span<const std::string_view> SettingEntries(Setting setting) {
    return kSettings[static_cast<std::size_t>(setting)].entries;
}

std::string_view ColumnLabel(Column column) {
    return kColumns[static_cast<std::size_t>(column)];
}

std::optional<int> SelectedIndex(const EditorContents& contents, Setting setting) {
    const std::optional<int>& selection = contents.Selection(setting);
    // Selections are plain ints, so a stored 5 for Squelch Level (five entries, indices 0 to 4) or
    // a -1 reads as no selection instead of indexing past the list.
    if (!selection || *selection < 0 ||
        static_cast<std::size_t>(*selection) >= SettingEntries(setting).size()) {
        return std::nullopt;
    }
    return selection;
}

std::optional<std::string_view> SelectedText(const EditorContents& contents, Setting setting) {
    const auto index = SelectedIndex(contents, setting);
    if (!index) {
        return std::nullopt;
    }
    return SettingEntries(setting)[static_cast<std::size_t>(*index)];
}

} // namespace velmar
