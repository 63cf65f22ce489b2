/*
 * Runs the launcher's start-up in a fixed order and keeps the application title in a
 * function-local static, which exists from its first use. StartLauncher turns the result of
 * loading into one of three outcomes for the caller.
 */
#include "LauncherStartup.h"

#include "DlgUtils.h"
#include "HelpUtilsEx.h"
#include "SWUtils.h"
#include "project/LauncherProject.h"
#include "project/WizardProject.h"
#include "support/LauncherLogging.h"
#include "support/NewLangUtils.h"

#include <QApplication>
#include <exception>
#include <utility>

namespace lumora {

namespace {

std::string& TitleStore() {
    static std::string title = "Lumora Menu Launcher";
    return title;
}

} // namespace

const std::string& ApplicationTitle() {
    return TitleStore();
}

void SetApplicationTitle(std::string title) {
    TitleStore() = std::move(title);
}

TStartupOutcome StartLauncher(TAutoRunProject& project, std::span<const std::string> args,
                              const std::string& programPath) {
    const std::string baseFolder = AbsoluteFolder(BaseFolderOfProgram(programPath));
    // Before any unit registers its constants: dump mode, then the units' registrations.
    InitLocalization(args, baseFolder);
    RegisterLauncherConstants();
    RegisterNamedCursors();
    InitHelpUtils();

    (void)LauncherLog();           // 1. the log under its default name
    ApplyLogSwitch(args);          // 2.
    RegisterLauncherActionTypes(); // 3. (the default fonts are fixed values)
    // Only exceptions derived from std::exception are caught here. Any of them, from loading or
    // from the starting items, is logged, shown in an error box and ends as Failed.
    try {
        LoadLauncherProject(project, baseFolder); // 4.1-4.5
        project.RunStartingItems();               // 4.6
    } catch (const std::exception& error) {
        LogException(error);
        ShowError(std::string("Error starting CD: ") + error.what());
        return TStartupOutcome::Failed;
    }
    // This is checked only after a successful load, so a project whose starting item ran but that
    // defines no menu still ends quietly.
    if (!project.HasMenu()) {
        LogLine("No menu defined in autorun.inf");
        return TStartupOutcome::NoMenu;
    }
    return TStartupOutcome::ShowMenu;
}

} // namespace lumora
