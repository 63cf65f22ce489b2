/*
 * Holds the editor's fixed option tables and the mapping between squelch code text and its
 * one-byte index. An index counts first through the active tone table ("0.0 Hz" plus 38 or 50
 * tones) and then through the 83 DCS codes. The same DCS code therefore has a different index
 * under each tone set. CodeText and CodeIndexOf map between text and index over that range. The
 * remaining functions return spans over static arrays, which stay valid for the whole program.
 */
#include "Tables.h"

#include <algorithm>
#include <array>

namespace velmar {
namespace {

// 51 entries: "0.0 Hz" for no tone, then the 50 tones.
constexpr std::array<std::string_view, 51> kTones50 = {
    "0.0 Hz",   "67.0 Hz",  "69.3 Hz",  "71.9 Hz",  "74.4 Hz",  "77.0 Hz",  "79.7 Hz",  "82.5 Hz",
    "85.4 Hz",  "88.5 Hz",  "91.5 Hz",  "94.8 Hz",  "97.4 Hz",  "100.0 Hz", "103.5 Hz", "107.2 Hz",
    "110.9 Hz", "114.8 Hz", "118.8 Hz", "123.0 Hz", "127.3 Hz", "131.8 Hz", "136.5 Hz", "141.3 Hz",
    "146.2 Hz", "151.4 Hz", "156.7 Hz", "159.8 Hz", "162.2 Hz", "165.5 Hz", "167.9 Hz", "171.3 Hz",
    "173.8 Hz", "177.3 Hz", "179.9 Hz", "183.5 Hz", "186.2 Hz", "189.9 Hz", "192.8 Hz", "196.6 Hz",
    "199.5 Hz", "203.5 Hz", "206.5 Hz", "210.7 Hz", "218.1 Hz", "225.7 Hz", "229.1 Hz", "233.6 Hz",
    "241.8 Hz", "250.3 Hz", "254.1 Hz",
};

// The 38-tone set omits several 50-set tones, so the same tone text can sit at different indices:
// "69.3 Hz" exists only in the 50 set, and "71.9 Hz" is index 2 here but 3 there.
constexpr std::array<std::string_view, 39> kTones38 = {
    "0.0 Hz",   "67.0 Hz",  "71.9 Hz",  "74.4 Hz",  "77.0 Hz",  "79.7 Hz",  "82.5 Hz",  "85.4 Hz",
    "88.5 Hz",  "91.5 Hz",  "94.8 Hz",  "97.4 Hz",  "100.0 Hz", "103.5 Hz", "107.2 Hz", "110.9 Hz",
    "114.8 Hz", "118.8 Hz", "123.0 Hz", "127.3 Hz", "131.8 Hz", "136.5 Hz", "141.3 Hz", "146.2 Hz",
    "151.4 Hz", "156.7 Hz", "162.2 Hz", "167.9 Hz", "173.8 Hz", "179.9 Hz", "186.2 Hz", "192.8 Hz",
    "203.5 Hz", "210.7 Hz", "218.1 Hz", "225.7 Hz", "233.6 Hz", "241.8 Hz", "250.3 Hz",
};

constexpr std::array<std::string_view, 83> kDcsCodes = {
    "023", "025", "026", "031", "032", "043", "047", "051", "054", "065", "071", "072",
    "073", "074", "114", "115", "116", "125", "131", "132", "134", "143", "152", "155",
    "156", "162", "165", "172", "174", "205", "223", "226", "243", "244", "245", "251",
    "261", "263", "265", "271", "306", "311", "315", "331", "343", "346", "351", "364",
    "365", "371", "411", "412", "413", "423", "431", "432", "445", "464", "465", "466",
    "503", "506", "516", "532", "546", "565", "606", "612", "624", "627", "631", "632",
    "654", "662", "664", "703", "712", "723", "731", "732", "734", "743", "754",
};

constexpr std::array<std::string_view, 3> kStep = {"12.5kHz", "20.0kHz", "25.0kHz"};
constexpr std::array<std::string_view, 2> kPower = {"High", "Low"};
constexpr std::array<std::string_view, 2> kBusyLock = {"Disable", "Enable"};
constexpr std::array<std::string_view, 2> kScan = {"Add", "Del"};
constexpr std::array<std::string_view, 2> kBand = {"Wide", "Narrow"};
constexpr std::array<std::string_view, 2> kPriority = {"Enable", "Disable"};

// Indexed by Time Out Timer list position; 300 needs more than one byte, hence uint16_t.
constexpr std::array<std::uint16_t, 7> kTimeOutSeconds = {30, 60, 90, 120, 180, 240, 300};
constexpr std::array<std::uint8_t, 6> kEmergencySeconds = {10, 20, 30, 40, 50, 60};

} // namespace

std::span<const std::string_view> Tones50() {
    return kTones50;
}
std::span<const std::string_view> Tones38() {
    return kTones38;
}
std::span<const std::string_view> DcsCodes() {
    return kDcsCodes;
}
std::span<const std::string_view> ToneTable(ToneSet toneSet) {
    return toneSet == ToneSet::Tones50 ? Tones50() : Tones38();
}

// With Tones38, index 39 gives DCS entry 0, "023", and indices from 122 give empty text. With
// Tones50, "023" is index 51.
std::string_view CodeText(ToneSet toneSet, unsigned index) {
    const auto tones = ToneTable(toneSet);
    if (index < tones.size()) {
        return tones[index];
    }
    // Here index is at least tones.size(), so the subtraction cannot wrap.
    const std::size_t dcs = index - tones.size();
    return dcs < kDcsCodes.size() ? kDcsCodes[dcs] : std::string_view{};
}

std::optional<CodeIndex> CodeIndexOf(ToneSet toneSet, std::string_view text) {
    const auto tones = ToneTable(toneSet);
    if (const auto it = std::find(tones.begin(), tones.end(), text); it != tones.end()) {
        return static_cast<CodeIndex>(it - tones.begin());
    }
    if (const auto it = std::find(kDcsCodes.begin(), kDcsCodes.end(), text);
        it != kDcsCodes.end()) {
        // The largest index is 50 + 83 - 1 = 133, which fits a CodeIndex byte.
        return static_cast<CodeIndex>(tones.size() +
                                      static_cast<std::size_t>(it - kDcsCodes.begin()));
    }
    return std::nullopt;
}

std::vector<std::string_view> CodeListForCell(std::optional<int> ctcssCodeSelection) {
    // Only selection 0 gives 38 tones; any other value, or no selection, gives 50.
    const auto tones = ToneTable(ctcssCodeSelection == 0 ? ToneSet::Tones38 : ToneSet::Tones50);
    std::vector<std::string_view> list;
    // Two extra slots hold the headings.
    list.reserve(2 + tones.size() + kDcsCodes.size());
    list.push_back(kCtcssHeading);
    // Headings sit at list positions 0 and tones.size() + 1, so a list position is not a
    // CodeIndex; the text is mapped back with CodeIndexOf, which never finds a heading.
    list.insert(list.end(), tones.begin(), tones.end());
    list.push_back(kCdcssHeading);
    list.insert(list.end(), kDcsCodes.begin(), kDcsCodes.end());
    return list;
}

std::span<const std::string_view> StepEntries() {
    return kStep;
}
std::span<const std::string_view> PowerEntries() {
    return kPower;
}
std::span<const std::string_view> BusyLockEntries() {
    return kBusyLock;
}
std::span<const std::string_view> ScanEntries() {
    return kScan;
}
std::span<const std::string_view> BandEntries() {
    return kBand;
}
std::span<const std::string_view> PriorityEntries() {
    return kPriority;
}

// Exact, untrimmed comparison against the kStep texts; "12.5kHz" gives 1250, meaning 12.5 kHz in
// 10 Hz units.
std::int64_t StepUnits(std::string_view stepText) {
    if (stepText == "12.5kHz") {
        return 1250;
    }
    if (stepText == "20.0kHz") {
        return 2000;
    }
    if (stepText == "25.0kHz") {
        return 2500;
    }
    return 0;
}

std::span<const std::uint16_t> TimeOutSeconds() {
    return kTimeOutSeconds;
}
std::span<const std::uint8_t> EmergencySeconds() {
    return kEmergencySeconds;
}

} // namespace velmar
