#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// One entry of the serial port list: `value` is what "ComPort" stores, `label` what the
// list shows.
struct SerialPortChoice {
    std::string value;
    std::string label;
    friend bool operator==(const SerialPortChoice&, const SerialPortChoice&) = default;
};

// The serial devices present under root (normally "/"), stable names first: every entry of
// dev/serial/by-id, then dev/ttyUSB*, dev/ttyACM*, and the dev/ttyS* ports that sysfs shows
// with a driver and a known UART type; each group in natural order. Nothing is opened.
// Values are absolute paths as seen from root ("/dev/ttyUSB0").
std::vector<SerialPortChoice> DetectSerialPorts(const std::filesystem::path& root);

// The port list of the serial port settings: "COM1".."COM4", the detected devices, and last
// `stored` when it is an absolute path to a character device that is not listed yet (the
// pseudo-terminal of a simulated radio, for example), so that OK keeps it.
std::vector<SerialPortChoice> SerialPortChoices(const std::filesystem::path& root,
                                                std::string_view stored);

// Whether a port name typed into the settings can be stored: an absolute path (as seen from
// root) to a character device, links followed. Names of the list need no check.
bool IsTypedPortUsable(const std::filesystem::path& root, std::string_view typed);

// A readable label for a dev/serial/by-id entry: "usb-FTDI_FT232R_USB_UART_A1-if00-port0"
// pointing at "../../ttyUSB0" reads "FTDI FT232R USB UART A1 (ttyUSB0)".
std::string ReadableByIdLabel(std::string_view entryName, std::string_view targetName);

// The texts of the baud rate list, in list order.
inline constexpr std::array<std::string_view, 6> kBaudRateTexts = {"9600",  "19200", "23000",
                                                                   "38400", "56700", "115200"};

// The list position a stored text selects: an entry equal to it (letter case ignored), else
// the first entry that begins with it; none when no entry does. An empty text selects the
// first entry.
std::optional<size_t> SelectStoredEntry(const std::vector<std::string>& entries,
                                        std::string_view stored);

} // namespace velmar
