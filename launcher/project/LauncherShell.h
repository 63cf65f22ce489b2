#pragma once

#include "project/AutoRunTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

// The error code of a file whose type no program opens (the shell's "no association").
inline constexpr std::uint32_t kErrorNoAssociation = 1155;
inline constexpr const char* kNoAssociationText =
    "No application is associated with the specified file for this operation";

// The outcome of one request to the shell. Code is 0 on success; on failure it is
// kErrorNoAssociation or the system's errno value, and Text the system's text for it (empty:
// the launcher looks the text up from the code).
struct TShellResult {
    bool Success = false;
    std::uint32_t Code = 0;
    std::string Text;

    static TShellResult Ok() { return {true, 0, {}}; }
    static TShellResult NoAssociation() { return {false, kErrorNoAssociation, kNoAssociationText}; }
    // A failure with errno value error and its strerror text.
    static TShellResult FromErrno(int error);
};

// One program that can open a file, as offered by the Open With dialog.
struct TShellProgram {
    std::string Id;   // the shell's own name for it (a desktop file id)
    std::string Name; // what the user sees
    bool Recommended = false;

    friend bool operator==(const TShellProgram&, const TShellProgram&) = default;
};

// What to open and how.
struct TShellRequest {
    std::string Target;     // a full path or an address (scheme:...)
    std::string Verb;       // empty or "open": the default program; else a verb of that program
    std::string Parameters; // arguments for the program, written as on a Windows command line
    TAutorunWindowState WindowState = TAutorunWindowState::stNormal;
};

// The desktop as the launcher uses it: which program opens a file, and starting it. Programs
// are started with argument vectors, never through a command interpreter, and never waited for:
// a start counts as done once the program was launched.
class TLauncherShell {
  public:
    virtual ~TLauncherShell() = default;

    // The association query: true when a program is associated with the type of the file at
    // path (the file need not exist; its name then decides the type).
    virtual bool HasAssociatedProgram(const std::string& path) = 0;
    // Opens request.Target with its default program, or with the action named by the verb.
    // Fails with kErrorNoAssociation when no program (or none offering the verb) is found.
    virtual TShellResult Execute(const TShellRequest& request) = 0;
    // The programs offered for the file at path: those recommended for its type first, then
    // the others that declare the type, then any other program the user may try.
    virtual std::vector<TShellProgram> ProgramsFor(const std::string& path) = 0;
    // Starts the program named by programId (an Id from ProgramsFor) on the file at path.
    virtual TShellResult Launch(const std::string& programId, const std::string& path) = 0;
};

// The process-wide shell the actions use. Until one is set, every request fails with ENOSYS.
TLauncherShell& LauncherShell();
// Sets the shell (null: back to the failing one); returns the previous one. The caller keeps
// ownership and keeps the shell alive while it is set.
TLauncherShell* SetLauncherShell(TLauncherShell* shell);

} // namespace lumora
