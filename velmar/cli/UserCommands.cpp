/*
 * Implements the users subcommands and login for the command line. Each parses a name and an
 * optional level, reads passwords with ReadPassword and passes them to an account check that
 * returns a write error, an acceptance flag and a message. Outcomes map to exit statuses in one
 * order: a write error gives kExitUsage, a refusal prints the message and gives kExitFailed,
 * anything else prints a line on stdout and gives kExitOk. While a password is typed on a
 * terminal, echo is off, and SIGINT or SIGTERM put it back before the process ends.
 */
#include "CliCommands.h"
#include "app/IniDocument.h"
#include "users/AccountDialogs.h"
#include "users/Accounts.h"
#include "users/PasswordRecord.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace velmar::cli {
namespace {

// A password longer than this is refused unread: input is bounded.
constexpr size_t kMaxPasswordLength = 1024;
// Length passed to RandomPassword for the generated first Admin password.
constexpr size_t kFirstAdminPasswordLength = 16;

// Terminal settings saved by ReadPassword; global so that the signal handler can put them back.
termios savedTerminal{};
// Nonzero only while echo is off; a volatile sig_atomic_t, so the handler can read it.
volatile std::sig_atomic_t echoIsOff = 0;

// Puts echo back if it is off, then restores the default action and raises the signal again, so
// the process still ends as that signal would end it.
void RestoreEchoAndExit(int signal) {
    if (echoIsOff != 0) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Reads one password: from the terminal without echo, or one line of standard input when
// that is not a terminal (scripts give the passwords in the order they are asked for). A
// missing line reads as an empty password. Nothing when the line is too long.
std::optional<std::string> ReadPassword(const char* prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    if (terminal) {
        // Echo goes off before the prompt shows, so nothing typed after it is echoed.
        if (::tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
            termios quiet = savedTerminal;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // Handlers are set before echo goes off, so a signal in between finds echoIsOff 0 and
            // just re-raises; they stay set afterwards, where echoIsOff is 0 again.
            std::signal(SIGINT, RestoreEchoAndExit);
            std::signal(SIGTERM, RestoreEchoAndExit);
            // TCSAFLUSH also discards input typed but not yet read; echoIsOff becomes 1 only if
            // the change took effect.
            echoIsOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0 ? 1 : 0;
        }
        std::cerr << prompt << std::flush;
    }
    std::string line;
    bool tooLong = false;
    for (;;) {
        const int c = std::cin.get();
        if (c == std::char_traits<char>::eof() || c == '\n') {
            break;
        }
        // At most kMaxPasswordLength + 1 characters are kept; the rest of an overlong line is
        // still consumed, so the next read starts on the next line.
        if (line.size() < kMaxPasswordLength + 1) {
            line += static_cast<char>(c);
        } else {
            tooLong = true;
        }
    }
    if (terminal) {
        if (echoIsOff != 0) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
            echoIsOff = 0;
        }
        std::cerr << '\n';
    }
    // A CRLF line end leaves a trailing \r, which is dropped before the length check: 1024
    // characters plus \r are stored as 1025, cut to 1024 and accepted.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    // tooLong covers lines past 1025 characters; a line of exactly 1025 is caught by the size
    // check.
    if (tooLong || line.size() > kMaxPasswordLength) {
        return std::nullopt;
    }
    return line;
}

int PasswordTooLong() {
    return UsageError("password longer than " + std::to_string(kMaxPasswordLength) + " characters");
}

// The dialog's message for a refused input: on stderr, exit status 1.
int Refused(std::string_view message) {
    std::cerr << message << '\n';
    return kExitFailed;
}

// A failure to save the account file exits with kExitUsage, as the other file errors here do.
int WriteFailed(const std::string& error) {
    std::cerr << "velmar-cli: cannot write the account file: " << error << '\n';
    return kExitUsage;
}

// An account file that is there but cannot be read must not look like one without accounts.
std::optional<int> UnreadableAccountFile() {
    if (const auto problem = AccountFileProblem()) {
        std::cerr << "velmar-cli: cannot read the account file: " << *problem << '\n';
        return kExitUsage;
    }
    return std::nullopt;
}

// Maps level names to the indices 0, 1 and 2, compared with IniNamesEqual; any other text gives
// nothing.
std::optional<int> ParseLevel(std::string_view text) {
    if (IniNamesEqual(text, "user")) {
        return 0;
    }
    if (IniNamesEqual(text, "admin")) {
        return 1;
    }
    if (IniNamesEqual(text, "factory")) {
        return 2;
    }
    return std::nullopt;
}

// NAME and an optional --level LEVEL (also --level=LEVEL).
struct NameAndLevel {
    std::string name;
    std::optional<int> level;
    std::string error;
};

// The first argument that is not an option is the name, and a second one is an error. With
// levelAllowed false, --level counts as an unknown option. A bare "--" is not an option and is
// taken as a name. When --level is given twice the last wins: "x --level user --level=admin" gives
// level 1.
NameAndLevel ParseNameAndLevel(const Args& args, bool levelAllowed) {
    NameAndLevel parsed;
    bool haveName = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<std::string> levelText;
        if (levelAllowed && arg == "--level") {
            if (i + 1 >= args.size()) {
                parsed.error = "--level needs a value: user, admin or factory";
                return parsed;
            }
            levelText = args[++i];
        } else if (levelAllowed && arg.starts_with("--level=")) {
            // 8 is the length of "--level=", so "--level=admin" yields "admin"; "--level=" alone
            // yields empty text, which is refused as an unknown level.
            levelText = arg.substr(8);
        } else if (arg.starts_with("--") && arg.size() > 2) {
            parsed.error = "unknown option '" + arg + "'";
            return parsed;
        } else if (!haveName) {
            parsed.name = arg;
            haveName = true;
            // continue skips the level parsing below, which runs only after a --level form has set
            // levelText.
            continue;
        } else {
            parsed.error = "unexpected argument '" + arg + "'";
            return parsed;
        }
        parsed.level = ParseLevel(*levelText);
        if (!parsed.level) {
            parsed.error = "unknown level '" + *levelText + "': use user, admin or factory";
            return parsed;
        }
    }
    if (!haveName) {
        parsed.error = "missing user name";
    }
    return parsed;
}

