#pragma once

#include "project/LauncherShell.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// What a file on the disc is to the launcher when an entry opens it.
enum class TProgramKind {
    Document,       // opened by the desktop's program for its type
    Program,        // started directly: execute bit, "#!", ELF or AppImage
    ShellScript,    // a ".sh" file that cannot be started by itself: run with /bin/sh
    WindowsProgram, // one of the executable extensions: only a registered handler can start it
};

// Looks at the file at path: its extension, its mode and its first bytes. Only a regular file
// can be a program; anything else (missing, a folder, a FIFO) is a document, so the desktop
// reports it as it would.
TProgramKind ClassifyFile(const std::string& path);

// The argument vector that starts the program at path: the program (or /bin/sh and the script),
// then the parameters split as the project splits them.
std::vector<std::string> ProgramArguments(const std::string& path, TProgramKind kind,
                                          std::string_view parameters);

// Starts the program with its argument vector in folder, never through a command interpreter:
// standard input is /dev/null, its output goes to our standard error, it runs in a session of
// its own and is not waited for. Success means the program was started (exec succeeded); a
// failure carries the system's error.
TShellResult StartProgram(const std::vector<std::string>& arguments, const std::string& folder);

// The folder that holds path ("/" for a file at the root).
std::string ContainingFolder(const std::string& path);

} // namespace lumora
