#pragma once

#include "project/LauncherUser.h"

#include <istream>
#include <ostream>

namespace lumora {

// The user on a terminal: boxes are written to err as "Error: <text>" (Warning, Information
// alike), a question is written and a line read from in ("y" or "yes", any letter case, is Yes;
// anything else or the end of input is No), Open With lists the programs by number and reads
// one. Without an input stream every question is No and every choice cancelled. Nothing goes
// to stdout. With echo (input that is not a terminal) each line read is written back after its
// prompt, so the transcript reads as on a terminal.
class TConsoleUser : public TLauncherUser {
  public:
    TConsoleUser(std::istream* in, std::ostream& err, bool echo = false)
        : in_(in), err_(err), echo_(echo) {}

    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool AskConfirmation(const std::string& text) override;
    std::optional<std::size_t> ChooseProgram(const std::string& path,
                                             const std::vector<TShellProgram>& programs) override;
    void ShowBusyCursor() override {}
    void RestoreCursor() override {}
    bool CloseMainWindow() override { return false; }

  private:
    void ShowBox(const char* title, const std::string& text);
    bool ReadLine(std::string& line);

    std::istream* in_;
    std::ostream& err_;
    bool echo_;
};

} // namespace lumora
