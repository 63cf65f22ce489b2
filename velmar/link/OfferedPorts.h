#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// A port the program offers and the device it stands for ("/dev/serial/by-id/usb-..." for
// "/dev/ttyUSB0", "COM1" for "/dev/ttyS0").
struct OfferedPort {
    std::string value;
    std::string device;
    friend bool operator==(const OfferedPort&, const OfferedPort&) = default;
};

// The ports of the serial port settings, the detected ones first (stable by-id names before
// the others), then "COM1".."COM4", then the stored one when it is a device not listed yet.
std::vector<OfferedPort> OfferedPorts(const std::filesystem::path& root, std::string_view stored);

// The ports to choose from when several radios are written: the detected ones and the stored
// one (when set and not detected), without the fixed "COM" names.
std::vector<std::string> FleetPortChoices(const std::filesystem::path& root,
                                          std::string_view stored);

} // namespace velmar
