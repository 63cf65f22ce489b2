#include "project/ConsoleUser.h"
#include "project/LauncherShell.h"
#include "project/LauncherUser.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace lumora {

namespace {

// Stands in until the program sets a real shell, so a missing set-up fails loudly.
class TNoShell : public TLauncherShell {
  public:
    bool HasAssociatedProgram(const std::string&) override { return false; }
    TShellResult Execute(const TShellRequest&) override { return TShellResult::FromErrno(ENOSYS); }
    std::vector<TShellProgram> ProgramsFor(const std::string&) override { return {}; }
    TShellResult Launch(const std::string&, const std::string&) override {
        return TShellResult::FromErrno(ENOSYS);
    }
};

TNoShell noShell;
TLauncherShell* currentShell = nullptr;
TLauncherUser* currentUser = nullptr;

TLauncherUser& DefaultUser() {
    static TConsoleUser user(nullptr, std::cerr);
    return user;
}

} // namespace

TShellResult TShellResult::FromErrno(int error) {
    char buffer[256] = {};
    // The GNU strerror_r returns the text, which may or may not live in buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return {false, static_cast<std::uint32_t>(error), text ? text : ""};
}

TLauncherShell& LauncherShell() {
    return currentShell ? *currentShell : noShell;
}

TLauncherShell* SetLauncherShell(TLauncherShell* shell) {
    TLauncherShell* previous = currentShell;
    currentShell = shell;
    return previous;
}

TLauncherUser& LauncherUser() {
    return currentUser ? *currentUser : DefaultUser();
}

TLauncherUser* SetLauncherUser(TLauncherUser* user) {
    TLauncherUser* previous = currentUser;
    currentUser = user;
    return previous;
}

} // namespace lumora
