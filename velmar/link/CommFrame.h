#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmar {

inline constexpr std::size_t kFrameCapacity = 1024;
inline constexpr std::uint8_t kFrameStart = 0x3E;
inline constexpr std::uint8_t kFrameShort = 0x53; // "S"
inline constexpr std::uint8_t kFrameRead = 0x52;  // "R"
inline constexpr std::uint8_t kFrameWrite = 0x57; // "W"

// One protocol frame as sent or received; data[0] is the start byte.
struct CommFrame {
    std::uint32_t length = 0;
    std::array<std::uint8_t, kFrameCapacity> data{};
};

} // namespace velmar
