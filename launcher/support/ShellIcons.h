#pragma once

#include <cstdint>
#include <string_view>

namespace lumora {

// The freedesktop icon-theme name that stands for icon `index` of the Windows system icon
// library ("shell32.dll"), whose icons discs name by position. Index 11, the disc drive that the
// menu window shows by default, is "media-optical"; indexes without an entry, and resource ids
// (negative indexes), fall back to "media-optical" as well.
std::string_view ShellIconThemeName(std::int64_t index);

// The fallback of ShellIconThemeName.
inline constexpr std::string_view kDefaultShellIconName = "media-optical";

// The icon the menu window's header shows by default: the system library's disc drive.
inline constexpr std::string_view kShellLibraryName = "shell32.dll";
inline constexpr std::int64_t kDiscDriveIconIndex = 11;

} // namespace lumora
