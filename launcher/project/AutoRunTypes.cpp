/*
 * Holds the shared default fonts, the case-insensitive lookup that turns names stored in
 * autorun.inf into enumeration indexes, and the parser that builds a set of font styles through
 * that lookup.
 */
#include "project/AutoRunTypes.h"

#include "support/TextUtils.h"

namespace lumora {

namespace {

TAutoRunFont MakeDefaultFont(bool bold) {
    TAutoRunFont font;
    font.Name = "Tahoma";
    font.Size = 8;
    font.Color = clWindowText;
    font.CharSet = 1;
    if (bold)
        font.Style.Include(TFontStyle::fsBold);
    return font;
}

} // namespace

std::optional<std::size_t> FindEnumName(std::span<const std::string_view> names,
                                        std::string_view text) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameTextAscii(names[i], text))
            return i;
    }
    return std::nullopt;
}

const TAutoRunFont& DefaultTextFont() {
    // Built once, on the first call, and shared by every caller; the three defaults differ only in
    // bold, which is set for the header font alone.
    static const TAutoRunFont font = MakeDefaultFont(false);
    return font;
}

const TAutoRunFont& DefaultHeaderFont() {
    static const TAutoRunFont font = MakeDefaultFont(true);
    return font;
}

const TAutoRunFont& DefaultMenuButtonsFont() {
    static const TAutoRunFont font = MakeDefaultFont(false);
    return font;
}

std::optional<TFontStyles> ParseFontStyle(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // The first character may be a multi-byte one: files written as Windows-1252 arrive as UTF-8.
    std::size_t first = 1;
    // Skips UTF-8 continuation bytes (10xxxxxx) so a multi-byte first character is dropped whole;
    // a two-byte first character, for example, leaves first at 2.
    while (first < text.size() && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80)
        ++first;
    std::string_view rest = text.substr(first);
    TFontStyles styles;
    // "[" alone (or followed by blanks) names no style at all: the empty set.
    if (TrimBlanks(rest).empty())
        return styles;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view name = TrimBlanks(rest.substr(0, comma));
        const auto index = FindEnumName(kFontStyleNames, name);
        if (!index)
            return std::nullopt;
        // The index maps onto the enumeration because kFontStyleNames lists the names in its
        // order; "[fsBold,fsItalic" sets bits 0 and 1. A trailing comma leaves an empty name that
        // matches nothing, so the whole value gives nullopt.
        styles.Include(static_cast<TFontStyle>(*index));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return styles;
}

} // namespace lumora
