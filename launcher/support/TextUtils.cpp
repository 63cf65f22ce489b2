#include "support/TextUtils.h"

#include "support/StaleTemporaries.h"
#include "support/Utf16Text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

namespace {

constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at text[pos], 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

char32_t FoldCodePoint(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 32;
    if (cp >= 0x100 && cp <= 0x17F) {
        if (cp == 0x178)
            return 0xFF;
        const bool evenUpper =
            (cp <= 0x12F) || (cp >= 0x132 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177);
        if (evenUpper)
            return (cp % 2 == 0) ? cp + 1 : cp;
        const bool oddUpper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        if (oddUpper)
            return (cp % 2 == 1) ? cp + 1 : cp;
        return cp;
    }
    if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2)
        return cp + 32;
    if (cp == 0x386)
        return 0x3AC;
    if (cp >= 0x388 && cp <= 0x38A)
        return cp + 37;
    if (cp == 0x38C)
        return 0x3CC;
    if (cp == 0x38E || cp == 0x38F)
        return cp + 63;
    if (cp >= 0x410 && cp <= 0x42F)
        return cp + 32;
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 80;
    return cp;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        // Runs of ASCII, the bulk of most files, are skipped eight bytes at a time.
        while (pos + 8 <= text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + pos, sizeof word);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            pos += 8;
        }
        if (pos >= text.size())
            break;
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = Utf8SequenceLength(text, pos, cp);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

bool DecodesAsUtf8(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return IsValidUtf8(bytes);
}

std::string DecodeFileText(std::string_view bytes, bool* fellBack) {
    if (const TTextEncoding utf16 = Utf16MarkOf(bytes); utf16 != TTextEncoding::Bytes) {
        if (fellBack != nullptr)
            *fellBack = false;
        return DecodeUtf16Text(bytes, utf16);
    }
    // The mark goes whatever follows: one stray byte after it must not turn the mark into
    // three characters in front of the first line.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const bool utf8 = IsValidUtf8(bytes);
    if (fellBack != nullptr)
        *fellBack = !utf8;
    if (utf8)
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, kCp1252High[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

std::string WithoutMnemonics(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '\n')
            ++i; // the marked character stays; the rest of a multi-byte one follows as it is
        out += caption[i];
    }
    return out;
}

std::string FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : static_cast<char>(b);
            ++pos;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = Utf8SequenceLength(text, pos, cp);
        if (length == 0) {
            out += text[pos++]; // not UTF-8: kept as it is
            continue;
        }
        AppendUtf8(out, FoldCodePoint(cp));
        pos += length;
    }
    return out;
}

namespace {

// The bytes of FoldCase(text), one at a time.
class FoldedBytes {
  public:
    explicit FoldedBytes(std::string_view text) : text_(text) {}

