#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// File names on a disc made on Windows keep whatever letter case they were written in, and are
// named in that system's files in any other: these find the file the name means.

// The single entry of folder ("" is the current one) whose name equals name without regard to
// ASCII letter case; nullopt when there is none, more than one, or the folder cannot be read.
std::optional<std::string> FindCaseVariant(const std::string& folder, std::string_view name);

// path itself when it exists, else the path of the single entry of its folder whose name equals
// path's last part without regard to letter case, else path itself.
std::string ExistingCaseVariant(const std::string& path);

} // namespace lumora
