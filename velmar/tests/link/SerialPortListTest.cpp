/*
 * Checks serial port detection, port labels, the choice list and the matching of stored text, all
 * against a fake root laid out like dev and sys/class/tty. FakeSystem builds that tree in a
 * temporary directory: device nodes are empty files, by-id names are relative symlinks, and
 * platform ports get sysfs entries with or without a bound driver and a type attribute.
 * DetectSerialPorts reads the fake root. SerialPortChoices puts COM1 to COM4 ahead of what was
 * found and may append a stored path, and SelectStoredEntry picks an index from such a list.
 */
#include "link/SerialPortList.h"

#include "tests/app/TempDir.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFile;

// A fake root with dev/ and sys/class/tty/ as udev and the kernel lay them out.
class FakeSystem {
  public:
    // Creates dev and sys/class/tty up front, so both trees exist even when a test adds nothing.
    FakeSystem() {
        fs::create_directories(Dev());
        fs::create_directories(dir_ / "sys/class/tty");
    }
    fs::path Root() const { return dir_.Path(); }
    fs::path Dev() const { return dir_ / "dev"; }

    // An empty regular file is enough for detection by name; a stored path in the choice list also
    // needs a character device, as the pts test shows.
    void AddDevice(const std::string& name) { WriteFile(Dev() / name, ""); }
    // The target is relative to the by-id directory, as udev makes it, so "../../ttyUSB2" points
    // at dev/ttyUSB2.
    void AddById(const std::string& name, const std::string& target) {
        fs::create_directories(Dev() / "serial/by-id");
        fs::create_symlink(target, Dev() / "serial/by-id" / name);
    }
    // A ttyS port in sysfs; type "" leaves the type attribute out.
    void AddPlatformPort(const std::string& name, bool driver, const std::string& type) {
        AddDevice(name);
        const fs::path tty = dir_ / "sys/class/tty" / name;
        fs::create_directories(tty / "device");
        // A device/driver directory marks a bound driver; a ttyS port without one is left out of
        // detection.
        if (driver) {
            fs::create_directories(tty / "device/driver");
        }
        // The type is written with a trailing newline, as sysfs shows it; a value of "0" marks a
        // slot with no UART.
        if (!type.empty()) {
            WriteFile(tty / "type", type + "\n");
        }
    }

  private:
    TempDir dir_;
};

// Keeps only the values, so a whole list can be compared in one expectation.
std::vector<std::string> Values(const std::vector<SerialPortChoice>& choices) {
    std::vector<std::string> values;
    for (const SerialPortChoice& choice : choices) {
        values.push_back(choice.value);
    }
    return values;
}

// By-id links come first in name order, then ttyUSB by number (2 before 10, not text order), then
// ttyACM, then ttyS ports that have a driver and a type that is not 0 or is absent. The targets of
// by-id links are also listed under their own names. tty0, ttyUSB, ttyprintk, ttyS1, ttyS2 and
// ttyS3 are all left out.
TEST(SerialPortList, StableNamesFirstThenUsbAcmAndLivePlatformPortsInNaturalOrder) {
    FakeSystem sys;
    sys.AddDevice("ttyUSB10");
    sys.AddDevice("ttyUSB2");
    sys.AddDevice("ttyACM0");
    sys.AddDevice("tty0");      // virtual consoles are no serial ports
    sys.AddDevice("ttyUSB");    // no number: not a port
    sys.AddDevice("ttyprintk"); // other tty drivers are left out
    sys.AddPlatformPort("ttyS0", true, "4");
    sys.AddPlatformPort("ttyS1", true, "0");  // placeholder slot without a UART
    sys.AddPlatformPort("ttyS2", false, "4"); // no driver bound
    sys.AddPlatformPort("ttyS11", true, "");  // a driver without the type attribute
    sys.AddDevice("ttyS3");                   // not in sysfs at all
    sys.AddById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB2");
    sys.AddById("usb-Arduino_Uno_7573-if00", "../../ttyACM0");

    EXPECT_EQ(Values(DetectSerialPorts(sys.Root())),
              (std::vector<std::string>{
                  "/dev/serial/by-id/usb-Arduino_Uno_7573-if00",
                  "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/ttyUSB2",
                  "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS11"}));
    const auto ports = DetectSerialPorts(sys.Root());
    // A by-id label drops the "usb-" prefix and the interface suffix, turns underscores into
    // spaces and names the target device in parentheses; a plain device is labelled with its path.
    EXPECT_EQ(ports[0].label, "Arduino Uno 7573 (ttyACM0)");
    EXPECT_EQ(ports[1].label, "FTDI FT232R USB UART A50285BI (ttyUSB2)");
    EXPECT_EQ(ports[2].label, "/dev/ttyUSB2");
}

