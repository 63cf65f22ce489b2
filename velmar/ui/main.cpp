/*
 * Starts the program. It prints the help or version text without creating a QApplication, then
 * sets up the application and claims a single running copy. Next it signs the user in, and it runs
 * the event loop while the main window lives.
 */
#include "MessageBoxes.h"
#include "SingleInstance.h"
#include "VelmarDlg.h"
#include "VelmarStartup.h"
#include "app/Version.h"

#include <QApplication>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

// Agrees with the manual page velmar(1).
constexpr const char* kHelp =
    R"(Usage: velmar [--help | --version]

Programming tool for the Tervane T10 radio: reads, edits, saves, prints and writes its
channels and settings over the serial programming cable.

Velmar works only after sign-in. A fresh installation has no account; create the first
Admin account from a terminal with:
  velmar-cli users first-admin
It prints a random password once.

Settings (accounts PermissLevel.dll, serial port SerialPort.dll) live in
$XDG_CONFIG_HOME/velmar (by default ~/.config/velmar) for an installed copy; a portable
copy (its folder holds PermissLevel.dll) and a copy in a writable folder (a build folder)
keep them beside the program. VELMAR_CONFIG_DIR overrides both.
Backups of every read and write: ~/.local/share/velmar/backups (VELMAR_BACKUP_DIR).

  --help     show this text
  --version  show the version
)";

} // namespace

// Only a lone argument is checked here; any other argument list goes on to QApplication and starts
// the window.
int main(int argc, char** argv) {
    // Answered before any window system is needed.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kHelp;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "velmar " << velmar::VersionText() << '\n';
        return 0;
    }
    QApplication app(argc, argv);
    velmar::SetUpApplication();

    // One copy per user and executable name; a second copy shows the first and ends. When no
    // claim is possible, the program says why and runs all the same.
    using Claim = velmar::CSingleInstance::ClaimResult;
    // The instance is named from the executable's full path, as returned by applicationFilePath.
    velmar::CSingleInstance instance(
        velmar::CSingleInstance::InstanceNameOf(QCoreApplication::applicationFilePath()));
    switch (instance.Claim()) {
    case Claim::Claimed:
        break;
    case Claim::OtherShown:
        std::cerr << "velmar: already running; the running copy was brought to the front\n";
        return 0;
    case Claim::Unavailable:
        std::cerr << "velmar: cannot make sure that only one copy runs ("
                  << instance.Problem().toStdString() << "); starting anyway\n";
        break;
    }
    // The instance is passed along with the call. The unique_ptr keeps the window alive until exec
    // returns.
    const std::unique_ptr<velmar::CVelmarDlg> window = velmar::SignInThenOpenWindow(&instance);
    // A null result means no window was opened, so the program ends with status 0 without entering
    // the event loop.
    if (!window) {
        return 0;
    }
    // The event loop's return value becomes the process exit status.
    return QApplication::exec();
}
