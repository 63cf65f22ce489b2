/*
 * Resolves a path whose last part may differ in letter case from the name on disk.
 * ExistingCaseVariant keeps a path that exists. Otherwise it splits the path at the last slash and
 * has FindCaseVariant scan that folder for exactly one case-folded match.
 */
#include "support/CaseVariant.h"

#include "support/TextUtils.h"

#include <filesystem>
#include <system_error>

namespace lumora {

namespace fs = std::filesystem;

std::optional<std::string> FindCaseVariant(const std::string& folder, std::string_view name) {
    const std::string wanted = FoldCase(name);
    std::optional<std::string> found;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return std::nullopt;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return std::nullopt;
        std::string entry = it->path().filename().string();
        if (FoldCase(entry) != wanted)
            continue;
        if (found)
            return std::nullopt; // ambiguous
        found = std::move(entry);
    }
    return found;
}

std::string ExistingCaseVariant(const std::string& path) {
    std::error_code ec;
    // An error while checking existence also keeps path unchanged, so only a path known to be
    // missing is searched for.
    if (fs::exists(fs::path(path), ec) || ec)
        return path;
    // Example: "Disc/SETUP.EXE" splits into folder "Disc/" (slash kept) and name "SETUP.EXE", so a
    // single entry "setup.exe" gives "Disc/setup.exe".
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return path;
    const std::optional<std::string> variant = FindCaseVariant(folder, name);
    return variant ? folder + *variant : path;
}

} // namespace lumora
