#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Text of files written on other systems: UTF-16 with its byte-order mark is converted
// (Utf16Text.h); otherwise a leading UTF-8 byte-order mark is dropped; the
// rest is kept as UTF-8 when it is valid UTF-8, otherwise read as Windows-1252 and converted
// to UTF-8 (then *fellBack is set, when given).
std::string DecodeFileText(std::string_view bytes, bool* fellBack = nullptr);
// Whether DecodeFileText takes the bytes as UTF-8, without falling back.
bool DecodesAsUtf8(std::string_view bytes);

bool IsValidUtf8(std::string_view text);

// Splits at CR, LF or CR LF; a final line break does not open an empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Calls line(view) for each line of text as SplitLines splits it, without copying a line.
template <class F> void ForEachLine(std::string_view text, F&& line) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            line(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        line(text.substr(start));
}

// True when the text holds CR or LF.
inline bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Removes characters with codes 0 to 32 at both ends (blanks and control characters).
std::string_view TrimBlanks(std::string_view text);

// A caption as it reads without its mnemonic marks: "&x" reads "x", so "&&" reads "&"; a
// trailing "&" and one before a line feed stay.
std::string WithoutMnemonics(std::string_view caption);

// Case-free comparison: both sides are folded with simple Unicode case folding (ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic letters to lower case) and compared code point by code
// point. Deterministic and independent of the process locale.
std::string FoldCase(std::string_view text);
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// The same as hashing FoldCase(text) and as FoldCase(a).compare(FoldCase(b)) (sign only),
// without building the folded strings: for indexes of many names.
std::size_t FoldedHash(std::string_view text);
int CompareFolded(std::string_view a, std::string_view b);

// ASCII letters only, for names such as switches and enumeration members.
bool SameTextAscii(std::string_view a, std::string_view b);

// Whether path names a regular file (links followed): only those are opened, since opening a
// FIFO or a device could block for ever.
bool IsRegularFile(const std::string& path);

// Reads a whole file of at most maxBytes; nullopt when it is missing, unreadable or larger.
std::optional<std::string> ReadFileBytes(const std::string& path, std::size_t maxBytes);

// Writes to a temporary file in the same folder, syncs it and renames it over path. A link is
// followed, so the file it points at is replaced and the link stays. A replaced file keeps
// its permission bits (and, where allowed, its owner); a new one gets 0666 less the umask.
// False, and nothing replaced, when the file is there but the user may not write it or it
// is not a regular file.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

} // namespace lumora
