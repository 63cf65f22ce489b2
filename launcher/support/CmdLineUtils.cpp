/*
 * Reads launcher switches from the argument list. CmdLineArguments copies argv without the program
 * name, and the Find functions scan that copy for a switch by case-insensitive name, the first
 * matching argument deciding.
 */
#include "support/CmdLineUtils.h"

#include "support/TextUtils.h"

namespace lumora {

bool IsCmdLineSwitch(std::string_view arg) {
    return !arg.empty() && (arg.front() == '-' || arg.front() == '/');
}

std::optional<std::string> FindCmdLineSwitchValue(std::span<const std::string> args,
                                                  std::string_view name) {
    for (const std::string& arg : args) {
        if (!IsCmdLineSwitch(arg))
            continue;
        const std::string_view text(arg);
        const auto colon = text.find(':');
        const std::string_view switchName =
            text.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1);
        if (!SameTextAscii(switchName, name))
            continue;
        // The value starts just after the leading character, the name and the colon.
        const std::size_t valueStart = 1 + name.size() + 1;
        // Example: "-skin:blue" with name "skin" gives valueStart 6 and the value "blue"; "-skin:"
        // and "-skin" have no text past 6 and give an empty value.
        return valueStart < text.size() ? std::string(text.substr(valueStart)) : std::string();
    }
    return std::nullopt;
}

bool FindCmdLineSwitch(std::span<const std::string> args, std::string_view name) {
    for (const std::string& arg : args) {
        if (IsCmdLineSwitch(arg) && SameTextAscii(std::string_view(arg).substr(1), name))
            return true;
    }
    return false;
}

std::vector<std::string> CmdLineArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // A null entry in argv becomes an empty argument instead of being read.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

} // namespace lumora
