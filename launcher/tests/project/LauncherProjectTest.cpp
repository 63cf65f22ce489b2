/*
 * Tests the helpers the launcher uses at start-up: cutting a program path down to its folder,
 * making a folder absolute against the current directory, reading the log switch from the
 * arguments, and loading a project with logging on. Each table test runs one function over its
 * cases and prints the input when a case fails. The log tests share global logging state, so they
 * reset it before each case and turn logging off at the end, leaving later tests with logging off.
 */
#include "project/LauncherProject.h"

#include "TempDisc.h"
#include "support/LauncherLogging.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace lumora {
namespace {

// The folder of a program at the root stays "/" rather than becoming empty, and a bare name
// without any slash gives ".".
TEST(BaseFolderOfProgram, DropsTheFileNameAndTheTrailingSlash) {
    struct Case {
        const char* program;
        const char* expected;
    } const cases[] = {
        {"/media/cdrom/LumoraMenuLauncher", "/media/cdrom"},
        {"/LumoraMenuLauncher", "/"},
        {"/media/disc one/bin/launcher", "/media/disc one/bin"},
        {"launcher", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseFolderOfProgram(c.program), c.expected) << c.program;
}

TEST(AbsoluteFolder, TakesARelativeFolderInTheCurrentOne) {
    // Read once so that the expected values for relative folders hold in whatever directory the
    // tests run.
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::string folder;
        std::string expected;
    } const cases[] = {
        {"/media/cdrom", "/media/cdrom"},
        {"/", "/"},
        {"/media/../cdrom/./x", "/media/../cdrom/./x"}, // absolute: as it is
        {"", ""},
        {".", cwd},
        {"disc", cwd + "/disc"},
        {"./disc/../disc two/", cwd + "/disc two"},
    };
    // Relative folders are joined to the current one and normalised: "./disc/../disc two/" loses
    // its dot segments and trailing slash. Absolute folders come back untouched, even with ".."
    // inside, and "" stays "".
    for (const auto& c : cases)
        EXPECT_EQ(AbsoluteFolder(c.folder), c.expected) << c.folder;
}

// The cases pin the switch rules: "-" or "/" with any letter case, a value required after the
// colon, and the first log switch decides even when it has no value ("-log" before "-log:x.txt"
// keeps logging off). A relative name is joined to the current folder without normalising.
TEST(ApplyLogSwitch, TurnsLoggingOnOnlyWithAFileName) {
    struct Case {
        std::vector<std::string> args;
        bool logging;
        const char* fileName;
    } const cases[] = {
        {{}, false, nullptr},
        {{"-log"}, false, nullptr},
        {{"-log:"}, false, nullptr},
        {{"-log", "-log:x.txt"}, false, nullptr},
        {{"-logfile:x.txt"}, false, nullptr},
        {{"-LOG:run.log"}, true, "{CWD}/run.log"},
        {{"/log:run.log", "-log:other.log"}, true, "{CWD}/run.log"},
        {{"-log:logs/../run.log"}, true, "{CWD}/logs/../run.log"},
        {{"-log:/var/tmp/run.log"}, true, "/var/tmp/run.log"},
    };
    const std::string cwd = std::filesystem::current_path().string();
    for (const auto& c : cases) {
        SetLogging(false);
        // A known name is set before each case, so a case that turns nothing on can be seen to
        // leave the name alone.
        LauncherLog().SetFileName("default.LOG");
        EXPECT_EQ(ApplyLogSwitch(c.args), c.logging) << (c.args.empty() ? "" : c.args[0]);
        std::string expected = c.fileName ? c.fileName : "default.LOG";
        // "{CWD}" is five characters long, and it is replaced by the current folder.
        if (expected.starts_with("{CWD}"))
            expected.replace(0, 5, cwd);
        EXPECT_EQ(LauncherLog().FileName(), expected);
    }
    SetLogging(false);
}

// The log is searched for these three lines in sequence rather than matched whole, because other
// lines such as the log header come before them.
TEST(LoadLauncherProject, LogsTheBaseFolderBeforeReading) {
    test::TempDisc disc;
    disc.Write("AUTORUN.INF", "[Lumora Info]\nMenuEntries.Count=1\n");
    EnableLogging(disc / "run.log");
    TAutoRunProject project;
    LoadLauncherProject(project, disc.Path());
    // Logging is turned off before the checks, so a failing expectation cannot leave it on for the
    // tests that follow.
    SetLogging(false);
    EXPECT_EQ(project.BaseFolder(), disc.Path());
    EXPECT_TRUE(project.HasMenu());
    const std::string log = test::ReadWholeFile(disc / "run.log");
    const std::string expected = "Base folder: " + disc.Path() +
                                 "\r\nAutoRun.inf: " + (disc / "AUTORUN.INF") +
                                 "\r\nItems count: 0\r\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
}

} // namespace
} // namespace lumora
