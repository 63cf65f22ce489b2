// velmar-cli write --verify and the backups of read and write, against velmar-sim.
#include "tests/link/SimProcesses.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared so that posix_spawn can hand the child this process's environment, which the interrupt
// test fills with setenv just before spawning.
extern char** environ;

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::Pointers;
using testing::Sim;

// What a finished child left behind. exitCode stays -1 unless RunProgram sets it from Wait.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the whole file as bytes. It serves both to compare backups byte for byte and to poll the
// output file of a child that is still running.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the program in dir with the extra environment entries. Wait blocks until the program
// exits, and only then are its stdout and stderr collected.
Outcome RunProgram(std::vector<std::string> argv, const fs::path& dir,
                   const std::vector<std::string>& extraEnv) {
    testing::Process program(std::move(argv), dir, extraEnv);
    Outcome outcome;
    outcome.exitCode = program.Wait();
    outcome.out = program.Out();
    outcome.err = program.Err();
    return outcome;
}

// Each test gets a fresh temporary folder that holds the CLI's config and backups, so the user's
// own folders are never touched. TearDown removes the whole folder.
class WriteVerify : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, which is why the writable pattern.data() is
        // passed. On failure it returns null and the test stops.
        std::string pattern = (fs::temp_directory_path() / "velmar-verify-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The backups folder is only named here, not created. The tests expect the CLI to create
        // it.
        backups_ = dir_ / "backups";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Prepends the CLI path as argv[0]. An empty backupDir selects the fixture's backups_ folder.
    Outcome Cli(std::vector<std::string> args, const std::string& backupDir = {}) {
        args.insert(args.begin(), VELMAR_CLI_PATH);
        return RunProgram(
            args, dir_,
            {"VELMAR_CONFIG_DIR=" + dir_.string(),
             "VELMAR_BACKUP_DIR=" + (backupDir.empty() ? backups_.string() : backupDir)});
    }

    // The paths printed as "Backup: PATH", in order.
    static std::vector<fs::path> BackupsNamed(const std::string& out) {
        std::vector<fs::path> paths;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("Backup: ")) {
                // 8 is the length of "Backup: ", so only the path stays.
                paths.emplace_back(line.substr(8));
            }
        }
        return paths;
    }

    // Both sides hold the same settings and channels.
    void ExpectSameConfiguration(const fs::path& a, const fs::path& b) {
        // Uses the CLI's own diff command, whose exit code 0 means the two images match.
        const Outcome diff = Cli({"diff", a.string(), b.string()});
        EXPECT_EQ(diff.exitCode, 0) << a << " " << b << "\n" << diff.out << diff.err;
    }

    fs::path dir_;
    fs::path backups_;
};

// A verified write prints two backups, the write first and then the read back. Both must be owner
// read/write only, and both must match the sample.
TEST_F(WriteVerify, AGoodWriteIsVerifiedAndBothDirectionsAreBackedUp) {
    Sim sim({});
    const Outcome result = Cli({"write", "--verify", "--port", sim.Path(), VELMAR_SAMPLE_BIN});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Verified: the radio holds what was written"), std::string::npos);
    const auto named = BackupsNamed(result.out);
    ASSERT_EQ(named.size(), 2u) << result.out;
    EXPECT_EQ(named[0].parent_path(), backups_);
    EXPECT_TRUE(named[0].filename().string().ends_with("_write.bin")) << named[0];
    EXPECT_TRUE(named[1].filename().string().ends_with("_read.bin")) << named[1];
    for (const fs::path& path : named) {
        // Masking with perms::all leaves only the permission bits for the comparison.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << path;
        ExpectSameConfiguration(VELMAR_SAMPLE_BIN, path);
    }
    // What was sent is the sample as the program encodes it, byte for byte.
    EXPECT_EQ(ReadAll(named[0]), ReadAll(VELMAR_SAMPLE_BIN));
}

TEST_F(WriteVerify, ACorruptedByteIsCaughtAtItsAddress) {
    // The simulator stores a wrong byte at 0x2A5. The error must name that address with the byte
    // written and the byte read.
    Sim sim({"--corrupt-write", "0x2A5"});
    const Outcome result = Cli({"write", "--port", sim.Path(), "--verify", VELMAR_SAMPLE_BIN});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("Verify failed: first difference at address 0x02A5 (wrote 00, "
                              "read FF)"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out.find("Verified"), std::string::npos);
    // The same radio passes a plain write: only verify reads it back.
    EXPECT_EQ(Cli({"write", "--port", sim.Path(), VELMAR_SAMPLE_BIN}).exitCode, 0);
}

