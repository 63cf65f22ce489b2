/*
 * Builds the serial port list of the settings. DetectSerialPorts scans a root folder's
 * dev/serial/by-id, dev/ttyUSB*, dev/ttyACM* and dev/ttyS* through NamesIn, which filters each
 * folder by prefix and sorts with NaturalLess, and it keeps a ttyS port only when sysfs under the
 * same root backs it. SerialPortChoices puts the fixed COM names before the detected ones and
 * appends a stored name that IsTypedPortUsable accepts. SelectStoredEntry maps a stored text back
 * to a list position. No device is opened; only listings, symlinks, stat and one sysfs file are
 * read.
 */
#include "SerialPortList.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sys/stat.h>
#include <system_error>

namespace velmar {

namespace fs = std::filesystem;

namespace {

// NamesIn stops collecting at this count before it sorts, so in a larger folder the names kept
// depend on the directory's iteration order.
constexpr size_t kMaxEntriesPerFolder = 4096; // a sane bound on what one folder may list

bool EqualNoCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), EqualNoCase);
}

// "ttyS2" before "ttyS10": runs of digits compare by value.
bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (digitA && digitB) {
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])) != 0) {
                ++endA;
            }
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])) != 0) {
                ++endB;
            }
            std::string_view numA = a.substr(i, endA - i);
            std::string_view numB = b.substr(j, endB - j);
            // Leading zeros go but one digit stays, so "007" and "7" compare equal and "000"
            // becomes "0"; a shorter run is then the smaller number, and runs of equal length
            // compare as text, which also works for runs longer than any integer type.
            while (numA.size() > 1 && numA.front() == '0') {
                numA.remove_prefix(1);
            }
            while (numB.size() > 1 && numB.front() == '0') {
                numB.remove_prefix(1);
            }
            if (numA.size() != numB.size()) {
                return numA.size() < numB.size();
            }
            if (numA != numB) {
                return numA < numB;
            }
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j]) {
                return a[i] < b[j];
            }
            ++i;
            ++j;
        }
    }
    // When one side runs out, the side with less left is smaller; "ttyS01" and "ttyS1" leave
    // nothing on either side, so neither is less and std::sort may put them in either order.
    return a.size() - i < b.size() - j;
}

// Names in folder (files, links, devices alike) that start with prefix, in natural order.
std::vector<std::string> NamesIn(const fs::path& folder, std::string_view prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code, a missing or unreadable folder yields an empty list instead of an
    // exception; an error while stepping ends the loop and keeps the names found so far.
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator() && names.size() < kMaxEntriesPerFolder;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The name must be longer than the prefix, so a bare "ttyS" is skipped, and with the empty
        // prefix every entry passes; the match is case-sensitive.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    return names;
}

// A ttyS port is real when sysfs shows a driver behind it and its UART type is not 0: the
// 8250 driver registers placeholder ports of type 0 ("unknown") for slots with no UART.
bool IsLivePlatformPort(const fs::path& root, const std::string& name) {
    const fs::path sysTty = root / "sys/class/tty" / name;
    std::error_code ec;
    if (!fs::exists(sysTty / "device/driver", ec)) {
        return false;
    }
    std::ifstream typeFile(sysTty / "type");
    std::string type;
    if (typeFile && std::getline(typeFile, type)) {
        return type != "0";
    }
    return true; // drivers without a type attribute are taken at their word
}

bool IsCharacterDevice(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace

// For example "pci-Dev_1-port3" pointing at "ttyS4" loses "pci-" and "-port3" and reads "Dev 1
// (ttyS4)".
std::string ReadableByIdLabel(std::string_view entryName, std::string_view targetName) {
    std::string_view name = entryName;
    for (std::string_view bus : {"usb-", "pci-", "platform-"}) {
        if (name.substr(0, bus.size()) == bus) {
            name.remove_prefix(bus.size());
            break;
        }
    }
    // Interface and port suffixes ("-if00", "-port0") say little; the device name follows.
    for (std::string_view suffix : {"-port", "-if"}) {
        const size_t at = name.rfind(suffix);
        if (at != std::string_view::npos && at + suffix.size() < name.size() &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at + suffix.size()), name.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
            name = name.substr(0, at);
        }
    }
    std::string label(name);
    std::replace(label.begin(), label.end(), '_', ' ');
    if (label.empty()) {
        label = entryName;
    }
    const size_t slash = targetName.rfind('/');
    const std::string_view device =
        slash == std::string_view::npos ? targetName : targetName.substr(slash + 1);
    if (!device.empty()) {
        label += " (" + std::string(device) + ")";
    }
    return label;
}

std::vector<SerialPortChoice> DetectSerialPorts(const fs::path& root) {
    std::vector<SerialPortChoice> ports;
    const fs::path byId = root / "dev/serial/by-id";
    // The empty prefix lists every entry; a device reached through a by-id link may appear again
    // below under its ttyUSB or ttyACM name, as nothing here merges the two.
    for (const std::string& name : NamesIn(byId, "")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(byId / name, ec);
        ports.push_back({"/dev/serial/by-id/" + name,
                         ReadableByIdLabel(name, ec ? std::string() : target.string())});
    }
    for (std::string_view prefix : {"ttyUSB", "ttyACM"}) {
        for (const std::string& name : NamesIn(root / "dev", prefix)) {
            ports.push_back({"/dev/" + name, "/dev/" + name});
        }
    }
    for (const std::string& name : NamesIn(root / "dev", "ttyS")) {
        if (IsLivePlatformPort(root, name)) {
            ports.push_back({"/dev/" + name, "/dev/" + name});
        }
    }
    return ports;
}

std::vector<SerialPortChoice> SerialPortChoices(const fs::path& root, std::string_view stored) {
    std::vector<SerialPortChoice> choices = {
        {"COM1", "COM1"}, {"COM2", "COM2"}, {"COM3", "COM3"}, {"COM4", "COM4"}};
    std::vector<SerialPortChoice> detected = DetectSerialPorts(root);
    choices.insert(choices.end(), detected.begin(), detected.end());

    const bool listed = std::any_of(choices.begin(), choices.end(),
                                    [&](const auto& choice) { return choice.value == stored; });
    if (!listed && IsTypedPortUsable(root, stored)) {
        choices.push_back({std::string(stored), std::string(stored)});
    }
    return choices;
}

bool IsTypedPortUsable(const fs::path& root, std::string_view typed) {
    const fs::path path(typed);
    // relative_path drops the leading slash, so "/dev/pts/3" under root "/tmp/r" becomes
    // "/tmp/r/dev/pts/3", whereas appending the absolute path would replace root. An embedded NUL
    // is refused because c_str would end the path there and stat a different file.
    return !typed.empty() && path.is_absolute() && typed.find('\0') == std::string_view::npos &&
           IsCharacterDevice(root / path.relative_path());
}

std::optional<size_t> SelectStoredEntry(const std::vector<std::string>& entries,
                                        std::string_view stored) {
    // The first pass finds an entry equal to the text with case ignored, so an exact entry wins
    // over an earlier one that merely begins with it; the second pass takes the first entry that
    // starts with it, so in the baud list "1" selects "19200" at index 1, and an empty text
    // selects index 0 of a non-empty list.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].size() == stored.size() && StartsWithNoCase(entries[i], stored)) {
            return i;
        }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (StartsWithNoCase(entries[i], stored)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace velmar
