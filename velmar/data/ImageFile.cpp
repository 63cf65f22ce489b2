#include "ImageFile.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {
namespace {

// A well-formed file is 1632 bytes; a larger one than this is no image, and reading stops
// here so a huge file cannot exhaust memory.
constexpr std::size_t kMaxFileRead = 1 << 20;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool HexAt(std::string_view text, std::size_t i) {
    return i < text.size() && HexDigit(text[i]) >= 0;
}

std::string Reason(int error) {
    return std::strerror(error);
}

std::string FileError(const std::string& what, const std::string& path, int error) {
    return what + " '" + path + "': " + Reason(error);
}

} // namespace

std::string FormatImageText(const RadioImage& image) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(kFileBytes * 3);
    for (std::size_t i = 0; i < kFileBytes; ++i) {
        text.push_back(kDigits[image[i] >> 4]);
        text.push_back(kDigits[image[i] & 0x0F]);
        text.push_back(i % 16 == 15 ? '\n' : ' ');
    }
    return text;
}

std::size_t ParseImageText(std::string_view text, RadioImage& image) {
    std::size_t pos = 0;
    std::size_t stored = 0;
    while (stored < kFileBytes) {
        while (pos < text.size() && IsSpace(text[pos])) {
            ++pos;
        }
        // A number as scanf's %X takes it: an optional sign, an optional 0x, hex digits.
        std::size_t i = pos;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
            HexAt(text, i + 2)) {
            i += 2;
        }
        if (!HexAt(text, i)) {
            break;
        }
        unsigned value = 0;
        for (; HexAt(text, i); ++i) {
            value = ((value << 4) | static_cast<unsigned>(HexDigit(text[i]))) & 0xFFU;
        }
        if (negative) {
            value = (0x100U - value) & 0xFFU;
        }
        image[stored++] = static_cast<std::uint8_t>(value);
        pos = i;
    }
    return stored;
}

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t maxBytes,
                                         std::string& text) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return FileError("cannot open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return FileError("cannot read", path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? FileError("cannot read", path, EISDIR)
                                     : "cannot read '" + path + "': not a regular file";
    }
    std::string data;
    char buffer[8192];
    while (data.size() < maxBytes) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - data.size()));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return FileError("cannot read", path, error);
        }
        if (n == 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    text = std::move(data);
    return std::nullopt;
}

std::optional<std::string> LoadImageFile(const std::string& path, RadioImage& image) {
    std::string text;
    // One byte more than is read, to tell a file that big from one that is cut there.
    if (auto failure = ReadFileStart(path, kMaxFileRead + 1, text)) {
        return failure;
    }
    if (text.size() > kMaxFileRead) {
        return "cannot open '" + path + "': not a radio image file (larger than 1 MiB)";
    }
    // A file cut short or not an image at all would leave the editor with the previous
    // file's channels read against this one's settings: all of it or nothing.
    RadioImage loaded = image;
    const std::size_t values = ParseImageText(text, loaded);
    if (values < kFileBytes) {
        return "cannot open '" + path + "': not a complete radio image file (" +
               std::to_string(values) + " of " + std::to_string(kFileBytes) + " values)";
    }
    image = loaded;
    return std::nullopt;
}

std::optional<std::string> SaveImageFile(const std::string& path, const RadioImage& image) {
    if (path.empty()) {
        return std::string("cannot write an image file without a name");
    }
    return WriteFileAtomically(path, FormatImageText(image));
}

} // namespace velmar
