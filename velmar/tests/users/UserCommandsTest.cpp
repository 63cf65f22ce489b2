/*
 * Drives the built command-line program as a separate process on each call, checking exit codes,
 * standard output, standard error and the account file left in a temporary settings folder. RunCli
 * feeds standard input from a file, so the program never sees a terminal; the last test instead
 * spawns it on a pseudo-terminal to check that password echo is turned off. The tests show exit
 * code 0 for success and 1 for refused input such as a wrong password, a duplicate name or an
 * empty field. They show 2 for usage errors, an overlong password and an account file that cannot
 * be read or written. Several tests also confirm that no password, plain record or hash text is
 * ever printed.
 */
#include "tests/app/TempDir.h"
#include "tests/app/Unprivileged.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The parent environment, copied into the child so it runs as the test does.
extern char** environ;

namespace velmar {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// exitCode stays -1 when the spawn fails; a child ended by a signal reports 128 plus the signal
// number.
struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs velmar-cli as its own process with the settings folder pointed at configDir and
// stdinText as its standard input (a file, so not a terminal).
CliResult RunCli(const std::filesystem::path& configDir, const std::vector<std::string>& args,
                 const std::string& stdinText = "") {
    // Holds the child's in, out and err files, which are read back after it exits.
    TempDir io;
    WriteFile(io / "in", stdinText);
    std::vector<std::string> env;
    // Any inherited VELMAR_CONFIG_DIR is dropped, so the child sees only the entry for configDir
    // appended below.
    for (char** e = environ; *e != nullptr; ++e) {
        if (!std::string_view(*e).starts_with("VELMAR_CONFIG_DIR=")) {
            env.emplace_back(*e);
        }
    }
    env.push_back("VELMAR_CONFIG_DIR=" + configDir.string());
    // envp and argv point into the strings of env and argStore, which must stay alive until
    // posix_spawn returns.
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argStore = {VELMAR_CLI_PATH};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from a file, so the program reads passwords as plain lines, one per
    // prompt.
    posix_spawn_file_actions_addopen(&actions, 0, (io / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (io / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (io / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    CliResult result;
    // The child is waited for only when the spawn succeeded.
    if (posix_spawn(&pid, VELMAR_CLI_PATH, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // For example, a child killed by signal 9 gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadFile(io / "out");
    result.err = ReadFile(io / "err");
    return result;
}

// Returns the text after "password:  " (two spaces) up to the end of that line, or an empty string
// when the label is missing. Without a trailing newline, find returns npos and substr takes the
// rest of the output.
std::string PasswordFromFirstAdmin(const std::string& out) {
    const std::string label = "password:  ";
    const size_t at = out.find(label);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + label.size();
    return out.substr(start, out.find('\n', start) - start);
}

TEST(UserCommands, FirstAdminOnlyOnAFreshInstallation) {
    TempDir dir;
    // On an empty folder, the first-admin command creates an account and prints its generated
    // password.
    const CliResult created = RunCli(dir.Path(), {"users", "first-admin"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const std::string password = PasswordFromFirstAdmin(created.out);
    ASSERT_EQ(password.size(), 16u) << created.out;
    // The new file is private to its owner, and the generated password is not stored in the clear.
    EXPECT_EQ(testing::FileMode(dir / "PermissLevel.dll"), 0600u);
    EXPECT_EQ(ReadFile(dir / "PermissLevel.dll").find(password), std::string::npos);

    // The created account is named "admin", and signing in prints its level digit, 1.
    const CliResult login = RunCli(dir.Path(), {"login", "admin"}, password + "\n");
    EXPECT_EQ(login.exitCode, 0) << login.err;
    EXPECT_EQ(login.out, "1\n");

    const std::string before = ReadFile(dir / "PermissLevel.dll");
    // Once an account exists, a second run still exits 0 but creates nothing, prints no password
    // and leaves the file byte for byte unchanged.
    const CliResult again = RunCli(dir.Path(), {"users", "first-admin"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("no account created"), std::string::npos) << again.out;
    EXPECT_EQ(PasswordFromFirstAdmin(again.out), "");
    EXPECT_EQ(ReadFile(dir / "PermissLevel.dll"), before);
}

TEST(UserCommands, FirstAdminLeavesAnyExistingAccount) {
    TempDir dir;
    WriteFile(dir / "PermissLevel.dll", "[UserPermissLevel]\nOld=0secret\n");
    // Even a single account with a plain record stops first-admin, which exits 0 and leaves the
    // file untouched.
    const CliResult result = RunCli(dir.Path(), {"users", "first-admin"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "PermissLevel.dll"), "[UserPermissLevel]\nOld=0secret\n");
}

TEST(UserCommands, EndToEnd) {
    TempDir dir;
    // Every step runs against this one folder in order, so each step sees the state left by the
    // ones before it.
    WriteFile(dir / "PermissLevel.dll", "[UserPermissLevel]\nOld=0Plain Text\n");
    struct Step {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string out; // "*": not checked
        std::string err; // "*": not checked
    };
    // Bob's password ends in "\r\n" and later logs in with "bob pw\n", so a trailing carriage
    // return is not part of the password. The level is accepted both as "--level factory" and as
    // "--level=admin". For passwd, input lines are old, new and repeat, and a missing or
    // mismatched line gives its own error. An edit without --level keeps Factory, which is why
    // login still prints 2.
    const Step steps[] = {
        {{"users", "list"}, "", 0, "Old\tUser\n", ""},
        {{"login", "old"}, "Plain Text\n", 0, "0\n", ""},
        {{"login", "Old"}, "plain text\n", 1, "", "Incorrect Username or Password.\n"},
        {{"users", "add", "Bob", "--level", "factory"}, "bob pw\r\n", 0, "*", ""},
        {{"users", "add", "Eve", "--level=admin"}, "eve pw\n", 0, "*", ""},
        {{"users", "list"}, "", 0, "Old\tUser\nBob\tFactory\nEve\tAdmin\n", ""},
        {{"login", "BOB"}, "bob pw\n", 0, "2\n", ""},
        {{"users", "add", "bob", "--level", "user"},
         "x\n",
         1,
         "",
         "That Username already exists, please choose another one.\n"},
        {{"users", "add", "Carol", "--level", "user"}, "", 1, "", "The password field is empty.\n"},
        {{"users", "add", "", "--level", "user"}, "", 1, "", "The Username field is empty.\n"},
        {{"users", "add", "a=b", "--level", "user"}, "x\n", 1, "", "*"},
        {{"login", ""}, "x\n", 1, "", "The Username field is empty.\n"},
        {{"login", "Bob"}, "", 1, "", "The password field is empty.\n"},
        {{"login", "Nobody"}, "x\n", 1, "", "Incorrect Username or Password.\n"},
        {{"users", "passwd", "Bob"}, "", 1, "", "The old password field is empty.\n"},
        {{"users", "passwd", "Bob"}, "bob pw\n", 1, "", "The new password field is empty.\n"},
        {{"users", "passwd", "Bob"},
         "bob pw\nnew\n",
         1,
         "",
         "Please type the same password in both password fields.\n"},
        {{"users", "passwd", "Bob"},
         "wrong\nnew\nnew\n",
         1,
         "",
         "The old password field is incorrect.\n"},
        {{"users", "passwd", "Bob"},
         "bob pw\nnew\nnex\n",
         1,
         "",
         "Please type the same password in both password fields.\n"},
        {{"users", "passwd", "bob"}, "bob pw\nnew\nnew\n", 0, "*", ""},
        {{"login", "Bob"}, "new\n", 0, "2\n", ""},
        {{"users", "edit", "BOB"}, "", 1, "", "The password field is empty.\n"},
        {{"users", "edit", "BOB"}, "edited\n", 0, "*", ""},
        {{"login", "Bob"}, "edited\n", 0, "2\n", ""}, // the level stayed Factory
        {{"users", "edit", "Bob", "--level", "user"}, "edited\n", 0, "*", ""},
        {{"users", "edit", "Nobody", "--level", "user"}, "x\n", 1, "", "*"},
        {{"users", "delete", "EVE"}, "", 0, "*", ""},
        {{"users", "delete", "Eve"}, "", 1, "", "*"},
        {{"users", "list"}, "", 0, "Old\tUser\nBob\tUser\n", ""},
    };
    for (const Step& step : steps) {
        std::string trace;
        for (const auto& a : step.args) {
            trace += a + " ";
        }
        SCOPED_TRACE(trace);
        const CliResult result = RunCli(dir.Path(), step.args, step.input);
        EXPECT_EQ(result.exitCode, step.exitCode) << result.err;
        if (step.out != "*") {
            EXPECT_EQ(result.out, step.out);
        }
        if (step.err != "*") {
            EXPECT_EQ(result.err, step.err);
        }
        // After every step, neither output stream may contain a password, the plain record or any
        // part of a hash.
        for (const std::string secret : {"bob pw", "eve pw", "Plain Text", "edited", "$argon2"}) {
            EXPECT_EQ(result.out.find(secret), std::string::npos) << "printed: " << secret;
            EXPECT_EQ(result.err.find(secret), std::string::npos) << "printed: " << secret;
        }
    }
    const std::string file = ReadFile(dir / "PermissLevel.dll");
    // Old's plain record was replaced at its successful sign-in.
    EXPECT_EQ(file.find("Plain Text"), std::string::npos) << "rehashed at sign-in";
    EXPECT_EQ(file.find("edited"), std::string::npos);
    EXPECT_EQ(testing::FileMode(dir / "PermissLevel.dll"), 0600u);
}

TEST(UserCommands, UsageErrors) {
    TempDir dir;
    // Each call gets "pw\n" on standard input, so the exit code 2 comes from the arguments and not
    // from a missing password, which gives 1. None of them writes to stdout or creates the file.
    const std::vector<std::vector<std::string>> cases = {
        {"users"},
        {"users", "frob"},
        {"users", "list", "extra"},
        {"users", "add", "Carol"},
        {"users", "add", "Carol", "--level", "boss"},
        {"users", "add", "Carol", "--level"},
        {"users", "add", "Carol", "Dave", "--level", "user"},
        {"users", "passwd"},
        {"users", "delete"},
        {"users", "passwd", "Bob", "--level", "user"},
        {"login"},
        {"login", "Bob", "secret"}, // a password is never taken from the command line
        {"users", "first-admin", "now"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size() > 1 ? args[1] : args[0]);
        const CliResult result = RunCli(dir.Path(), args, "pw\n");
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "PermissLevel.dll"));
}

TEST(UserCommands, OverlongPasswordIsRefused) {
    TempDir dir;
    // 5000 characters with no newline are refused with 2 and no file is created.
    const CliResult result =
        RunCli(dir.Path(), {"users", "add", "Carol", "--level", "user"}, std::string(5000, 'p'));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "PermissLevel.dll"));
}

// Run as an unprivileged user: root may write any file.
TEST(UserCommands, ReadOnlyAccountFileIsNotReplaced) {
    TempDir dir;
    testing::OpenToEveryone(dir.Path());
    const auto file = dir / "PermissLevel.dll";
    const std::string before = "[UserPermissLevel]\nOld=0Secret\n";
    WriteFile(file, before);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // RunCli runs inside the unprivileged process. The result is "2 names the file" on success, or
    // else the actual error text, so a failure shows why.
    const auto run = testing::RunUnprivileged([&] {
        const CliResult added =
            RunCli(dir.Path(), {"users", "add", "Bob", "--level", "user"}, "pw\n");
        return std::to_string(added.exitCode) + (added.err.find(file.string()) != std::string::npos
                                                     ? " names the file"
                                                     : " " + added.err);
    });
    if (!run.ran) {
        GTEST_SKIP() << run.output;
    }
    EXPECT_EQ(run.output, "2 names the file");
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(testing::FileMode(file), 0444u);
}

// An account file that cannot be read is not an empty one: list, edit and delete say why.
TEST(UserCommands, UnreadableAccountFileIsReported) {
    const std::vector<std::string> commands[] = {
        {"users", "list"}, {"users", "edit", "Old"}, {"users", "delete", "Old"}};
    {
        // A folder in place of the file must be reported as unreadable, with "not a regular file",
        // and print nothing.
        SCOPED_TRACE("a folder in the file's place");
        TempDir dir;
        std::filesystem::create_directory(dir / "PermissLevel.dll");
        for (const auto& args : commands) {
            const CliResult result = RunCli(dir.Path(), args, "pw\n");
            EXPECT_EQ(result.exitCode, 2) << args[1];
            EXPECT_NE(result.err.find("cannot read the account file"), std::string::npos)
                << result.err;
            EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
            EXPECT_EQ(result.out, "");
        }
    }
    SCOPED_TRACE("a file its user may not read");
    TempDir dir;
    testing::OpenToEveryone(dir.Path());
    const auto file = dir / "PermissLevel.dll";
    WriteFile(file, "[UserPermissLevel]\nOld=0Secret\n");
    // Mode 0000 keeps the unprivileged user from reading, so each command must exit 2 with
    // "Permission denied".
    ASSERT_EQ(::chmod(file.c_str(), 0000), 0);
    const auto run = testing::RunUnprivileged([&] {
        std::string seen;
        for (const auto& args : commands) {
            const CliResult result = RunCli(dir.Path(), args, "pw\n");
            seen += args[1] + " " + std::to_string(result.exitCode) +
                    (result.err.find("Permission denied") != std::string::npos ? " denied\n"
                                                                               : " " + result.err);
        }
        return seen;
    });
    if (!run.ran) {
        GTEST_SKIP() << run.output;
    }
    EXPECT_EQ(run.output, "list 2 denied\nedit 2 denied\ndelete 2 denied\n");
}

TEST(UserCommands, UnwritableAccountFileIsReported) {
    TempDir dir;
    std::filesystem::create_directory(dir / "PermissLevel.dll");
    // With a folder in the file's place, first-admin must fail with 2 and name the file. It must
    // also print no password, since no account exists to use it.
    const CliResult result = RunCli(dir.Path(), {"users", "first-admin"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("PermissLevel.dll"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("password"), std::string::npos) << "no password for no account";
}

} // namespace
} // namespace velmar

namespace velmar {
namespace {

// Reads what the terminal shows until text appears or the program closes the terminal.
std::string ReadTerminalUntil(int master, const std::string& text) {
    std::string shown;
    char buffer[256];
    // Each poll waits up to 20000 ms. The loop ends when the text has been seen, or when read
    // returns 0 or an error, as it can once the child has closed its side.
    while (shown.find(text) == std::string::npos) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) {
            break; // a hung program fails the checks below instead of hanging the test
        }
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        shown.append(buffer, static_cast<size_t>(got));
    }
    return shown;
}

// All three standard streams of the child are the terminal side of a pseudo-terminal, so the
// program prompts on a terminal and must hide what is typed.
TEST(UserCommands, PasswordFromATerminalIsNotEchoed) {
    TempDir dir;
    WriteFile(dir / "PermissLevel.dll", "[UserPermissLevel]\nAdmin=1Tr0ub4dor\n");
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);

    std::string envEntry = "VELMAR_CONFIG_DIR=" + dir.Path().string();
    std::vector<std::string> env;
    // The whole environment is copied here and the config entry is appended after it.
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    env.push_back(envEntry);
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string cli = VELMAR_CLI_PATH;
    std::string login = "login";
    std::string name = "Admin";
    char* argv[] = {cli.data(), login.data(), name.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, slave.c_str(), O_RDWR, 0);
    }
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VELMAR_CLI_PATH, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The password is typed only once the prompt has appeared, so it cannot arrive before echo is
    // switched off.
    std::string shown = ReadTerminalUntil(master, "Password: ");
    const std::string typed = "Tr0ub4dor\n";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // This collects everything else the program shows until it closes the terminal or the poll
    // times out.
    shown += ReadTerminalUntil(master, "<end>");
    int status = 0;
    ::waitpid(pid, &status, 0);
    termios after{};
    // The terminal modes are read after the child exits, to confirm it turned echo back on.
    const bool haveModes = ::tcgetattr(master, &after) == 0;
    ::close(master);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_NE(shown.find("Password: "), std::string::npos) << shown;
    // With echo on, the typed password would appear in the captured text.
    EXPECT_EQ(shown.find("Tr0ub4dor"), std::string::npos) << "echoed: " << shown;
    // Terminal output processing turns the printed "\n" after the level digit into "\r\n".
    EXPECT_NE(shown.find("1\r\n"), std::string::npos) << shown;
    if (haveModes) {
        EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo is back on";
    }
}

} // namespace
} // namespace velmar
