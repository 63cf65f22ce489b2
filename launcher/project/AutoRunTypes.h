#pragma once

#include "support/ColorTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

enum class TAutorunWindowState : std::uint8_t { stNormal, stMaximized, stMinimized, stHidden };
enum class TWallpaperDrawStyle : std::uint8_t { wdCenter, wdTile, wdStretch };
enum class TAutoViewerAction : std::uint8_t { vaCheckOnline, vaInstall, vaOpenWeb, vaNone };
enum class TAutoViewerNoneBehaviour : std::uint8_t { nbShowOpenWith, nbDefault, nbNone };
enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// The names are what autorun.inf stores; their order is the enumeration's order.
inline constexpr std::array<std::string_view, 4> kWindowStateNames{"stNormal", "stMaximized",
                                                                   "stMinimized", "stHidden"};
inline constexpr std::array<std::string_view, 3> kWallpaperDrawStyleNames{"wdCenter", "wdTile",
                                                                          "wdStretch"};
inline constexpr std::array<std::string_view, 4> kViewerActionNames{"vaCheckOnline", "vaInstall",
                                                                    "vaOpenWeb", "vaNone"};
inline constexpr std::array<std::string_view, 3> kViewerNoneBehaviourNames{"nbShowOpenWith",
                                                                           "nbDefault", "nbNone"};
inline constexpr std::array<std::string_view, 4> kFontStyleNames{"fsBold", "fsItalic",
                                                                 "fsUnderline", "fsStrikeOut"};

template <class E, std::size_t N>
std::string_view EnumName(E value, const std::array<std::string_view, N>& names) {
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::string_view{};
}

inline std::string_view ToString(TAutorunWindowState v) {
    return EnumName(v, kWindowStateNames);
}
inline std::string_view ToString(TWallpaperDrawStyle v) {
    return EnumName(v, kWallpaperDrawStyleNames);
}
inline std::string_view ToString(TAutoViewerAction v) {
    return EnumName(v, kViewerActionNames);
}
inline std::string_view ToString(TAutoViewerNoneBehaviour v) {
    return EnumName(v, kViewerNoneBehaviourNames);
}
inline std::string_view ToString(TFontStyle v) {
    return EnumName(v, kFontStyleNames);
}

// Index of the name equal to text, ASCII letters compared without regard to case.
std::optional<std::size_t> FindEnumName(std::span<const std::string_view> names,
                                        std::string_view text);

class TFontStyles {
  public:
    constexpr TFontStyles() = default;
    constexpr bool Contains(TFontStyle s) const { return (bits_ & Bit(s)) != 0; }
    constexpr void Include(TFontStyle s) { bits_ = static_cast<std::uint8_t>(bits_ | Bit(s)); }
    constexpr void Exclude(TFontStyle s) { bits_ = static_cast<std::uint8_t>(bits_ & ~Bit(s)); }
    constexpr bool Empty() const { return bits_ == 0; }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

  private:
    static constexpr std::uint8_t Bit(TFontStyle s) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(s));
    }
    std::uint8_t bits_ = 0;
};

// A font as plain data; the window turns it into a real font.
struct TAutoRunFont {
    std::string Name;
    std::int32_t Size = 8; // points
    TColor Color = clWindowText;
    std::uint8_t CharSet = 1; // 1 = the default character set
    TFontStyles Style;

    friend bool operator==(const TAutoRunFont&, const TAutoRunFont&) = default;
};

// The three process-wide default fonts, fixed for the life of the process.
const TAutoRunFont& DefaultTextFont();
const TAutoRunFont& DefaultHeaderFont();
const TAutoRunFont& DefaultMenuButtonsFont();

// Parses a font style value: the first character is dropped, the rest split at commas, each
// name stripped of blanks. nullopt when any name is unknown (the style then stays unchanged).
std::optional<TFontStyles> ParseFontStyle(std::string_view text);

} // namespace lumora
