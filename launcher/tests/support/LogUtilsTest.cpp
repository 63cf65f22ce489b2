/*
 * Tests the log file writer and the process-wide logging switches built on it. Each TLogFile test
 * fixes the program path and the clock through Prepare, writes lines, then compares the bytes on
 * disk with expected text or a golden file. Together the tests pin the rules: a header line comes
 * before an object's first line, every line ends in CR LF, a file that cannot be opened or written
 * loses its lines without an error, and a relative name is resolved against the current folder at
 * each write. The LauncherLogging test uses the global logger and changes the current folder,
 * which CurrentFolder puts back.
 */
#include "support/LogUtils.h"

#include "TestFiles.h"
#include "support/ConfigUtils.h"
#include "support/LauncherLogging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {
namespace {

using test::DataFile;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// std::tm counts years from 1900 and months from 0, so At(2026, 3, 4, ...) stores tm_year 126 and
// tm_mon 2; fields not set here stay zero.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

// Pins the two inputs of the header line, so the expected "*** Log for ... started ..." text does
// not depend on the real program or clock.
void Prepare(TLogFile& log, std::tm now) {
    log.SetProgramPath("/media/cdrom/LumoraMenuLauncher");
    log.SetClock([now] { return now; });
}

// The golden file holds the output of both objects in turn: the first run's header and lines, then
// the second run's own header and its one line.
TEST(LogFile, WritesHeaderLinesAndExceptionLines) {
    TempDir dir;
    const std::string path = dir.File("run.log");
    {
        TLogFile log(path);
        Prepare(log, At(2026, 3, 4, 5, 6, 7));
        log.Start();
        log.Start(); // once per process
        log.WriteLine("Base folder: /media/cdrom");
        log.WriteFmt("Items count: %d", 3);
        log.LogException(EAppIniError("No application key specified"));
        log.LogException(std::runtime_error("Ends with a stop."));
    }
    {
        TLogFile second(path); // a second run appends, with its own header
        Prepare(second, At(2026, 3, 4, 0, 0, 0));
        second.WriteLine("second run"); // the first write brings the header
    }
    EXPECT_EQ(ReadFile(path), ReadFile(DataFile("log.golden")));
}

TEST(LogFile, FormatsDateAndTime) {
    const struct {
        std::tm time;
        const char* expected;
    } cases[] = {
        {At(2026, 12, 31, 23, 59, 59), "2026-12-31 23:59:59"},
        {At(2026, 1, 2, 0, 0, 0), "2026-01-02"}, // midnight leaves the time out
        {At(2026, 1, 2, 0, 0, 1), "2026-01-02 00:00:01"},
        {At(1999, 7, 8, 12, 0, 0), "1999-07-08 12:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLogFile::FormatDateTime(c.time), c.expected);
}

// Each bad name fails differently: a folder, a path under a plain file, a missing folder, a path
// under a /proc file, /dev/full (opens, but writes fail), and the empty name. A failed write must
// leave HeaderWritten false, so the header is still written when SetFileName later points at a
// usable file.
TEST(LogFile, UnwritableNamesLoseLinesSilentlyAndLaterWritesTryAgain) {
    TempDir dir;
    WriteFile(dir.File("plain"), "x");
    const std::string bad[] = {dir.Path().string(),
                               dir.File("plain/run.log"),
                               dir.File("missing/run.log"),
                               "/proc/version/run.log",
                               "/dev/full",
                               ""};
    for (const auto& name : bad) {
        TLogFile log(name);
        Prepare(log, At(2026, 3, 4, 5, 6, 7));
        log.Start();
        log.WriteLine("lost");
        log.LogException(std::runtime_error("lost too"));
        EXPECT_FALSE(log.HeaderWritten()) << name;
        log.SetFileName(dir.File("good.log"));
        log.WriteLine("kept");
        EXPECT_TRUE(log.HeaderWritten());
        EXPECT_EQ(ReadFile(dir.File("good.log")),
                  "*** Log for /media/cdrom/LumoraMenuLauncher started 2026-03-04 05:06:07\r\n"
                  "kept\r\n");
        ::unlink(dir.File("good.log").c_str());
    }
    // Opening "plain/run.log" must not touch the plain file itself.
    EXPECT_EQ(ReadFile(dir.File("plain")), "x");
}

// With no reader, opening a FIFO for writing can block; the test only finishes if the open does
// not wait, and nothing counts as written.
TEST(LogFile, FifoWithoutReaderDoesNotBlock) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TLogFile log(fifo);
    log.WriteLine("nobody reads this");
    EXPECT_FALSE(log.HeaderWritten());
}

// Restores the process's current folder when it goes out of scope, so a test that changes it
// leaves later tests unaffected even when an expectation fails.
class CurrentFolder {
  public:
    CurrentFolder() : saved_(std::filesystem::current_path()) {}
    ~CurrentFolder() { std::filesystem::current_path(saved_); }

  private:
    std::filesystem::path saved_;
};

// The header goes only with the object's first line, so the second folder's file gets "second"
// alone although it is a new file.
TEST(LogFile, RelativeNameFollowsTheCurrentFolderOfEachLine) {
    TempDir one, two;
    CurrentFolder restore;
    TLogFile log("run.log");
    Prepare(log, At(2026, 3, 4, 5, 6, 7));
    std::filesystem::current_path(one.Path());
    log.WriteLine("first");
    std::filesystem::current_path(two.Path());
    log.WriteLine("second");
    EXPECT_EQ(ReadFile(one.File("run.log")),
              "*** Log for /media/cdrom/LumoraMenuLauncher started 2026-03-04 05:06:07\r\n"
              "first\r\n");
    EXPECT_EQ(ReadFile(two.File("run.log")), "second\r\n");
}

// Works on the process-wide logger, so it switches logging off first to start from a known state.
TEST(LauncherLogging, NothingIsWrittenWhileLoggingIsOff) {
    TempDir dir;
    CurrentFolder restore;
    std::filesystem::current_path(dir.Path());
    const std::string defaultName = DefaultLogFileName();
    EXPECT_TRUE(defaultName.ends_with(".LOG"));
    EXPECT_EQ(LauncherLog().FileName(), defaultName);

    SetLogging(false);
    EnableLogging(""); // an empty name leaves logging off
    EXPECT_FALSE(IsLogging());
    LogStart();
    LogLine("x");
    LogFmt("%s", "y");
    LogException(std::runtime_error("z"));
    // Neither the default log nor any other file may appear while logging is off.
    EXPECT_FALSE(std::filesystem::exists(defaultName));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

    EnableLogging("switch.log");
    EXPECT_TRUE(IsLogging());
    LogLine("on");
    LogFmt("Entries count: %d", 2);
    SetLogging(false);
    LogLine("off again");
    const std::string text = ReadFile(dir.File("switch.log"));
    EXPECT_TRUE(text.starts_with("*** Log for " + ProgramFilePath() + " started "));
    // "off again" must be missing because SetLogging(false) came before it.
    EXPECT_TRUE(text.ends_with("\r\non\r\nEntries count: 2\r\n")) << text;
    EXPECT_FALSE(std::filesystem::exists(defaultName));
}

// DescribeException is expected to cut a 10000-character message to 4096 characters in all, and
// with an empty message to name only the class and the program's file name.
TEST(LogFile, ExceptionClassNamesLoseTheirNamespace) {
    EXPECT_EQ(ExceptionClassName(EAppIniError("x")), "EAppIniError");
    EXPECT_EQ(ExceptionClassName(std::logic_error("x")), "logic_error");
    TLogFile log("");
    log.SetProgramPath("/d/prog");
    const std::string longMessage(10000, 'm');
    EXPECT_EQ(log.DescribeException("E", longMessage).size(), 4096u);
    EXPECT_EQ(log.DescribeException("E", ""), "Exception E in module prog.\r\n.");
}

} // namespace
} // namespace lumora
