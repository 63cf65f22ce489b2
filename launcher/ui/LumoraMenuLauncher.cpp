// LumoraMenuLauncher: the disc's autorun menu. Reads autorun.inf beside the program, runs its
// start-up item and shows the menu window. Ends with status 0 whatever happens.
#include "DlgUtils.h"
#include "LauncherMenu.h"
#include "LauncherStartup.h"
#include "QtLauncherUser.h"
#include "StartupWarmUp.h"
#include "project/GioShell.h"
#include "project/LauncherShell.h"
#include "project/WizardProject.h"
#include "support/CmdLineUtils.h"
#include "support/LocaleLanguage.h"
#include "support/LogUtils.h"
#include "support/NewLangUtils.h"

#include <QApplication>
#include <string>
#include <vector>

namespace {

using namespace lumora;

void RunLauncher(int argc, char** argv) {
    TStartupWarmUp warmUp; // works beside the application's start, on a thread of its own
    QApplication app(argc, argv);
    warmUp.ApplicationStarted();
    QApplication::setApplicationName("LumoraMenuLauncher");
    TGioShell shell;
    TQtLauncherUser user;
    SetLauncherShell(&shell);
    SetLauncherUser(&user);
    const std::vector<std::string> args = CmdLineArguments(argc, argv);
    std::string programPath = ProgramFilePath();
    if (programPath.empty() && argc > 0)
        programPath = argv[0];
    TAutoRunProject project;
    if (StartLauncher(project, args, programPath) == TStartupOutcome::ShowMenu) {
        warmUp.PrepareMenu(BackgroundPicturePath(project), LabelMeasuresAhead(project));
        SetApplicationTitle("Lumora Menu Launcher");
        // A language file named after the user's locale beside the program is the language.
        TGlobalLocalizer language(LanguageFolder());
        language.SetActiveLanguage(LanguageForLocale(LanguageFolder(), MessagesLocale()));
        TLauncherMenuAppForm form(project, LanguageFolder());
        warmUp.ServeWindow(form);
        SetMainForm(&form);
        form.show();
        QApplication::exec();
        SetMainForm(nullptr);
    }
    SetLauncherUser(nullptr);
    SetLauncherShell(nullptr);
    warmUp.Finish(); // its thread uses the application object
}

} // namespace

int main(int argc, char** argv) {
    RunLauncher(argc, argv);
    return 0;
}
