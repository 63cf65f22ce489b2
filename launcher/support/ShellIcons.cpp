#include "ShellIcons.h"

#include <array>
#include <utility>

namespace lumora {

namespace {

// The library's well-known positions, as far as the freedesktop naming has an equivalent.
constexpr std::array<std::pair<std::int64_t, std::string_view>, 27> kShellIcons = {{
    {0, "text-x-generic"},            // document of unknown type
    {1, "x-office-document"},         // document
    {2, "application-x-executable"},  // program
    {3, "folder"},                    // closed folder
    {4, "folder-open"},               // open folder
    {5, "media-floppy"},              // 5.25" drive
    {6, "media-floppy"},              // 3.5" drive
    {7, "drive-removable-media"},     // removable drive
    {8, "drive-harddisk"},            // hard disk
    {9, "folder-remote"},             // network drive
    {10, "folder-remote"},            // disconnected network drive
    {11, "media-optical"},            // CD drive
    {12, "drive-harddisk"},           // RAM disk
    {13, "network-workgroup"},        // entire network
    {15, "computer"},                 // the computer
    {16, "printer"},                  // printer
    {17, "network-workgroup"},        // network neighbourhood
    {21, "preferences-system"},       // settings
    {22, "system-search"},            // find
    {23, "help-browser"},             // help
    {24, "system-run"},               // run
    {27, "system-shutdown"},          // shut down
    {31, "user-trash"},               // empty wastebasket
    {32, "user-trash-full"},          // full wastebasket
    {34, "user-desktop"},             // desktop
    {38, "preferences-desktop-font"}, // fonts
    {40, "media-optical-audio"},      // audio CD
}};

} // namespace

std::string_view ShellIconThemeName(std::int64_t index) {
    for (const auto& [position, name] : kShellIcons)
        if (position == index)
            return name;
    return kDefaultShellIconName;
}

} // namespace lumora