// The readability check comes first, so an unreadable file is an error rather than an empty list;
// each account prints as name and level text, tab-separated.
int RunList(const Args& args) {
    if (!args.empty()) {
        return UsageError("users list takes no arguments");
    }
    if (const auto failed = UnreadableAccountFile()) {
        return *failed;
    }
    for (const AccountEntry& entry : ListAccounts()) {
        std::cout << entry.name << '\t' << entry.levelText << '\n';
    }
    return kExitOk;
}

int RunAdd(const Args& args) {
    const NameAndLevel parsed = ParseNameAndLevel(args, true);
    if (!parsed.error.empty()) {
        return UsageError("users add: " + parsed.error);
    }
    // Unlike edit, add has no existing level to keep, so --level is required.
    if (!parsed.level) {
        return UsageError("users add: --level user|admin|factory is required");
    }
    const auto password = ReadPassword("Password: ");
    if (!password) {
        return PasswordTooLong();
    }
    // writeError is tested before accepted, so a failed save is reported as such even when the
    // input passed the check.
    const AddUserOutcome outcome = AddUserCheck(parsed.name, *password, *parsed.level);
    if (!outcome.writeError.empty()) {
        return WriteFailed(outcome.writeError);
    }
    if (!outcome.accepted) {
        return Refused(outcome.message);
    }
    std::cout << "Added " << parsed.name << " ("
              << LevelText(std::string(1, LevelDigitOfIndex(*parsed.level))) << ").\n";
    return kExitOk;
}

int RunEdit(const Args& args) {
    const NameAndLevel parsed = ParseNameAndLevel(args, true);
    if (!parsed.error.empty()) {
        return UsageError("users edit: " + parsed.error);
    }
    if (const auto failed = UnreadableAccountFile()) {
        return *failed;
    }
    // An empty value means there is no such account; when --level is absent, the level index is
    // taken from this value.
    const std::string value = ReadAccount(parsed.name);
    if (value.empty()) {
        std::cerr << "velmar-cli: no account named '" << parsed.name << "'\n";
        return kExitFailed;
    }
    // As in the Edit dialog, the level stays as it is unless another one is chosen.
    const int level = parsed.level.value_or(LevelIndexOfValue(value));
    const auto password = ReadPassword("Password: ");
    if (!password) {
        return PasswordTooLong();
    }
    const EditUserOutcome outcome = EditUserCheck(parsed.name, *password, level);
    if (!outcome.writeError.empty()) {
        return WriteFailed(outcome.writeError);
    }
    if (!outcome.accepted) {
        return Refused(outcome.message);
    }
    std::cout << "Changed " << parsed.name << " ("
              << LevelText(std::string(1, LevelDigitOfIndex(level))) << ").\n";
    return kExitOk;
}

