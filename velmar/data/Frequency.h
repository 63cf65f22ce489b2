#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmar {

// Frequencies are exact integers in units of 10 Hz: 462.56250 MHz is 46256250.
inline constexpr std::int64_t kUnitsPerMHz = 100000;
inline constexpr std::int64_t kBandBottom = 400 * kUnitsPerMHz;
inline constexpr std::int64_t kBandTop = 470 * kUnitsPerMHz;
inline constexpr std::int64_t kRaster625 = 625; // 6.25 kHz
inline constexpr std::int64_t kRaster500 = 500; // 5 kHz

// A decimal frequency text read the way a number parser reads it: leading white space is
// skipped, then an optional sign and digits with at most one point; reading stops at the
// first other character.
// Text that does not start with a number reads as 0.
struct ParsedFrequency {
    std::int64_t units = 0; // truncated to whole 10 Hz units, saturated far outside the band
    bool finer = false;     // nonzero digits below 10 Hz were dropped
    bool IsZero() const { return units == 0 && !finer; }
};
ParsedFrequency ParseFrequency(std::string_view text);

// "%0.5f" of the value in MHz.
std::string FormatFrequency(std::int64_t units);

} // namespace velmar