// Every byte written is compared: the low copy and the bytes between the copies too.
TEST_F(WriteVerify, ACorruptedByteOutsideTheHighCopyIsCaught) {
    for (const char* address : {"0x0A5", "0x238"}) {
        Sim sim({"--corrupt-write", address});
        const Outcome result = Cli({"write", "--verify", "--port", sim.Path(), VELMAR_SAMPLE_BIN});
        EXPECT_EQ(result.exitCode, 1) << address << "\n" << result.out << result.err;
        // The address + 2 skips the "0x", and the rest is padded to four digits. For example,
        // "0x0A5" becomes "0x0" + "0A5" = "0x00A5".
        EXPECT_NE(result.err.find("Verify failed: first difference at address 0x0" +
                                  std::string(address + 2)),
                  std::string::npos)
            << address << "\n"
            << result.err;
        EXPECT_EQ(result.out.find("Verified"), std::string::npos) << address;
    }
}

// Ctrl-C while the radio is read back ends the program as the help says, with 130.
TEST_F(WriteVerify, AnInterruptDuringTheReadBackExitsAt130) {
    // Half-block replies: the write goes through, the read back never completes.
    Sim sim({"--short-data"});
    // This test spawns the CLI directly instead of using RunProgram, because it needs the pid to
    // send SIGINT while the program runs.
    std::vector<std::string> argv{VELMAR_CLI_PATH, "write",    "--verify",
                                  "--port",        sim.Path(), VELMAR_SAMPLE_BIN};
    // The variables reach the child through environ and are unset right after the spawn, so later
    // tests in this process do not inherit them.
    ASSERT_EQ(setenv("VELMAR_CONFIG_DIR", dir_.c_str(), 1), 0);
    ASSERT_EQ(setenv("VELMAR_BACKUP_DIR", backups_.c_str(), 1), 0);
    const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin comes from /dev/null, and stdout and stderr go to files, so the test can poll the
    // output while the child is still running.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto args = Pointers(argv);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("VELMAR_CONFIG_DIR");
    unsetenv("VELMAR_BACKUP_DIR");
    bool verifying = false;
    // Polls for up to 600 × 100 ms = 60 s until "Verifying..." appears.
    for (int i = 0; i < 600 && !verifying; ++i) {
        usleep(100'000);
        verifying = ReadAll(out).find("Verifying...") != std::string::npos;
    }
    EXPECT_TRUE(verifying) << ReadAll(out) << ReadAll(err);
    usleep(500'000); // into the read back
    kill(pid, SIGINT);
    // Only the time from the signal to the exit is measured.
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    // WIFEXITED requires the program to exit on its own after handling the signal, not to be
    // killed by it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130) << ReadAll(err);
    EXPECT_NE(ReadAll(err).find("interrupted (SIGINT)"), std::string::npos) << ReadAll(err);
    EXPECT_EQ(ReadAll(out).find("Verified"), std::string::npos);
    // The read back's own limit is 20 s; an interrupt must not wait for it.
    EXPECT_LT(took, std::chrono::seconds(10));
}

// A read also prints exactly one backup, and that backup holds the same configuration as the file
// it saved.
TEST_F(WriteVerify, ReadPrintsItsBackup) {
    Sim sim({"--image", VELMAR_SAMPLE_BIN});
    const fs::path out = dir_ / "read.bin";
    const Outcome result = Cli({"read", "--port", sim.Path(), out.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto named = BackupsNamed(result.out);
    ASSERT_EQ(named.size(), 1u) << result.out;
    EXPECT_TRUE(named[0].filename().string().ends_with("_read.bin"));
    ExpectSameConfiguration(out, named[0]);
}

TEST_F(WriteVerify, ABackupThatCannotBeKeptDoesNotStopTheTransfer) {
    Sim sim({"--image", VELMAR_SAMPLE_BIN});
    // A plain file named "plain" makes plain/backups impossible to create as a folder.
    std::ofstream(dir_ / "plain") << "a file, not a folder";
    const std::string unusable = (dir_ / "plain" / "backups").string();
    const fs::path out = dir_ / "read.bin";
    // The read must still succeed and save its file. It warns on stderr and prints no Backup
    // lines.
    const Outcome read = Cli({"read", "--port", sim.Path(), out.string()}, unusable);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_TRUE(fs::exists(out));
    EXPECT_NE(read.err.find("cannot create the backup folder"), std::string::npos) << read.err;
    EXPECT_TRUE(BackupsNamed(read.out).empty());

    const Outcome write =
        Cli({"write", "--verify", "--port", sim.Path(), VELMAR_SAMPLE_BIN}, unusable);
    EXPECT_EQ(write.exitCode, 0) << write.err;
    EXPECT_NE(write.err.find("cannot create the backup folder"), std::string::npos);
}

// Each malformed or rejected --corrupt-write value makes the simulator exit with 2 and print
// nothing on stdout.
TEST_F(WriteVerify, SimulatorRefusesABadAddress) {
    for (const char* address : {"0x400", "-1", "abc", ""}) {
        const Outcome result = RunProgram({VELMAR_SIM_PATH, "--corrupt-write", address}, dir_, {});
        EXPECT_EQ(result.exitCode, 2) << address;
        EXPECT_TRUE(result.out.empty()) << address;
    }
}

} // namespace
} // namespace velmar