// An empty or missing root yields no ports rather than an error, and the choices still fall back
// to COM1 to COM4.
TEST(SerialPortList, EmptyOrMissingTreeListsNothing) {
    TempDir empty;
    EXPECT_TRUE(DetectSerialPorts(empty.Path()).empty());
    EXPECT_TRUE(DetectSerialPorts(empty / "does-not-exist").empty());
    EXPECT_EQ(Values(SerialPortChoices(empty / "does-not-exist", "")),
              (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
}

// "pci-" and "-port3" are stripped as the USB forms are. An empty target adds no parentheses, a
// bare "usb-" stays whole, "-ifx" is not taken for an interface suffix, and an absolute target
// contributes only its last name.
TEST(SerialPortList, ReadableByIdLabels) {
    struct Case {
        const char* entry;
        const char* target;
        const char* label;
    };
    const Case cases[] = {
        {"usb-FTDI_FT232R_USB_UART_A1-if00-port0", "../../ttyUSB0",
         "FTDI FT232R USB UART A1 (ttyUSB0)"},
        {"usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0", "../../ttyUSB1",
         "Prolific Technology Inc. USB-Serial Controller (ttyUSB1)"},
        {"pci-0000:00:1f.0-port3", "../../ttyS3", "0000:00:1f.0 (ttyS3)"},
        {"plain", "", "plain"},
        {"usb-", "../../ttyUSB5", "usb- (ttyUSB5)"},
        {"usb-Dev-ifx", "/dev/ttyACM1", "Dev-ifx (ttyACM1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadableByIdLabel(c.entry, c.target), c.label) << c.entry;
    }
}

// Under the fake root, /dev/pts/7 is a symlink to /dev/null, which is a character device. A stored
// absolute path to such a device is appended after the detected ports unless it is already listed.
TEST(SerialPortList, ChoicesStartWithComPortsAndKeepAStoredCharacterDevice) {
    FakeSystem sys;
    sys.AddDevice("ttyUSB0");
    // A pseudo-terminal of a simulated radio: a character device that detection skips.
    fs::create_directories(sys.Dev() / "pts");
    fs::create_symlink("/dev/null", sys.Dev() / "pts/7");

    EXPECT_EQ(
        Values(SerialPortChoices(sys.Root(), "/dev/pts/7")),
        (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "/dev/ttyUSB0", "/dev/pts/7"}));
    // Listed already: not twice.
    EXPECT_EQ(SerialPortChoices(sys.Root(), "/dev/ttyUSB0").size(), 5u);
    // Not a character device, missing, relative or Windows names: not added.
    WriteFile(sys.Dev() / "notadevice", "");
    // Each of these leaves only the five base entries: a regular file, a missing node, a relative
    // path, a Windows name and empty text.
    for (const char* stored : {"/dev/notadevice", "/dev/pts/8", "dev/pts/7", "COM9", ""}) {
        EXPECT_EQ(SerialPortChoices(sys.Root(), stored).size(), 5u) << stored;
    }
}

// Uses the real root "/", so the slave path that ptsname reports must pass the character-device
// check and be appended last; the master stays open until the choices are built, so the slave
// exists while it is checked.
TEST(SerialPortList, RealPseudoTerminalIsKeptOnTheRealSystem) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    const auto choices = SerialPortChoices("/", slave);
    ::close(master);
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices.back().value, slave);
}

// Matching ignores case and tries the whole text first, then a prefix, taking the first entry in
// list order. Empty text is a prefix of every entry and picks index 0, while a trailing space
// matches nothing.
TEST(SerialPortList, StoredTextSelectsExactThenPrefixIgnoringCase) {
    const std::vector<std::string> ports = {"COM1",
                                            "COM2",
                                            "COM3",
                                            "COM4",
                                            "/dev/serial/by-id/usb-X-if00-port0",
                                            "/dev/serial/by-id/usb-X-if00",
                                            "/dev/ttyUSB1",
                                            "/dev/ttyUSB10"};
    struct Case {
        const char* stored;
        std::optional<size_t> index;
    };
    const Case cases[] = {
        {"COM3", 2},
        {"com3", 2},
        {"", 0}, // nothing stored: the first entry, as the defaults say
        {"COM", 0},
        {"COM5", std::nullopt},
        {"/dev/serial/by-id/usb-X-if00", 5}, // exact beats an earlier longer entry
        {"/dev/ttyUSB1", 6},
        {"/dev/ttyusb10", 7},
        {"/dev/ttyUSB2", std::nullopt},
        {"COM1 ", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectStoredEntry(ports, c.stored), c.index) << c.stored;
    }

    const std::vector<std::string> rates(kBaudRateTexts.begin(), kBaudRateTexts.end());
    EXPECT_EQ(rates,
              (std::vector<std::string>{"9600", "19200", "23000", "38400", "56700", "115200"}));
    EXPECT_EQ(SelectStoredEntry(rates, "38400"), 3u);
    EXPECT_EQ(SelectStoredEntry(rates, "4800"), std::nullopt);
    // "1" matches no entry exactly, and "19200" is the first entry that starts with it.
    EXPECT_EQ(SelectStoredEntry(rates, "1"), 1u); // prefix: "19200"
    EXPECT_EQ(SelectStoredEntry(rates, "115200"), 5u);
}

} // namespace
} // namespace velmar
