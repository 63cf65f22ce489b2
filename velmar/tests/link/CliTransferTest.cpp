/*
 * Runs velmar-cli and the velmar-sim radio simulator as separate processes, joined through the
 * terminal the simulator prints on its first line, and checks exit codes, messages and the image
 * bytes each transfer leaves behind. SpawnProgram starts a program with its standard output and
 * error in files of a folder, and WaitProgram reaps it and reads those files back. SimProcess owns
 * one simulator, and each CliTransfer test gets a fresh temporary folder that also serves as
 * velmar-cli's settings folder. Expected images come from decoding the sample image and encoding
 * it again. A simulator started with --save writes its memory only when stopped, so Stop must come
 * before the saved file is read.
 */
#include "data/CopyCodec.h"
#include "data/ImageFile.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// posix_spawn takes the environment explicitly; SpawnProgram copies it and adds to it, while
// SimProcess passes it on unchanged.
extern char** environ;

namespace velmar {
namespace {

namespace fs = std::filesystem;

// An exitCode of -1 means the program never started, was killed at the time limit, or ended by a
// signal rather than by exit.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes exact, so the text can be compared with FormatImageText output; a
// file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts a program with its output in files of dir; -1 when it could not be started.
pid_t SpawnProgram(const std::vector<std::string>& argv, const fs::path& dir,
                   const std::vector<std::string>& extraEnv = {}) {
    // Both files are truncated on each start, so the output read back belongs only to the most
    // recent program run in dir.
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a program that reads input sees end-of-file instead of
    // waiting on the test runner's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& arg : argv) {
        // posix_spawn's argument array has type char* const[]; the strings stay owned by the
        // caller's vector for the whole call.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        envText.emplace_back(*e);
    }
    // The extra variables come after the inherited ones, giving the child the whole test
    // environment plus these entries.
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> env;
    for (auto& e : envText) {
        // These pointers point into envText, which grows no further after this loop, so they stay
        // valid until posix_spawn returns.
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    // The program takes the stop signals as a terminal would deliver them, even when the
    // tests run where they are ignored (a background job ignores SIGINT).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The default set above only takes effect with this flag; without it, a SIG_IGN inherited from
    // the test runner would survive the exec.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // args[0] must be a full path, since posix_spawn does not search PATH; on failure -1 goes to
    // WaitProgram, which then only reads the files.
    if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data()) != 0) {
        pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a program started by SpawnProgram; one that outlives the generous limit is
// killed and reported as exit code -1.
Outcome WaitProgram(pid_t pid, const fs::path& dir,
                    std::chrono::seconds limit = std::chrono::seconds(300)) {
    Outcome outcome;
    // With pid -1 there is nothing to reap: the outcome keeps exit code -1 and only the output
    // files are read.
    if (pid > 0) {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pid_t done = 0;
        // Polling every 10 ms instead of a blocking wait lets a hung program be noticed at the
        // deadline, 300 s unless the caller passes a shorter limit.
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Still running at the deadline: SIGKILL, then a blocking wait so no zombie is left. done
        // stays 0, so the exit code comes out as -1.
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        // A waitpid error (done -1) or a signal death (WIFEXITED false) also gives -1; only a
        // normal exit reports its status.
        outcome.exitCode = done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    outcome.out = ReadAll(dir / "stdout.txt");
    outcome.err = ReadAll(dir / "stderr.txt");
    return outcome;
}

// Runs a program to its end with its output in files of dir.
Outcome RunProgram(const std::vector<std::string>& argv, const fs::path& dir,
                   const std::vector<std::string>& extraEnv = {}) {
    return WaitProgram(SpawnProgram(argv, dir, extraEnv), dir);
}

// velmar-sim as its own process; its first output line is the terminal's path.
class SimProcess {
  public:
    // The simulator's standard output goes into a pipe, and only its first line is read, up to 511
    // characters. Construction blocks until that line arrives or the simulator closes its output.
    explicit SimProcess(std::vector<std::string> options) {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        // The child drops its copy of the read end; only the parent reads from the pipe.
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<std::string> argv{VELMAR_SIM_PATH};
        argv.insert(argv.end(), options.begin(), options.end());
        std::vector<char*> args;
        for (auto& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must close its write end, or fgets would never see end-of-file if the
        // simulator exited without printing and the constructor would hang.
        close(pipeFds[1]);
        FILE* out = fdopen(pipeFds[0], "r");
        char line[512] = {};
        if (out != nullptr && fgets(line, sizeof line, out) != nullptr) {
            path_ = line;
            // Strips the trailing newline so that Path() can be passed straight to open() and to
            // --port.
            while (!path_.empty() && path_.back() == '\n') {
                path_.pop_back();
            }
        }
        if (out != nullptr) {
            fclose(out);
        }
        EXPECT_FALSE(path_.empty()) << "velmar-sim printed no terminal";
    }
    // Stopping in the destructor means no simulator outlives its test, even when an ASSERT returns
    // early.
    ~SimProcess() { Stop(); }
    // Ends the simulator the way a user would; it saves on the way out when asked to.
    int Stop() {
        // Repeated calls return the status stored by the first one, so calling Stop explicitly and
        // then destroying the object is harmless.
        if (pid_ <= 0) {
            return status_;
        }
        // SIGTERM is the user-style ending after which the simulator saves; the wait that follows
        // has no time limit.
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    const std::string& Path() const { return path_; }

  private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string path_;
};

class CliTransfer : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name in the folder name keep parallel test processes and
        // separate tests apart; remove_all clears anything a crashed earlier run left.
        dir_ = fs::temp_directory_path() /
               ("velmar-cli-link-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the CLI to its end with WaitProgram's default 300 s limit; StartCli is for tests that
    // must signal it while it runs.
    Outcome Cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        return WaitProgram(StartCli(args, env), dir_);
    }
    pid_t StartCli(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv{VELMAR_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        // Settings come from the test's own folder, never from the build tree.
        std::vector<std::string> fullEnv{"VELMAR_CONFIG_DIR=" + dir_.string()};
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        return SpawnProgram(argv, dir_, fullEnv);
    }

    // The sample's low copy, decoded. Tests rebuild expected bytes from it with EncodeCopy for a
    // read or PrepareForWrite for a write, both into a zeroed image.
    static EditorContents Sample() {
        RadioImage file{};
        EXPECT_FALSE(LoadImageFile(VELMAR_SAMPLE_BIN, file).has_value());
        EditorContents contents;
        DecodeCopy(file, Copy::Low, contents);
        return contents;
    }

    fs::path dir_;
};

TEST_F(CliTransfer, ReadSavesTheRadiosChannelsAsAnImageFile) {
    // Here the simulator is given the --link path, and the CLI is pointed at that path rather than
    // at Path().
    SimProcess sim({"--image", VELMAR_SAMPLE_BIN, "--link", (dir_ / "radio").string()});
    const fs::path out = dir_ / "read.bin";
    const Outcome result = Cli({"read", "--port", (dir_ / "radio").string(), out.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    RadioImage expected{};
    EncodeCopy(Sample(), Copy::Low, expected);
    EXPECT_EQ(ReadAll(out), FormatImageText(expected));
}

TEST_F(CliTransfer, ReadTakesThePortFromTheSettingsFile) {
    SimProcess sim({"--image", VELMAR_SAMPLE_BIN});
    // The settings file sits in VELMAR_CONFIG_DIR, which is dir_, and uses CRLF lines; no --port
    // is given, so the port can come only from this file.
    std::ofstream(dir_ / "SerialPort.dll")
        << "[SerialPort]\r\nComPort=" << sim.Path() << "\r\nBaud Rate=9600\r\n";
    const fs::path out = dir_ / "read.bin";
    const Outcome result = Cli({"read", out.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(CliTransfer, WriteProgramsBothCopies) {
    const fs::path saved = dir_ / "radio.bin";
    SimProcess sim({"--save", saved.string()});
    const Outcome result = Cli({"write", "--port", sim.Path(), VELMAR_SAMPLE_BIN});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Stopping first makes the simulator write radio.bin; reading it before Stop would find
    // nothing or an old file.
    EXPECT_EQ(sim.Stop(), 0);
    RadioImage expected{};
    PrepareForWrite(Sample(), expected);
    EXPECT_EQ(ReadAll(saved), FormatImageText(expected));
}

// Acknowledges carry no identity: the late answer to the first write of 0x100 must not pass
// for the answer to the first write of 0x200, which the radio never saw.
TEST_F(CliTransfer, LateAcknowledgeDoesNotCoverALostRequest) {
    // The radio's memory starts out unlike anything the write sends, so every block that is
    // not stored shows.
    RadioImage before{};
    // 0x5A fills every byte, so any block the write never stored still differs from the expected
    // image.
    before.fill(0x5A);
    const fs::path start = dir_ / "before.bin", saved = dir_ / "radio.bin";
    ASSERT_FALSE(SaveImageFile(start.string(), before).has_value());
    // The first write at 0x100 is answered late and the first write at 0x200 is dropped. A late
    // answer to 0x100 therefore arrives while the CLI waits on 0x200.
    SimProcess sim({"--image", start.string(), "--save", saved.string(), "--delay", "20",
                    "--slow-first-write", "0x100:800", "--drop-first-write", "0x200"});
    const Outcome result = Cli({"write", "--port", sim.Path(), VELMAR_SAMPLE_BIN});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(sim.Stop(), 0);
    RadioImage expected{}, memory{};
    PrepareForWrite(Sample(), expected);
    ASSERT_FALSE(LoadImageFile(saved.string(), memory).has_value());
    // Each 8-byte block from 0x080 to kFileBytes is compared separately, so a failure names the
    // block; for example block 0x200 covers bytes 0x200 to 0x207.
    for (unsigned address = 0x080; address < kFileBytes; address += 8) {
        EXPECT_TRUE(std::equal(memory.begin() + address, memory.begin() + address + 8,
                               expected.begin() + address))
            << "block 0x" << std::hex << address << " was not stored";
    }
}

// Every block arrived, or the reset was acknowledged, before the line went: the work is done.
TEST_F(CliTransfer, LineLostAfterACompletedReadKeepsTheRead) {
    SimProcess sim(
        {"--image", VELMAR_SAMPLE_BIN, "--hang-up-after", "52", "--hang-up-delay", "30"});
    const fs::path out = dir_ / "read.bin";
    const Outcome result = Cli({"read", "--port", sim.Path(), out.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    RadioImage expected{};
    EncodeCopy(Sample(), Copy::Low, expected);
    EXPECT_EQ(ReadAll(out), FormatImageText(expected));
}

TEST_F(CliTransfer, LineLostAfterAnAcknowledgedResetKeepsTheWrite) {
    const fs::path saved = dir_ / "radio.bin";
    SimProcess sim({"--save", saved.string(), "--hang-up-after-reset", "--hang-up-delay", "30"});
    const Outcome result = Cli({"write", "--port", sim.Path(), VELMAR_SAMPLE_BIN});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Exit code 0 alone is not enough here: the success line must also reach standard output after
    // the line was lost.
    EXPECT_NE(result.out.find("Wrote"), std::string::npos);
    EXPECT_EQ(sim.Stop(), 0);
    RadioImage expected{};
    PrepareForWrite(Sample(), expected);
    EXPECT_EQ(ReadAll(saved), FormatImageText(expected));
}

// signal is what the test sends, write picks write over read, and exitCode is the status
// velmar-cli must end with.
struct SignalCase {
    const char* name;
    int signal;
    bool write;
    int exitCode;
};

// Lets googletest print the case name instead of the raw bytes of the struct.
void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class CliTransferSignals : public CliTransfer, public testing::WithParamInterface<SignalCase> {};

// Killed in mid-transfer, velmar-cli must still take its exclusive mark off the terminal: the
// simulator keeps the far end open (as a USB adapter does), so a mark left behind would refuse
// every later open by a normal user.
TEST_P(CliTransferSignals, StopTheTransferAndReleaseThePort) {
    const SignalCase& c = GetParam();
    SimProcess sim({"--image", VELMAR_SAMPLE_BIN, "--delay", "200"});
    // A descriptor of the test's own on the terminal, used only to read the exclusive flag with
    // TIOCGEXCL. It is opened before the CLI starts, so the CLI's exclusive mark cannot refuse it.
    const int watch = open(sim.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto exclusive = [watch] {
        int state = -1;
        EXPECT_EQ(ioctl(watch, TIOCGEXCL, &state), 0);
        return state;
    };
    const fs::path file = dir_ / "image.bin";
    const pid_t cli = c.write ? StartCli({"write", "--port", sim.Path(), VELMAR_SAMPLE_BIN})
                              : StartCli({"read", "--port", sim.Path(), file.string()});
    ASSERT_GT(cli, 0);
    // The transfer is under way once velmar-cli holds the port.
    for (int i = 0; i < 3000 && exclusive() != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(exclusive(), 1);
    // The simulator's --delay 200 slows the transfer, and the extra 300 ms puts the signal in the
    // middle of it rather than at the open.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(cli, c.signal);
    const Outcome result = WaitProgram(cli, dir_, std::chrono::seconds(60));
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // The flag must be clear after exit, proving the CLI removed its mark before ending instead of
    // leaving it to whoever still holds the terminal.
    EXPECT_EQ(exclusive(), 0);
    EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
    // An interrupted read must leave no image file behind, not even a partial one.
    EXPECT_FALSE(fs::exists(file));
    close(watch);
}

// Expected exit codes are 128 plus the signal number: SIGINT 2 gives 130, SIGTERM 15 gives 143,
// SIGHUP 1 gives 129.
INSTANTIATE_TEST_SUITE_P(Signals, CliTransferSignals,
                         testing::Values(SignalCase{"InterruptRead", SIGINT, false, 130},
                                         SignalCase{"TerminateRead", SIGTERM, false, 143},
                                         SignalCase{"HangUpRead", SIGHUP, false, 129},
                                         SignalCase{"TerminateWrite", SIGTERM, true, 143}),
                         [](const auto& param) { return std::string(param.param.name); });

// message must appear exactly once in standard error; write picks which command runs against a
// simulator started with simOptions.
struct FailureCase {
    const char* name;
    std::vector<std::string> simOptions;
    bool write;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CliTransferFailures : public CliTransfer, public testing::WithParamInterface<FailureCase> {};

TEST_P(CliTransferFailures, ExitOneWithTheMessageOnce) {
    const FailureCase& c = GetParam();
    SimProcess sim(c.simOptions);
    const fs::path file = dir_ / "image.bin";
    const Outcome result = c.write ? Cli({"write", "--port", sim.Path(), VELMAR_SAMPLE_BIN})
                                   : Cli({"read", "--port", sim.Path(), file.string()});
    EXPECT_EQ(result.exitCode, 1);
    const auto first = result.err.find(c.message);
    EXPECT_NE(first, std::string::npos) << result.err;
    // Searching again from first + 1 finds any second copy, so a message printed twice fails the
    // test.
    EXPECT_EQ(result.err.find(c.message, first + 1), std::string::npos) << result.err;
    // A failed read must never leave an image file; a failed write leaves nothing on disk that
    // could be checked.
    if (!c.write) {
        EXPECT_FALSE(fs::exists(file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Radios, CliTransferFailures,
    testing::Values(
        FailureCase{"SilentRead", {"--silent"}, false, "Handshaking failed"},
        FailureCase{"SilentWrite", {"--silent"}, true, "Handshaking failed"},
        FailureCase{"StoppedRead", {"--stop-after", "3"}, false, "Read failed"},
        FailureCase{"NoResetAck", {"--no-reset-ack"}, true, "Reset failed"},
        // Both name the port and why it went, in parentheses.
        FailureCase{
            "HungUpRead", {"--hang-up-after", "2"}, false, "The serial port is disconnected. ("},
        FailureCase{
            "HungUpWrite", {"--hang-up-after", "2"}, true, "The serial port is disconnected. ("},
        // A write that stopped part-way says so on a second line, after the port's reason.
        FailureCase{"HungUpWritePartly",
                    {"--hang-up-after", "2"},
                    true,
                    ")\nThe radio may now hold part of the new data; write it again.\n"},
        FailureCase{"StoppedWrite",
                    {"--stop-after", "10"},
                    true,
                    "Handshaking failed\nThe radio may now hold part of the new data; write it "
                    "again.\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CliTransfer, MissingPortSaysWhy) {
    const fs::path file = dir_ / "image.bin";
    // ttyNone does not exist in the fresh folder, so the open fails with ENOENT, and both the
    // fixed text and the system's reason must appear.
    const Outcome result = Cli({"read", "--port", (dir_ / "ttyNone").string(), file.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("The serial port is disconnected."), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("No such file or directory"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CliTransfer, UsageAndFileErrors) {
    // Every case must end with exit code 2 before any port is used. The last one names /dev/null
    // as the port, so its code depends only on the missing image.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"read"}, 2},
        {{"read", "--port"}, 2},
        {{"read", "a.bin", "b.bin"}, 2},
        {{"write", "--speed", "9", "a.bin"}, 2},
        {{"write", "--port", "/dev/null", (dir_ / "missing.bin").string()}, 2},
    };
    for (const auto& [args, code] : cases) {
        // The first and last argument identify a failing case in the message.
        EXPECT_EQ(Cli(args).exitCode, code) << args.front() << " " << args.back();
    }
}

TEST_F(CliTransfer, SimulatorRefusesBadOptions) {
    // Each option list must make the simulator exit with 2. Empty standard output proves it gave
    // up before printing a terminal path.
    const std::vector<std::string> cases[] = {
        {"--baud", "fast"},
        {"--delay", "-1"},
        {"--stop-after"},
        {"--bogus"},
        {"--image", (dir_ / "missing.bin").string()},
        {"--hang-up-delay", "-5"},
        {"--slow-first-write", "0x100"},
        {"--slow-first-write", "0x100:"},
        {"--drop-first-read", "0x100:5"},
        {"--cut-first-read", "0x400:3"},
        {"--cut-first-write", "zz:3"},
        {"--drop-first-write"},
    };
    for (const auto& options : cases) {
        std::vector<std::string> argv{VELMAR_SIM_PATH};
        argv.insert(argv.end(), options.begin(), options.end());
        const Outcome result = RunProgram(argv, dir_);
        EXPECT_EQ(result.exitCode, 2) << options.front();
        EXPECT_TRUE(result.out.empty()) << options.front(); // no terminal was offered
    }
}

} // namespace
} // namespace velmar
