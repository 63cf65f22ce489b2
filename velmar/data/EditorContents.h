#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmar {

// The twelve option lists of the settings panel, in the panel's order.
enum class Setting : std::size_t {
    KeypadTone,
    SquelchLevel,
    KeypadLock,
    RogerBeep,
    EmgRxTime,
    LowBatteryAlert,
    EmgTxTime,
    DisplayOption,
    PowerSave,
    EmergencyCall,
    TimeOutTimer,
    CtcssCode,
};
inline constexpr std::size_t kSettingCount = 12;

// The ten columns of the channel table, in column order.
enum class Column : std::size_t {
    RxFreq,
    TxFreq,
    Step,
    RxCode,
    TxCode,
    Power,
    BusyLock,
    Scan,
    Band,
    Priority,
};
inline constexpr std::size_t kColumnCount = 10;
inline constexpr std::size_t kRowCount = 32;

using ChannelRow = std::array<std::string, kColumnCount>;

// What the settings panel and the channel table hold. A default-constructed value is the
// cleared editor: no list selected, empty Radio ID, all cells empty.
struct EditorContents {
    std::array<std::optional<int>, kSettingCount> selections{};
    std::string radioId;
    std::array<ChannelRow, kRowCount> rows{};

    std::optional<int>& Selection(Setting setting) {
        return selections[static_cast<std::size_t>(setting)];
    }
    const std::optional<int>& Selection(Setting setting) const {
        return selections[static_cast<std::size_t>(setting)];
    }
    // channel is 1..32.
    std::string& Cell(std::size_t channel, Column column) {
        return rows[channel - 1][static_cast<std::size_t>(column)];
    }
    const std::string& Cell(std::size_t channel, Column column) const {
        return rows[channel - 1][static_cast<std::size_t>(column)];
    }

    bool operator==(const EditorContents&) const = default;
};

// The panel label of a setting ("Keypad Tone", ...) and its list entries.
std::string_view SettingLabel(Setting setting);
std::span<const std::string_view> SettingEntries(Setting setting);
// The column heading ("RX Freq", ...).
std::string_view ColumnLabel(Column column);

// The selected index when it names an entry of the list; an index outside the list counts as
// no selection.
std::optional<int> SelectedIndex(const EditorContents& contents, Setting setting);
// The selected entry's text, or nothing.
std::optional<std::string_view> SelectedText(const EditorContents& contents, Setting setting);

} // namespace velmar
