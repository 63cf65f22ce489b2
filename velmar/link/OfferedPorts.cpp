#include "OfferedPorts.h"

#include "CommPort.h"
#include "SerialPortList.h"

#include <algorithm>
#include <system_error>

namespace velmar {
namespace {

namespace fs = std::filesystem;

// The device behind a port name: a link's target (one level, as the by-id links are), else
// the device path itself.
std::string DeviceOf(const fs::path& root, const std::string& value) {
    const std::string path = CCommPort::DevicePath(value);
    if (path.empty()) {
        return value;
    }
    std::error_code ec;
    const fs::path link(path);
    const fs::path target = fs::read_symlink(root / link.relative_path(), ec);
    if (ec) {
        return path;
    }
    return (target.is_absolute() ? target : link.parent_path() / target)
        .lexically_normal()
        .string();
}

} // namespace

std::vector<OfferedPort> OfferedPorts(const fs::path& root, std::string_view stored) {
    // The settings list reads COM1..COM4, the detected ports, then the stored one when it is
    // none of them; here the ports that are there lead.
    const std::vector<SerialPortChoice> choices = SerialPortChoices(root, stored);
    const std::vector<SerialPortChoice> detected = DetectSerialPorts(root);
    std::vector<SerialPortChoice> ordered = detected;
    for (const SerialPortChoice& choice : choices) {
        if (std::find(ordered.begin(), ordered.end(), choice) == ordered.end()) {
            ordered.push_back(choice);
        }
    }
    std::vector<OfferedPort> ports;
    for (const SerialPortChoice& choice : ordered) {
        ports.push_back({choice.value, DeviceOf(root, choice.value)});
    }
    return ports;
}

std::vector<std::string> FleetPortChoices(const fs::path& root, std::string_view stored) {
    std::vector<std::string> ports;
    for (const SerialPortChoice& choice : DetectSerialPorts(root)) {
        ports.push_back(choice.value);
    }
    if (!stored.empty() && std::find(ports.begin(), ports.end(), stored) == ports.end()) {
        ports.emplace_back(stored);
    }
    return ports;
}

} // namespace velmar
