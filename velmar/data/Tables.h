#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// Which CTCSS tone set the channel codes index; the value is the byte stored in the image.
enum class ToneSet : std::uint8_t { Tones38 = 38, Tones50 = 50 };

// One-byte squelch code: 0 no tone, then the tones of the active set, then the DCS codes.
using CodeIndex = std::uint8_t;

// Code tables; index 0 of both tone tables is "0.0 Hz".
std::span<const std::string_view> Tones50();
std::span<const std::string_view> Tones38();
std::span<const std::string_view> DcsCodes();
std::span<const std::string_view> ToneTable(ToneSet toneSet);

inline constexpr std::string_view kCtcssHeading = "-CTCSS-";
inline constexpr std::string_view kCdcssHeading = "-CDCSS-";

// Text of a code, or an empty text for an index beyond the set's last DCS code.
std::string_view CodeText(ToneSet toneSet, unsigned index);
// Index of an exact (case-sensitive) code text; headings and other texts are not found.
std::optional<CodeIndex> CodeIndexOf(ToneSet toneSet, std::string_view text);
// Entries of a channel's RX/TX Code combo for the "CTCSS Code" selection (none = 50 tones).
std::vector<std::string_view> CodeListForCell(std::optional<int> ctcssCodeSelection);

// Option lists of the channel table's combo cells.
std::span<const std::string_view> StepEntries();
std::span<const std::string_view> PowerEntries();
std::span<const std::string_view> BusyLockEntries();
std::span<const std::string_view> ScanEntries();
std::span<const std::string_view> BandEntries();
std::span<const std::string_view> PriorityEntries();
// Step of the frequency up/down keys in units of 10 Hz; 0 for any other text.
std::int64_t StepUnits(std::string_view stepText);

// Number tables behind the panel's time lists.
std::span<const std::uint16_t> TimeOutSeconds();  // 30 .. 300, by Time Out Timer index
std::span<const std::uint8_t> EmergencySeconds(); // 10 .. 60, by Emg RX/TX Time index

} // namespace velmar
