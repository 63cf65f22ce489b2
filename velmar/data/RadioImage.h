#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmar {

// The radio's configuration memory; the byte offset is the radio memory address.
inline constexpr std::size_t kImageSize = 1024;
using RadioImage = std::array<std::uint8_t, kImageSize>;

// The two copies of settings and channels inside the image.
enum class Copy { Low, High };

inline constexpr std::size_t kLowSettings = 0x080;
inline constexpr std::size_t kHighHeader = 0x230;
inline constexpr std::size_t kHighSettings = 0x250;
inline constexpr std::size_t kChannelsAfterSettings = 0x20;
inline constexpr std::size_t kChannelCount = 32;
inline constexpr std::size_t kChannelRecordSize = 12;

// Address ranges that move as a whole (first address, byte count).
inline constexpr std::size_t kBlockSize = 8;
inline constexpr std::size_t kWriteFirst = 0x080, kWriteBytes = 880; // 110 blocks
inline constexpr std::size_t kReadFirst = 0x250, kReadBytes = 416;   // 52 blocks
inline constexpr std::size_t kFileBytes = 544;                       // 34 lines of 16

// Written at kHighHeader whenever the image is prepared for a write.
inline constexpr std::array<std::uint8_t, 4> kHighHeaderBytes = {0xAA, 0x55, 0x01, 0x00};

// SettingsBlock: offsets from the settings start of a copy.
namespace settings_block {
inline constexpr std::size_t kRadioId = 0;     // six digit bytes, most significant first
inline constexpr std::size_t kZero = 6;        // always written 0
inline constexpr std::size_t kTimeOut = 7;     // 16-bit seconds, little-endian
inline constexpr std::size_t kSquelch = 9;     // 1-5
inline constexpr std::size_t kOptionBits = 10; // see OptionBit
inline constexpr std::size_t kEmgRxTime = 11;  // seconds
inline constexpr std::size_t kEmgTxTime = 12;  // seconds
inline constexpr std::size_t kToneSet = 13;    // 38 or 50
inline constexpr std::size_t kMeaningful = 14; // bytes beyond are never written
} // namespace settings_block

// Bits of the OptionBits byte; a set bit selects list entry 1.
enum class OptionBit : std::uint8_t {
    RogerBeep = 0,
    PowerSave = 1,
    KeypadTone = 2,
    DisplayOption = 3,
    KeypadLock = 4,
    LowBatteryAlert = 5,
    EmergencyCall = 6,
};

// ChannelRecord: offsets from the record start.
namespace channel_record {
inline constexpr std::size_t kRxSteps = 0; // 16-bit, little-endian
inline constexpr std::size_t kRxFraction = 2;
inline constexpr std::size_t kTxSteps = 3; // 16-bit, little-endian
inline constexpr std::size_t kTxFraction = 5;
inline constexpr std::size_t kRxCode = 6;
inline constexpr std::size_t kTxCode = 7;
inline constexpr std::size_t kRxBand = 8;
inline constexpr std::size_t kTxBand = 9;
inline constexpr std::size_t kFlags = 10;  // ChannelFlags; 0 = empty channel
inline constexpr std::size_t kRaster = 11; // bit 0 RX, bit 1 TX on the 6.25 kHz raster
} // namespace channel_record

// ChannelFlags bits.
inline constexpr std::uint8_t kFlagInUse = 0x80;
inline constexpr unsigned kFlagStepShift = 5; // two bits: 12.5, 20.0, 25.0 kHz (3 reads as 25.0)
inline constexpr std::uint8_t kFlagPriority = 0x10;
inline constexpr std::uint8_t kFlagWide = 0x08;
inline constexpr std::uint8_t kFlagScan = 0x04;
inline constexpr std::uint8_t kFlagBusyLock = 0x02;
inline constexpr std::uint8_t kFlagHighPower = 0x01;

inline constexpr std::size_t SettingsStart(Copy copy) {
    return copy == Copy::Low ? kLowSettings : kHighSettings;
}
// Record of channel 1..32 in the given copy.
inline constexpr std::size_t ChannelRecordStart(Copy copy, std::size_t channel) {
    return SettingsStart(copy) + kChannelsAfterSettings + kChannelRecordSize * (channel - 1);
}

} // namespace velmar