int RunPasswd(const Args& args) {
    const NameAndLevel parsed = ParseNameAndLevel(args, false);
    if (!parsed.error.empty()) {
        return UsageError("users passwd: " + parsed.error);
    }
    // All three passwords are read before any check, so a script must supply three lines; any one
    // that is too long ends the command at once.
    const auto oldPassword = ReadPassword("Old password: ");
    if (!oldPassword) {
        return PasswordTooLong();
    }
    const auto newPassword = ReadPassword("New Password: ");
    if (!newPassword) {
        return PasswordTooLong();
    }
    const auto confirmation = ReadPassword("Confirm new password: ");
    if (!confirmation) {
        return PasswordTooLong();
    }
    const ChangePasswordOutcome outcome =
        ChangePasswordCheck(parsed.name, *oldPassword, *newPassword, *confirmation);
    if (!outcome.writeError.empty()) {
        return WriteFailed(outcome.writeError);
    }
    if (!outcome.accepted) {
        return Refused(outcome.message);
    }
    std::cout << "Password changed.\n";
    return kExitOk;
}

int RunDelete(const Args& args) {
    const NameAndLevel parsed = ParseNameAndLevel(args, false);
    if (!parsed.error.empty()) {
        return UsageError("users delete: " + parsed.error);
    }
    if (const auto failed = UnreadableAccountFile()) {
        return *failed;
    }
    // Existence is checked by comparing each listed name with IniNamesEqual before deleting, so a
    // missing account gets kExitFailed and a message rather than a write error.
    bool found = false;
    for (const AccountEntry& entry : ListAccounts()) {
        found = found || IniNamesEqual(entry.name, parsed.name);
    }
    if (!found) {
        std::cerr << "velmar-cli: no account named '" << parsed.name << "'\n";
        return kExitFailed;
    }
    std::string error;
    if (!DeleteAccount(parsed.name, &error)) {
        return WriteFailed(error);
    }
    std::cout << "Deleted " << parsed.name << ".\n";
    return kExitOk;
}

// Gives a fresh installation its one Admin account; never touches an existing one.
int RunFirstAdmin(const Args& args) {
    if (!args.empty()) {
        return UsageError("users first-admin takes no arguments");
    }
    // With any account present, nothing is created and the exit is still kExitOk, so a repeated
    // run is not an error.
    if (AnyAccountExists()) {
        std::cout << "Accounts exist already in " << AccountFilePath() << "; no account created.\n";
        return kExitOk;
    }
    const std::string password = RandomPassword(kFirstAdminPasswordLength);
    std::string error;
    // An empty random password counts as a failure; error is then empty, so a fixed text is
    // printed instead.
    if (password.empty() || !CreateAccount("Admin", kLevelAdmin, password, &error)) {
        return WriteFailed(error.empty() ? "no random password" : error);
    }
    std::cout << "Created the first account in " << AccountFilePath() << ":\n"
              << "  user name: Admin\n  level:     Admin\n  password:  " << password << '\n'
              << "The password is shown only this once. Change it with: velmar-cli users "
                 "passwd Admin\n";
    return kExitOk;
}

} // namespace

int RunUsers(const Args& args) {
    if (args.empty()) {
        return UsageError("users: missing subcommand (list, add, edit, passwd, delete, "
                          "first-admin)");
    }
    const std::string& sub = args.front();
    // rest drops the subcommand, so each handler sees only its own arguments.
    const Args rest(args.begin() + 1, args.end());
    if (sub == "list") {
        return RunList(rest);
    }
    if (sub == "add") {
        return RunAdd(rest);
    }
    if (sub == "edit") {
        return RunEdit(rest);
    }
    if (sub == "passwd") {
        return RunPasswd(rest);
    }
    if (sub == "delete") {
        return RunDelete(rest);
    }
    if (sub == "first-admin") {
        return RunFirstAdmin(rest);
    }
    return UsageError("users: unknown subcommand '" + sub + "'");
}

int RunLogin(const Args& args) {
    const NameAndLevel parsed = ParseNameAndLevel(args, false);
    if (!parsed.error.empty()) {
        return UsageError("login: " + parsed.error);
    }
    const auto password = ReadPassword("Password: ");
    if (!password) {
        return PasswordTooLong();
    }
    const LoginOutcome outcome = LoginCheck(parsed.name, *password);
    if (!outcome.accepted) {
        return Refused(outcome.message);
    }
    // On success only the level digit from the outcome is printed, on stdout.
    std::cout << outcome.levelDigit << '\n';
    return kExitOk;
}

} // namespace velmar::cli
