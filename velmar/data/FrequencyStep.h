#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmar {

enum class StepDirection { Up, Down };

// The Up/Down keys in a frequency cell editor: the editor's text moved by the row's step
// ("12.5kHz", "20.0kHz", "25.0kHz"; any other text steps by 0) and written with five
// decimals. Nothing when the result would leave 400-470 MHz. The value is not snapped to the
// raster, and the arithmetic is exact, so 469.98750 + 12.5 kHz reaches 470.00000.
std::optional<std::string> StepFrequency(std::string_view text, std::string_view stepText,
                                         StepDirection direction);

} // namespace velmar
