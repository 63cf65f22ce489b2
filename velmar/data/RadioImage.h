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

inline constexpr std::size_t SettingsStart(Copy copy) {
    return copy == Copy::Low ? kLowSettings : kHighSettings;
}
// Record of channel 1..32 in the given copy.
inline constexpr std::size_t ChannelRecordStart(Copy copy, std::size_t channel) {
    return SettingsStart(copy) + kChannelsAfterSettings + kChannelRecordSize * (channel - 1);
}

} // namespace velmar
