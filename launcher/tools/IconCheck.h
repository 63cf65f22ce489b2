#pragma once

#include <string>
#include <vector>

namespace lumora {

// lumora-check --icon FILE[,INDEX] [--save-icon OUT]: loads the icon as the launcher's icon
// reader does, prints it as JSON on stdout and writes it as an icon or cursor file when asked.
// Exit status: 0 loaded, 1 the load failed (its error on stderr), 2 usage, 3 output failed.
bool IsIconCheck(const std::vector<std::string>& args);
int RunIconCheck(const std::vector<std::string>& args);

} // namespace lumora
