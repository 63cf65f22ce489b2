#pragma once

#include <string>
#include <vector>

// Exit codes shared by every velmar-cli command.
namespace velmar::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // validation failed, transfer failed, login refused
inline constexpr int kExitUsage = 2;  // bad arguments, unreadable or unwritable files

using Args = std::vector<std::string>;

// Each command gets the arguments after its own name.
int RunShow(const Args& args);
int RunValidate(const Args& args);
int RunSave(const Args& args);
int RunRead(const Args& args);
int RunWrite(const Args& args);
int RunUsers(const Args& args);
int RunLogin(const Args& args);
int RunExportCsv(const Args& args);
int RunImportCsv(const Args& args);
int RunDiff(const Args& args);

// Prints "velmar-cli: <message>" and the hint to --help on stderr; returns kExitUsage.
int UsageError(const std::string& message);

} // namespace velmar::cli
