/*
 * Converts between decimal MHz text and integer 10 Hz units. ParseFrequency reads like a lenient
 * number parser, keeps five decimals exactly and saturates huge values instead of overflowing.
 * FormatFrequency prints units back with five decimals.
 */
#include "Frequency.h"

#include <cctype>
#include <cstdio>

namespace velmar {
namespace {

// Far above the band, yet far from overflowing when offsets and steps are derived from it.
constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
constexpr int kDecimals = 5;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

ParsedFrequency ParseFrequency(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    // A sign counts as a number parser takes it: "-5" is a nonzero value, not an empty cell.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    ParsedFrequency result;
    std::int64_t whole = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Once whole reaches 2^40 it stays there, so a long run of digits never overflows.
        whole = whole >= kSaturated ? kSaturated : whole * 10 + (text[i] - '0');
    }
    std::int64_t fraction = 0;
    int decimals = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            // Digits past the fifth decimal are dropped, but a nonzero one sets finer.
            // "462.562501" gives 46256250 with finer set; "462.5625000" gives the same units
            // without it.
            if (decimals < kDecimals) {
                fraction = fraction * 10 + (text[i] - '0');
                ++decimals;
            } else if (text[i] != '0') {
                result.finer = true;
            }
        }
    }
    // Scales the fraction to five digits: ".5" reads as 5, then becomes 50000, so "1.5" gives
    // 150000.
    for (; decimals < kDecimals; ++decimals) {
        fraction *= 10;
    }
    result.units =
        whole >= kSaturated / kUnitsPerMHz ? kSaturated : whole * kUnitsPerMHz + fraction;
    if (negative) {
        result.units = -result.units;
    }
    return result;
}

std::string FormatFrequency(std::int64_t units) {
    const bool negative = units < 0;
    // The sign is printed separately, so -50000 prints as -0.50000 even though its whole part is
    // zero.
    const std::int64_t magnitude = negative ? -units : units;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%05lld", negative ? "-" : "",
                  static_cast<long long>(magnitude / kUnitsPerMHz),
                  static_cast<long long>(magnitude % kUnitsPerMHz));
    return buffer;
}

} // namespace velmar
