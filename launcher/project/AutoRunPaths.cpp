/*
 * Builds paths under a base folder with '/' separators and splits "file,index" icon
 * specifications. It also resolves a disc-relative name against the file system. The name is first
 * tried as given, and then each missing path component is replaced by the match FindCaseVariant
 * finds in the folder reached so far. If any component has no match, the joined path is returned
 * unchanged.
 */
#include "project/AutoRunPaths.h"

#include "support/CaseVariant.h"
#include "support/ConfigUtils.h"
#include "support/TextUtils.h"

#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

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

// An integer by the rules of the INI reads; nullopt when the text is none.
std::optional<std::int32_t> ParseIconIndex(std::string_view text) {
    // Parses the text twice with different defaults. Only a real number gives the same result both
    // times. For example, "5" gives 5 and 5, while "x" gives 0 and 1 and so nullopt.
    const std::int32_t value = StrToIntDef(text, 0);
    if (value != StrToIntDef(text, 1))
        return std::nullopt;
    return value;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

} // namespace

// For example, "/cd" and "a\\b" give "/cd/a/b". An empty base gives the name alone.
std::string CombinePath(std::string_view base, std::string_view name) {
    std::string result(base);
    if (!base.empty() && !IsSeparator(base.back()))
        result += '/';
    result += ToSlashes(name);
    return result;
}

TIconLocation ParseIconLocation(std::string_view text) {
    // Splits at the last comma only when what follows parses as an index. "app.exe,2" gives
    // {"app.exe", 2}. "a,b.ico" stays whole with index 0.
    const auto comma = text.rfind(',');
    if (comma != std::string_view::npos) {
        if (const auto index = ParseIconIndex(text.substr(comma + 1)))
            return {std::string(text.substr(0, comma)), *index};
    }
    return {std::string(text), 0};
}

bool IsShell32Name(std::string_view file) {
    return SameTextAscii(file, "shell32.dll");
}

std::string ResolveDiscPath(std::string_view base, std::string_view name) {
    std::string asGiven = CombinePath(base, name);
    // No file has a longer path; the bound also keeps the walk below linear in practice.
    if (asGiven.size() >= PATH_MAX || Exists(asGiven))
        return asGiven;

    const std::string slashed = ToSlashes(name);
    std::vector<std::string> components;
    std::size_t start = 0;
    while (true) {
        const auto slash = slashed.find('/', start);
        // Empty components are kept, so a leading slash makes an empty first component.
        components.push_back(slashed.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }

    std::string current(base);
    std::string resolvedName;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        // An empty component with no base starts an absolute name at "/".
        std::string next = (component.empty() && current.empty()) ? std::string("/")
                                                                  : CombinePath(current, component);
        std::string used = component;
        // Empty, "." and ".." components are kept as written. An existing component is kept as
        // well.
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
    // The corrected name is joined to the original base, so the base itself is never
    // case-adjusted.
    return CombinePath(base, resolvedName);
}

} // namespace lumora
