#pragma once

#include "CliCommands.h"

// Writing one image to several radios at once, and the list of ports to choose from.
namespace velmar::cli {

// True when the arguments of write name more than one port or a file of ports.
bool IsFleetWrite(const Args& args);
// write --port A --port B ... | --ports-from FILE IN.bin [--verify]
int RunFleetWrite(const Args& args);
// ports: every port the program offers, with the device it stands for.
int RunPorts(const Args& args);

} // namespace velmar::cli
