#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// A disc made on Windows keeps its file names in the letter case they were written in, while
// its own files (autorun.inf, the programs' settings) may name them in any other: these find the
// file a name means.

// The single entry of folder ("" is the current one) whose name equals name without regard to
// letter case; nullopt when there is none, more than one, or the folder cannot be read.
std::optional<std::string> FindCaseVariant(const std::string& folder, std::string_view name);

// path itself when it exists, else the path of the single entry of its folder whose name equals
// path's last part without regard to letter case, else path itself.
std::string ExistingCaseVariant(const std::string& path);

} // namespace lumora