    bool Next(unsigned char& out) {
        if (pending_ < folded_.size()) {
            out = static_cast<unsigned char>(folded_[pending_++]);
            return true;
        }
        if (pos_ >= text_.size())
            return false;
        const auto b = static_cast<unsigned char>(text_[pos_]);
        char32_t cp = 0;
        const std::size_t length = b < 0x80 ? 1 : Utf8SequenceLength(text_, pos_, cp);
        if (b < 0x80 || length == 0) {
            out = (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
            ++pos_;
            return true;
        }
        folded_.clear(); // at most four bytes: no allocation
        AppendUtf8(folded_, FoldCodePoint(cp));
        pos_ += length;
        pending_ = 1;
        out = static_cast<unsigned char>(folded_[0]);
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string folded_;
    std::size_t pending_ = 0;
};

} // namespace

namespace {

constexpr unsigned char FoldAscii(unsigned char b) {
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes at pos (little-endian order), and whether they are all ASCII.
bool AsciiWord(std::string_view text, std::size_t pos, std::uint64_t& word) {
    std::memcpy(&word, text.data() + pos, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return (word & kHighBits) == 0;
}

// FoldAscii on each byte of a word of ASCII bytes.
constexpr std::uint64_t FoldAsciiWord(std::uint64_t word) {
    // Bytes below 0x80 cannot carry into their neighbours here.
    const std::uint64_t atLeastA = word + kOnes * (0x80 - 'A');
    const std::uint64_t aboveZ = word + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = atLeastA & ~aboveZ & kHighBits;
    return word | (upper >> 2);
}

// Hashes a stream of bytes eight at a time; words can be fed only at a multiple of eight.
class FoldedHasher {
  public:
    bool Aligned() const { return filled_ == 0; }
    void Word(std::uint64_t word) {
        Mix(word);
        length_ += 8;
    }
    void Byte(unsigned char b) {
        pending_ |= static_cast<std::uint64_t>(b) << (8 * filled_);
        ++length_;
        if (++filled_ == 8) {
            Mix(pending_);
            pending_ = 0;
            filled_ = 0;
        }
    }
    std::size_t Finish() {
        if (filled_ != 0)
            Mix(pending_);
        Mix(length_); // "a" and "a\0" differ
        return static_cast<std::size_t>(hash_ ^ (hash_ >> 32));
    }

  private:
    void Mix(std::uint64_t word) {
        hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ull;
        hash_ ^= hash_ >> 29;
    }
    std::uint64_t hash_ = 14695981039346656037ull;
    std::uint64_t pending_ = 0;
    std::uint64_t length_ = 0;
    unsigned filled_ = 0;
};

} // namespace

std::size_t FoldedHash(std::string_view text) {
    // Runs of ASCII fold and hash a word at a time; from the first other byte on, the general
    // fold feeds the same byte stream, so equal folded texts hash alike however they are made.
    FoldedHasher hasher;
    std::size_t pos = 0;
    for (std::uint64_t word = 0; pos + 8 <= text.size() && AsciiWord(text, pos, word); pos += 8)
        hasher.Word(FoldAsciiWord(word));
    for (; pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80; ++pos)
        hasher.Byte(FoldAscii(static_cast<unsigned char>(text[pos])));
    FoldedBytes bytes(text.substr(pos));
    for (unsigned char b = 0; bytes.Next(b);)
        hasher.Byte(b);
    return hasher.Finish();
}

int CompareFolded(std::string_view a, std::string_view b) {
    // The common ASCII prefix compares a word, then a byte, at a time; a whole code point ends
    // at each step, so the general fold can go on from where it stops.
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t pos = 0;
    for (std::uint64_t x = 0, y = 0;
         pos + 8 <= shorter && AsciiWord(a, pos, x) && AsciiWord(b, pos, y); pos += 8) {
        if (x == y)
            continue;
        const std::uint64_t fx = FoldAsciiWord(x);
        const std::uint64_t fy = FoldAsciiWord(y);
        if (fx == fy)
            continue;
        const int shift = (__builtin_ctzll(fx ^ fy) / 8) * 8; // the first byte that differs
        return ((fx >> shift) & 0xFF) < ((fy >> shift) & 0xFF) ? -1 : 1;
    }
    for (; pos < shorter; ++pos) {
        const auto x = static_cast<unsigned char>(a[pos]);
        const auto y = static_cast<unsigned char>(b[pos]);
        if ((x | y) >= 0x80)
            break;
        if (x != y && FoldAscii(x) != FoldAscii(y))
            return FoldAscii(x) < FoldAscii(y) ? -1 : 1;
    }
    if (pos == shorter)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    FoldedBytes left(a.substr(pos));
    FoldedBytes right(b.substr(pos));
    for (;;) {
        unsigned char x = 0;
        unsigned char y = 0;
        const bool hasX = left.Next(x);
        const bool hasY = right.Next(y);
        if (!hasX || !hasY)
            return hasX ? 1 : (hasY ? -1 : 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
}

int CompareText(std::string_view a, std::string_view b) {
    const int result = FoldCase(a).compare(FoldCase(b));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
    return FoldCase(a) == FoldCase(b);
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes) {
    // Non-blocking so that a FIFO in place of a file cannot hang the reader; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

namespace {

// The file a write replaces: links are followed to the file they point at (which need not
// exist yet). Nothing when there are too many links.
std::optional<std::string> ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0)
            return path; // not a link, or not there
        if (static_cast<std::size_t>(length) >= sizeof target)
            return std::nullopt;
        std::string next(target, static_cast<std::size_t>(length));
        if (next.empty())
            return std::nullopt;
        if (next.front() != '/') {
            const auto slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    return std::nullopt;
}

} // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
    if (path.empty())
        return false;
    const auto target = ResolveLinks(path);
    if (!target)
        return false;
    struct stat old {};
    const bool replacing = ::stat(target->c_str(), &old) == 0;
    // The rename needs only a writable folder: a file its user may not write must stay, and
    // a FIFO or device in the file's place must not turn into a plain file.
    if (replacing &&
        (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0))
        return false;
    RemoveDeadWritersTemporaries(*target);
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = *target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // 0666 less the umask for a new file, as any program's new file.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return false;
    bool ok = true;
    if (replacing) {
        // Best effort: only root can give the file back to another owner. The owner goes
        // first, as a change of owner may clear mode bits.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(put);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target->c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace lumora
