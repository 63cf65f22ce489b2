/*
 * Moves a frequency text by StepUnits(stepText) units up or down and formats the result. Results
 * outside 400 to 470 MHz are refused, but the band edges themselves are allowed.
 */
#include "FrequencyStep.h"

#include "Frequency.h"
#include "Tables.h"

namespace velmar {

std::optional<std::string> StepFrequency(std::string_view text, std::string_view stepText,
                                         StepDirection direction) {
    const std::int64_t step = StepUnits(stepText);
    const std::int64_t value =
        ParseFrequency(text).units + (direction == StepDirection::Up ? step : -step);
    if (value > kBandTop || value < kBandBottom) {
        return std::nullopt;
    }
    return FormatFrequency(value);
}

} // namespace velmar
