#include "data/FrequencyStep.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(FrequencyStep, UpAndDownByTheRowsStep) {
    const struct {
        const char* text;
        const char* step;
        StepDirection direction;
        std::optional<std::string> result;
    } cases[] = {
        {"462.56250", "12.5kHz", StepDirection::Up, "462.57500"},
        {"462.56250", "12.5kHz", StepDirection::Down, "462.55000"},
        {"462.5", "25.0kHz", StepDirection::Up, "462.52500"},
        {"462.5", "20.0kHz", StepDirection::Down, "462.48000"},
        // The top of the band is reachable exactly; one step further is refused.
        {"469.98750", "12.5kHz", StepDirection::Up, "470.00000"},
        {"470.00000", "12.5kHz", StepDirection::Up, std::nullopt},
        {"469.99000", "12.5kHz", StepDirection::Up, std::nullopt},
        {"469.99000", "25.0kHz", StepDirection::Up, std::nullopt},
        {"400.00000", "12.5kHz", StepDirection::Down, std::nullopt},
        {"400.00000", "20.0kHz", StepDirection::Down, std::nullopt},
        {"400.0125", "12.5kHz", StepDirection::Down, "400.00000"},
        // Off the raster stays off it by the same amount.
        {"462.56300", "12.5kHz", StepDirection::Up, "462.57550"},
        // No step (or an unknown one) rewrites the text in five-decimal form.
        {"462.5625", "", StepDirection::Up, "462.56250"},
        {" 450", "6.25kHz", StepDirection::Down, "450.00000"},
        // Text that is no frequency in the band is left alone.
        {"", "12.5kHz", StepDirection::Up, std::nullopt},
        {"abc", "25.0kHz", StepDirection::Up, std::nullopt},
        {"", "", StepDirection::Down, std::nullopt},
        {"399.99", "", StepDirection::Up, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StepFrequency(c.text, c.step, c.direction), c.result)
            << c.text << " " << c.step << (c.direction == StepDirection::Up ? " up" : " down");
    }
}

} // namespace
} // namespace velmar
