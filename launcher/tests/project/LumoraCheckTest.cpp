#include "TempDisc.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lumora {
namespace {

using test::ReadWholeFile;
using test::TempDisc;

const std::string kDiscs = LUMORA_TEST_DATA_DIR "/project";
const std::string kGolden = kDiscs + "/golden";

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs lumora-check in folder with the given arguments, collecting its output in files
// (standard output goes to stdoutPath instead when one is given).
RunResult RunCheck(const std::vector<std::string>& args, const std::string& folder = kDiscs,
                   const std::string& stdoutPath = "") {
    TempDisc scratch;
    const std::string outFile = stdoutPath.empty() ? scratch / "out" : stdoutPath;
    const std::string errFile = scratch / "err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(folder.c_str()))
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(LUMORA_CHECK_PATH)};
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(LUMORA_CHECK_PATH, argv.data());
        _exit(127);
    }
    RunResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (stdoutPath.empty())
        result.out = ReadWholeFile(outFile);
    result.err = ReadWholeFile(errFile);
    return result;
}

// Compares with a golden file; LUMORA_UPDATE_GOLDEN=1 rewrites the golden file instead.
void ExpectGolden(const std::string& actual, const std::string& name) {
    const std::string path = kGolden + "/" + name;
    if (std::getenv("LUMORA_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadWholeFile(path)) << "golden file " << path;
}

// Log lines after the header, with CR LF turned into LF.
std::string LogBody(const std::string& path) {
    std::string text = ReadWholeFile(path);
    std::string out;
    for (char c : text) {
        if (c != '\r')
            out += c;
    }
    const auto headerEnd = out.find('\n');
    EXPECT_TRUE(out.starts_with("*** Log for ")) << out;
    return headerEnd == std::string::npos ? out : out.substr(headerEnd + 1);
}

TEST(LumoraCheck, PrintsTheProjectOfEachDisc) {
    struct Case {
        const char* disc;
        int exitCode;
    } const cases[] = {
        {"full", 0},
        {"upper", 0},
        {"no_inf", 0},
        {"unknown_action", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc);
        const RunResult result = RunCheck({c.disc});
        EXPECT_EQ(result.exitCode, c.exitCode);
        ExpectGolden(result.out, std::string(c.disc) + ".json");
        ExpectGolden(result.err, std::string(c.disc) + ".stderr");
    }
}

TEST(LumoraCheck, WritesTheLauncherLogLines) {
    struct Case {
        const char* disc;
        const char* logSwitch;
    } const cases[] = {
        {"full", "-log:"},
        {"upper", "/LOG:"},
        {"no_inf", "-Log:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc);
        TempDisc logDir;
        const std::string logFile = logDir / "check.log";
        const RunResult result = RunCheck({c.logSwitch + logFile, c.disc});
        EXPECT_EQ(result.exitCode, 0);
        ExpectGolden(LogBody(logFile), std::string(c.disc) + ".log");
    }
}

TEST(LumoraCheck, LogsTheLoadErrorAsAnExceptionLine) {
    TempDisc logDir;
    const RunResult result = RunCheck({"unknown_action", "-log:" + (logDir / "check.log")});
    EXPECT_EQ(result.exitCode, 1);
    const std::string body = LogBody(logDir / "check.log");
    EXPECT_TRUE(body.starts_with("Base folder: unknown_action\nAutoRun.inf: "
                                 "unknown_action/autorun.inf\nItems count: 1\n"
                                 "Starting Items Count: 1\nEntries count: 1\nItems count: 1\n"
                                 "[!] Exception occured "))
        << body;
    EXPECT_NE(body.find("EAutoRunError"), std::string::npos) << body;
    EXPECT_NE(body.find("Unknown autorun action"), std::string::npos) << body;
}

TEST(LumoraCheck, RelativeLogNameIsInTheCurrentFolder) {
    TempDisc work;
    const RunResult result = RunCheck({"-log:run.log", kDiscs + "/upper"}, work.Path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(work / "run.log"));
}

TEST(LumoraCheck, LogSwitchWithoutValueWritesNoLog) {
    for (const char* logSwitch : {"-log", "-log:"}) {
        TempDisc work;
        const RunResult result =
            RunCheck({logSwitch, "-log:late.log", kDiscs + "/upper"}, work.Path());
        EXPECT_EQ(result.exitCode, 0) << logSwitch;
        EXPECT_TRUE(std::filesystem::is_empty(work.Path())) << logSwitch;
    }
}

TEST(LumoraCheck, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } const cases[] = {
        {{},
         "usage: lumora-check DISC_FOLDER [-log:FILE] [--run N|start]\n"
         "       lumora-check --icon FILE[,INDEX] [--save-icon OUT]\n"},
        {{"-log:x.log"},
         "usage: lumora-check DISC_FOLDER [-log:FILE] [--run N|start]\n"
         "       lumora-check --icon FILE[,INDEX] [--save-icon OUT]\n"},
        {{"full", "upper"}, "lumora-check: more than one disc folder\n"},
        {{"full", "-verbose"}, "lumora-check: unknown switch -verbose\n"},
        {{"nowhere"}, "lumora-check: nowhere is not a folder\n"},
        {{"full/autorun.inf"}, "lumora-check: full/autorun.inf is not a folder\n"},
    };
    for (const auto& c : cases) {
        const RunResult result = RunCheck(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(LumoraCheck, FailedOutputIsAnError) {
    const RunResult result = RunCheck({"full"}, kDiscs, "/dev/full");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("lumora-check: cannot write the project to the standard output\n"),
              std::string::npos)
        << result.err;
}

// A byte-order mark before text that is not UTF-8: the first section still loads, and the
// author learns that the file was read as Windows-1252.
TEST(LumoraCheck, WarnsWhenTheFileIsNotUtf8) {
    TempDisc disc;
    std::ofstream(disc / "autorun.inf", std::ios::binary)
        << "\xEF\xBB\xBF[Lumora Info]\r\nWindowTitle=Caf\xE9\r\n[MenuEntries]\r\nCount=0\r\n";
    const RunResult result = RunCheck({disc.Path()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Caf\xC3\xA9"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("not UTF-8: " + (disc / "autorun.inf")), std::string::npos)
        << result.err;
}

// What Windows Notepad saves as "Unicode" is read as such, without a warning.
TEST(LumoraCheck, ReadsUtf16WithoutAWarning) {
    TempDisc disc;
    std::ofstream(disc / "autorun.inf", std::ios::binary)
        << std::string("\xFF\xFE[\0L\0u\0m\0o\0r\0a\0 \0I\0n\0f\0o\0]\0\r\0\n\0"
                       "W\0i\0n\0d\0o\0w\0T\0i\0t\0l\0e\0=\0\xAC\x20\r\0\n\0",
                       62);
    const RunResult result = RunCheck({disc.Path()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\xE2\x82\xAC"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("not UTF-8"), std::string::npos) << result.err;
}

TEST(LumoraCheck, AbsoluteFolderWithTrailingSlash) {
    const RunResult result = RunCheck({kDiscs + "/upper/"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("\"BaseFolder\": \"" + kDiscs + "/upper\""), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\"CDIconFile\": \"" + kDiscs + "/upper/DISC.ICO\""),
              std::string::npos)
        << result.out;
}

} // namespace
} // namespace lumora
