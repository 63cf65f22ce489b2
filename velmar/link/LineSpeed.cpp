/*
 * Reads and sets a terminal's line speeds through TCGETS2 and TCSETS2, so that rates without a
 * Bxxx constant can be used.
 */
#include "LineSpeed.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace velmar {

int SetFreeLineSpeed(int fd, std::uint32_t baud) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) {
        return errno;
    }
    // Clears both the output rate code and the input one, which sits IBSHIFT bits higher, then
    // marks both as BOTHER so the kernel takes c_ispeed and c_ospeed as the rates.
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = baud;
    settings.c_ospeed = baud;
    if (::ioctl(fd, TCSETS2, &settings) != 0) {
        return errno;
    }
    return 0;
}

std::optional<LineSpeeds> GetLineSpeeds(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) {
        return std::nullopt;
    }
    return LineSpeeds{settings.c_ispeed, settings.c_ospeed};
}

} // namespace velmar
