#include "project/AutoRunPaths.h"

#include <filesystem>
#include <limits>
#include <locale.h>
#include <optional>
#include <system_error>
#include <vector>
#include <wctype.h>

namespace lumora {

namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string ToSlashes(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '\\')
            c = '/';
    }
    return out;
}

std::optional<std::int32_t> ParseIconIndex(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal is the 32-bit pattern: the top bit set reads as negative.
        auto bits = static_cast<std::uint32_t>(value);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    const std::int64_t signedValue =
        negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    if (signedValue < std::numeric_limits<std::int32_t>::min() ||
        signedValue > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(signedValue);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

// Decodes one UTF-8 sequence; nullopt for a malformed one (such bytes then compare exactly).
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + length > s.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (cont & 0x3F);
    }
    i += length;
    return cp;
}

// Case-folded form of a file name for comparison: Unicode simple lower case where the text is
// valid UTF-8, raw bytes elsewhere.
std::u32string FoldName(std::string_view name) {
    std::u32string out;
    out.reserve(name.size());
    const locale_t locale = Utf8Locale();
    std::size_t i = 0;
    while (i < name.size()) {
        if (const auto cp = DecodeUtf8(name, i)) {
            if (*cp < 0x80) {
                out.push_back(static_cast<char32_t>(AsciiLower(static_cast<char>(*cp))));
            } else if (locale != static_cast<locale_t>(0)) {
                out.push_back(static_cast<char32_t>(towlower_l(static_cast<wint_t>(*cp), locale)));
            } else {
                out.push_back(*cp);
            }
        } else {
            // Malformed bytes map above the Unicode range so they never equal a character.
            out.push_back(0x110000u + static_cast<unsigned char>(name[i]));
            ++i;
        }
    }
    return out;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

// The single entry of folder whose name equals component without regard to case.
std::optional<std::string> FindCaseVariant(const std::string& folder, std::string_view component) {
    const std::u32string wanted = FoldName(component);
    std::optional<std::string> found;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return std::nullopt;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return std::nullopt;
        std::string entry = it->path().filename().string();
        if (FoldName(entry) != wanted)
            continue;
        if (found)
            return std::nullopt; // ambiguous
        found = std::move(entry);
    }
    return found;
}

} // namespace

std::string CombinePath(std::string_view base, std::string_view name) {
    std::string result(base);
    if (!base.empty() && !IsSeparator(base.back()))
        result += '/';
    result += ToSlashes(name);
    return result;
}

TIconLocation ParseIconLocation(std::string_view text) {
    const auto comma = text.rfind(',');
    if (comma != std::string_view::npos) {
        if (const auto index = ParseIconIndex(text.substr(comma + 1)))
            return {std::string(text.substr(0, comma)), *index};
    }
    return {std::string(text), 0};
}

bool IsShell32Name(std::string_view file) {
    constexpr std::string_view kName = "shell32.dll";
    if (file.size() != kName.size())
        return false;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (AsciiLower(file[i]) != kName[i])
            return false;
    }
    return true;
}

std::string ResolveDiscPath(std::string_view base, std::string_view name) {
    std::string asGiven = CombinePath(base, name);
    if (Exists(asGiven))
        return asGiven;

    const std::string slashed = ToSlashes(name);
    std::vector<std::string> components;
    std::size_t start = 0;
    while (true) {
        const auto slash = slashed.find('/', start);
        components.push_back(slashed.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }

    std::string current(base);
    std::string resolvedName;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        std::string next = (component.empty() && current.empty()) ? std::string("/")
                                                                  : CombinePath(current, component);
        std::string used = component;
        if (!component.empty() && component != "." && component != ".." && !Exists(next)) {
            auto variant = FindCaseVariant(current, component);
            if (!variant)
                return asGiven;
            used = std::move(*variant);
            next = CombinePath(current, used);
        }
        if (i > 0)
            resolvedName += '/';
        resolvedName += used;
        current = std::move(next);
    }
    return CombinePath(base, resolvedName);
}

} // namespace lumora
