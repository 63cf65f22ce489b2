#pragma once

#include "project/LauncherUser.h"

namespace lumora {

// The person at the screen as the launcher's core sees them, on Qt: the message boxes of the
// family, the Open With dialog, the override cursor and the main window.
class TQtLauncherUser : public TLauncherUser {
  public:
    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool AskConfirmation(const std::string& text) override;
    std::optional<std::size_t> ChooseProgram(const std::string& path,
                                             const std::vector<TShellProgram>& programs) override;
    void ShowBusyCursor() override;
    void RestoreCursor() override;
    bool CloseMainWindow() override;
};

} // namespace lumora
