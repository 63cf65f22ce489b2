/*
 * Entry point of the command-line tool. It takes the first argument as a command name and hands
 * everything after it, as Args, to the handler registered for that name. The handler's return
 * value becomes the process's exit status. Only --help, -h and --version are answered here, and
 * only in the first position. A missing or unknown command goes through UsageError and ends with
 * kExitUsage.
 */
#include "CliCommands.h"
#include "FleetCommands.h"
#include "app/Version.h"

#include <cstdio>
#include <iostream>
#include <string_view>

namespace velmar::cli {

// Prints the message and a pointer to the help on standard error and returns kExitUsage, so a
// caller can end with return UsageError(...).
int UsageError(const std::string& message) {
    std::cerr << "velmar-cli: " << message << "\nTry 'velmar-cli --help'.\n";
    return kExitUsage;
}

} // namespace velmar::cli

namespace {

// Printed unchanged for --help. Nothing here reads it, so the commands and statuses it lists must
// be kept in step with kCommands and the handlers by hand.
constexpr const char* kUsage =
    R"(Usage: velmar-cli COMMAND [ARGS]

Image files and editor contents:
  show FILE.bin [--json]          print the settings and the 32 channels of an image file
  validate INPUT                  check an image file (.bin) or editor contents (.json)
  save EDITOR.json OUT.bin        validate editor contents and write them as an image file
  print INPUT --pdf OUT.pdf       print the settings and the channel table of an image file
                                  (.bin) or editor contents (.json) into a PDF file
  diff A B                        list the settings and channel cells that differ
                                  (.bin, .json or .csv; status 0 equal, 1 different)

Channel lists (CSV in the generic layout of radio programming tools):
  export-csv FILE OUT.csv         write the channels of FILE (.bin or .json)
  import-csv BASE IN.csv OUT [--renumber]
                                  BASE's settings with the channels of IN.csv, to OUT
                                  (.bin or .json); --renumber fills channels 1.. in file
                                  order; status 3 when some rows were skipped

Radio (serial port from --port, else from SerialPort.dll):
  read [--port DEV] OUT.bin       read the radio into an image file
  write [--port DEV] IN.bin       validate an image file and program the radio with it
        [--verify]                read the radio back after the write and compare
  write --port DEV --port DEV ... IN.bin [--verify]
  write --ports-from FILE IN.bin [--verify]
                                  program several radios at once, each on its own port
                                  (FILE: one port per line, # starts a comment); prints
                                  a table of port, result and time; status 0 only when
                                  every radio was written (and verified)
  ports                           the serial ports to choose from, with their devices
  Every read and write keeps a backup in $XDG_DATA_HOME/velmar/backups
  (VELMAR_BACKUP_DIR overrides it); its path is printed.

Accounts (PermissLevel.dll; passwords from the terminal or one per line on stdin):
  users list                      names and levels
  users add NAME --level LEVEL    LEVEL is user, admin or factory
  users edit NAME --level LEVEL   new level and password
  users passwd NAME               change a password (old, new, confirm)
  users delete NAME
  users first-admin               create the first Admin account when there is none
                                  (random password, printed once)
  login NAME                      print the level digit on success

Options:
  --help                          show this text
  --version                       show the version

Exit status: 0 success, 1 validation, transfer or login failed, 2 usage or file error;
a read or write stopped by SIGINT, SIGTERM or SIGHUP closes the port and exits 128 + the
signal's number (130, 143, 129); a write to several radios exits 1 when any radio failed
and, when stopped, reports each radio that had not finished as stopped.
)";

} // namespace

int main(int argc, char** argv) {
    using namespace velmar::cli;
    // With no arguments there is nothing to look up, so this is a usage error rather than the help
    // text.
    if (argc < 2) {
        return UsageError("missing command");
    }
    const std::string_view command = argv[1];
    // The handler gets only what follows the command: for velmar-cli show a.bin --json, Args holds
    // a.bin and --json.
    const Args args(argv + 2, argv + argc);
    // Checked before the table and only as the first argument; in velmar-cli show --help the
    // --help reaches RunShow as an ordinary argument.
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return kExitOk;
    }
    if (command == "--version") {
        std::cout << "velmar-cli " << velmar::VersionText() << '\n';
        return kExitOk;
    }
    // Each entry ties a command name to a handler whose return value is the exit status.
    struct Entry {
        std::string_view name;
        int (*run)(const Args&);
    };
    // The print entry exists only in builds with VELMAR_CLI_PRINT; elsewhere print is reported as
    // an unknown command, although the help text lists it.
    static constexpr Entry kCommands[] = {
        {"show", RunShow},   {"validate", RunValidate},    {"save", RunSave},
        {"read", RunRead},   {"write", RunWrite},          {"users", RunUsers},
        {"login", RunLogin}, {"export-csv", RunExportCsv}, {"import-csv", RunImportCsv},
        {"diff", RunDiff},   {"ports", RunPorts},
#ifdef VELMAR_CLI_PRINT
        {"print", RunPrint},
#endif
    };
    // Matching is exact and case-sensitive, and at most one handler runs.
    for (const Entry& entry : kCommands) {
        if (entry.name == command) {
            return entry.run(args);
        }
    }
    return UsageError("unknown command '" + std::string(command) + "'");
}
