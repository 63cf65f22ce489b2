#pragma once

#include "project/AutoRunTypes.h"
#include "project/LauncherShell.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The shared steps of the actions that hand something to the shell: opening, result reports
// and the log lines that go with them. All of them use LauncherShell() and LauncherUser().

// Report modes of ReportShellResult.
inline constexpr int kReportAll = 0;                 // every failure is shown
inline constexpr int kReportUnlessNoAssociation = 1; // a viewer rule deals with no association
inline constexpr int kReportNothing = 2;             // the shell has shown its own message

// "exe", "com", "bat", "cmd", "pif", "scf", "scr", letter case ignored: programs, which never
// get an implicit viewer rule.
bool IsExecutableExtension(std::string_view extension);

// The text after the last full stop of the file name part (after the last "\" or "/"), without
// the full stop; empty when there is none.
std::string FileExtension(std::string_view fileName);

// A system message as shown and logged: at most 256 characters, trailing blanks, control
// characters and full stops removed.
std::string CleanSystemMessage(std::string_view text);
// The text for an error code: the no-association text for kErrorNoAssociation, strerror for an
// errno value, "Unknown error" for 0 or a code the system has no text for.
std::string SystemErrorText(std::uint32_t code);

// A Windows program on a desktop with no handler for it: the system's "Exec format error".
inline constexpr std::uint32_t kErrorNoWindowsPrograms = 8;
inline constexpr const char* kNoWindowsProgramsText = "This computer cannot run Windows programs";

// A path as shown to the user: "/" between folders, whatever the disc's author wrote.
std::string ShownPath(std::string_view path);
// "Could not open <item>: <message>", or the message alone when no item is named.
std::string CouldNotOpenText(const std::string& item, const std::string& message);

// Logs "Success", or "Error: $XXXXXXXX <message>" and shows the message in an error box, naming
// the item that failed to open, when the mode asks for it (kReportAll, or
// kReportUnlessNoAssociation and the code is not kErrorNoAssociation).
void ReportShellResult(const TShellResult& result, int mode, const std::string& item = {});

// Opens a path or an address with its default program.
TShellResult ShellOpen(const std::string& target);

struct TOpenDocumentResult {
    bool Success = false;
    bool NoAssociation = false;
};

// Opens baseFolder/fileName (the folder becomes the current folder first). A program for this
// system (ClassifyFile) is started directly in its own folder with the parameters as its
// arguments, unless a verb other than "open" asks the desktop. With viewerSetUp
// and no verb, a file whose type has no program fails with no association and nothing starts;
// the failure is left to the viewer rule. Without a viewer rule a failure gets what the desktop
// would show itself (the Open With dialog for no association, else an error box) and is then
// only logged. reportMode forces the report mode (an installer started for a viewer rule
// passes kReportNothing).
TOpenDocumentResult OpenDocumentFile(const std::string& baseFolder, const std::string& fileName,
                                     const std::string& parameters, bool viewerSetUp,
                                     const std::string& verb, TAutorunWindowState windowState,
                                     std::optional<int> reportMode = std::nullopt);

// Splits parameters as a Windows program splits its command line: blanks separate arguments,
// double quotes group (a doubled quote inside quotes is one quote), backslashes are literal
// except before a quote (2n backslashes and a quote: n backslashes and the quote groups;
// 2n+1: n backslashes and a literal quote).
std::vector<std::string> SplitParameters(std::string_view parameters);

} // namespace lumora
