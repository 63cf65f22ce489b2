#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Command-line switches begin with "-" or "/"; their names are compared without regard to
// letter case. Arguments are given without the program name.

// The value of a switch written -name:value. The first argument whose text before its first
// ":" (minus the leading "-" or "/") equals name decides: its value is the text after
// "name:", empty when there is none. nullopt when no argument is that switch.
std::optional<std::string> FindCmdLineSwitchValue(std::span<const std::string> args,
                                                  std::string_view name);

// True when an argument is the switch without a value: the whole argument minus its first
// character equals name.
bool FindCmdLineSwitch(std::span<const std::string> args, std::string_view name);

// True when the argument begins with "-" or "/".
bool IsCmdLineSwitch(std::string_view arg);

// The program's arguments without the program name.
std::vector<std::string> CmdLineArguments(int argc, const char* const* argv);

} // namespace lumora
