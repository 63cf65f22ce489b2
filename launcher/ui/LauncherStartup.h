#pragma once

#include <span>
#include <string>

namespace lumora {

class TAutoRunProject;

enum class TStartupOutcome {
    ShowMenu, // the project has entries: the menu window follows
    NoMenu,   // nothing to show; the program ends
    Failed,   // loading failed; the error box was shown and the program ends
};

// Everything before the window: the language support (and "dumpconstants"), the log and its
// "log" switch, the action types, then loading baseFolder/autorun.inf into project and running
// its first starting item. A load error is logged and shown as "Error starting CD: ...".
// The application's title (its taskbar text on Windows). Linux taskbars show the window's
// caption, so the title is kept here for whoever asks; it starts as "Lumora Menu Launcher".
const std::string& ApplicationTitle();
void SetApplicationTitle(std::string title);

TStartupOutcome StartLauncher(TAutoRunProject& project, std::span<const std::string> args,
                              const std::string& programPath);

} // namespace lumora
