#pragma once

#include "project/LauncherShell.h"

namespace lumora {

// The shell on GIO, which follows the freedesktop rules: a file's content type (shared-mime-info),
// its default program (mimeapps.list, the programs' .desktop files), URI scheme handlers
// (x-scheme-handler/<scheme>). A verb other than "open" is the desktop action of that name in
// the default program's .desktop file. Parameters are split by the Windows rules and appended to
// the program's own arguments; window states are not carried.
class TGioShell : public TLauncherShell {
  public:
    bool HasAssociatedProgram(const std::string& path) override;
    TShellResult Execute(const TShellRequest& request) override;
    std::vector<TShellProgram> ProgramsFor(const std::string& path) override;
    TShellResult Launch(const std::string& programId, const std::string& path) override;
};

} // namespace lumora
