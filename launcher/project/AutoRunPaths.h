#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

// Joins a name from autorun.inf to a folder. Backslashes in the name are folder separators
// (the files are written on Windows); "/" goes between the two unless the base is empty or
// already ends in a separator. The name is appended even when it is itself absolute.
std::string CombinePath(std::string_view base, std::string_view name);

struct TIconLocation {
    std::string File;
    std::int32_t Index = 0;

    friend bool operator==(const TIconLocation&, const TIconLocation&) = default;
};

// "file,index": the index after the last comma when it is an integer, else the whole text with 0.
TIconLocation ParseIconLocation(std::string_view text);

// The icon file name that means the system's own icon library rather than a file on the disc.
bool IsShell32Name(std::string_view file);

// CombinePath, then the path as it is on the disc: discs are often mastered in another letter
// case than autorun.inf spells their files. Each component that does not exist as written is
// replaced by the single entry of its folder whose name differs only in letter case; when there
// is none, or more than one, or the path is too long for any file, the combined name is
// returned as given.
std::string ResolveDiscPath(std::string_view base, std::string_view name);

} // namespace lumora
