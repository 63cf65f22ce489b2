#pragma once

#include "project/LauncherShell.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// Everything the launcher's core asks of the person in front of the screen: message boxes, the
// choice of a program, the busy cursor and the main window. The window implements it with Qt,
// lumora-check on the console. Texts are UTF-8; several lines are separated by CR LF.
class TLauncherUser {
  public:
    virtual ~TLauncherUser() = default;

    // Modal boxes with one OK button: "Error", "Warning" and "Information" titled.
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // A "Confirm" box with Yes and No; true only for Yes (Escape or closing the box is No).
    virtual bool AskConfirmation(const std::string& text) = 0;

    // The Open With dialog for the file at path over programs (recommended ones first): the
    // index of the program chosen, or nullopt when the user cancelled.
    virtual std::optional<std::size_t>
    ChooseProgram(const std::string& path, const std::vector<TShellProgram>& programs) = 0;

    // The busy cursor: ShowBusyCursor saves the current cursor and shows the hourglass,
    // RestoreCursor puts the saved one back. Called only by the wait-cursor counter
    // (BeginWaitCursor / EndWaitCursor), never nested.
    virtual void ShowBusyCursor() = 0;
    virtual void RestoreCursor() = 0;

    // Closes the main window, which ends the program; false when there is no main window yet.
    virtual bool CloseMainWindow() = 0;
};

// The process-wide user the core talks to. Until one is set, boxes are written to stderr,
// questions are answered No and Open With is cancelled.
TLauncherUser& LauncherUser();
// Sets the user (null: back to the default); returns the previous one. The caller keeps
// ownership and keeps the object alive while it is set.
TLauncherUser* SetLauncherUser(TLauncherUser* user);

} // namespace lumora
