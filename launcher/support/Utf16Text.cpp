/*
 * Converts between UTF-8 text and UTF-16 bytes that begin with a byte-order mark. Utf16MarkOf
 * reads the mark. DecodeUtf16Text skips the mark, builds 16-bit units in the byte order it is
 * given, joins surrogate pairs and writes each character through AppendUtf8. EncodeText goes the
 * other way: it writes the mark through AppendUnit, reads each UTF-8 character with NextCharacter,
 * and splits characters above U+FFFF into surrogate pairs. Input that forms no character becomes
 * U+FFFD on both sides, so a conversion never stops partway.
 */
#include "support/Utf16Text.h"

namespace lumora {

namespace {

// Emitted in both directions for input that forms no character.
constexpr char32_t kReplacement = 0xFFFD;

// The character of the UTF-8 sequence at text[pos] and its length; U+FFFD and 1 for a byte
// that starts no valid sequence.
std::size_t NextCharacter(std::string_view text, std::size_t pos, char32_t& cp) {
    // Bytes are read as unsigned so that comparisons with 0x80 and the masks below behave the same
    // whether char is signed or not.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    // The lead byte fixes the sequence length and supplies its own payload bits to cp. min is the
    // smallest code point that length may carry, so overlong forms can be rejected below. A
    // continuation byte (10xxxxxx) or a byte of 0xF8 and above leaves length at 0.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1Fu, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0Fu, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07u, min = 0x10000;
    }
    // A sequence cut off by the end of the text is replaced, and only the lead byte is consumed so
    // that the following byte is examined afresh.
    if (length == 0 || pos + length > text.size()) {
        cp = kReplacement;
        return 1;
    }
    // Each continuation byte adds six bits. For E2 82 AC, cp goes 0x2, then 0x82, then 0x20AC,
    // which is at least min 0x800 and so is accepted.
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(pos + k) & 0xC0) != 0x80) {
            cp = kReplacement;
            return 1;
        }
        cp = cp << 6 | (byte(pos + k) & 0x3Fu);
    }
    // Rejects overlong encodings (C0 80 decodes to 0, below min 0x80), values beyond U+10FFFF, and
    // surrogate code points, none of which UTF-8 may carry.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
        return 1;
    }
    return length;
}

// Writes one unit as two bytes: low byte first for little-endian, high byte first for any other
// encoding value.
void AppendUnit(std::string& out, char16_t unit, TTextEncoding encoding) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    if (encoding == TTextEncoding::Utf16LE) {
        out += low;
        out += high;
    } else {
        out += high;
        out += low;
    }
}

} // namespace

// Callers here pass only non-surrogate values up to 0x10FFFF; the function picks the length by
// value alone and does no range check of its own.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// FF FE selects little-endian and FE FF big-endian; any other start, including fewer than two
// bytes, is Bytes.
TTextEncoding Utf16MarkOf(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return TTextEncoding::Utf16LE;
    if (bytes.starts_with("\xFE\xFF"))
        return TTextEncoding::Utf16BE;
    return TTextEncoding::Bytes;
}

// For Bytes the input is returned unchanged and *lossless is left untouched.
std::string DecodeUtf16Text(std::string_view bytes, TTextEncoding encoding, bool* lossless) {
    if (encoding == TTextEncoding::Bytes)
        return std::string(bytes);
    bool clean = true;
    // Assumes the first two bytes are the mark that Utf16MarkOf recognised.
    bytes.remove_prefix(2);
    std::string out;
    out.reserve(bytes.size());
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(encoding == TTextEncoding::Utf16LE ? first | second << 8
                                                                        : first << 8 | second);
    };
    std::size_t i = 0;
    // Steps over whole units only; an odd byte left over makes the loop stop with i one short of
    // the size.
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        // i + 3 < size makes sure a complete following unit exists. For D83D DE00: 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A lone surrogate and a NUL unit both become U+FFFD and mark the result as lossy.
        if ((unit >= 0xD800 && unit <= 0xDFFF) || unit == 0) {
            AppendUtf8(out, kReplacement);
            clean = false;
            continue;
        }
        AppendUtf8(out, unit);
    }
    // An odd trailing byte cannot form a unit.
    if (i < bytes.size()) {
        AppendUtf8(out, kReplacement);
        clean = false;
    }
    if (lossless)
        *lossless = clean;
    return out;
}

std::string EncodeText(std::string_view text, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Bytes)
        return std::string(text);
    std::string out;
    // Two bytes per input byte plus the mark is exactly enough for ASCII and more than enough for
    // longer sequences.
    out.reserve(text.size() * 2 + 2);
    AppendUnit(out, 0xFEFF, encoding);
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        // Invalid UTF-8 yields U+FFFD with length 1, so each bad byte becomes one replacement unit
        // and the loop always advances.
        const std::size_t length = NextCharacter(text, i, cp);
        // For 0x1F600: 0x1F600 - 0x10000 = 0xF600, giving the high unit D800 + 0x3D = D83D and the
        // low unit DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnit(out, static_cast<char16_t>(0xD800 + (cp >> 10)), encoding);
            AppendUnit(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), encoding);
        } else {
            AppendUnit(out, static_cast<char16_t>(cp), encoding);
        }
        i += length;
    }
    return out;
}

} // namespace lumora
