#pragma once

#include <cstdint>

namespace lumora {

// Colours use the Windows encoding the disc files are written in: 0x00BBGGRR for RGB,
// negative values for system colours (low byte), clDefault for "leave it as it is".
using TColor = std::int32_t;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);

} // namespace lumora
