#pragma once

#include <cstdint>
#include <optional>

namespace velmar {

// Line speeds through the kernel's termios2, which also carries rates that have no Bxxx
// constant. Kept apart because its header clashes with the C library's <termios.h>.
struct LineSpeeds {
    std::uint32_t input = 0;
    std::uint32_t output = 0;
};

// Sets both directions of an open terminal to baud as a free rate (BOTHER), leaving every
// other setting as it is. Returns 0, or the errno of the refusal.
int SetFreeLineSpeed(int fd, std::uint32_t baud);

// Both speeds as the driver reports them; nullopt when they cannot be read.
std::optional<LineSpeeds> GetLineSpeeds(int fd);

} // namespace velmar
