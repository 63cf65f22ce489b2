#include "data/CopyCodec.h"
#include "data/ImageFile.h"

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
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmar {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program to its end with its output in files of dir.
Outcome RunProgram(const std::vector<std::string>& argv, const fs::path& dir,
                   const std::vector<std::string>& extraEnv = {}) {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        envText.emplace_back(*e);
    }
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> env;
    for (auto& e : envText) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadAll(out);
    outcome.err = ReadAll(err);
    return outcome;
}

// velmar-sim as its own process; its first output line is the terminal's path.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> options) {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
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
        close(pipeFds[1]);
        FILE* out = fdopen(pipeFds[0], "r");
        char line[512] = {};
        if (out != nullptr && fgets(line, sizeof line, out) != nullptr) {
            path_ = line;
            while (!path_.empty() && path_.back() == '\n') {
                path_.pop_back();
            }
        }
        if (out != nullptr) {
            fclose(out);
        }
        EXPECT_FALSE(path_.empty()) << "velmar-sim printed no terminal";
    }
    ~SimProcess() { Stop(); }
    // Ends the simulator the way a user would; it saves on the way out when asked to.
    int Stop() {
        if (pid_ <= 0) {
            return status_;
        }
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
        dir_ = fs::temp_directory_path() /
               ("velmar-cli-link-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv{VELMAR_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        // Settings come from the test's own folder, never from the build tree.
        std::vector<std::string> fullEnv{"VELMAR_CONFIG_DIR=" + dir_.string()};
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        return RunProgram(argv, dir_, fullEnv);
    }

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
    EXPECT_EQ(sim.Stop(), 0);
    RadioImage expected{};
    PrepareForWrite(Sample(), expected);
    EXPECT_EQ(ReadAll(saved), FormatImageText(expected));
}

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
    EXPECT_EQ(result.err.find(c.message, first + 1), std::string::npos) << result.err;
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
            "HungUpWrite", {"--hang-up-after", "2"}, true, "The serial port is disconnected. ("}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CliTransfer, MissingPortSaysWhy) {
    const fs::path file = dir_ / "image.bin";
    const Outcome result = Cli({"read", "--port", (dir_ / "ttyNone").string(), file.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("The serial port is disconnected."), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("No such file or directory"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CliTransfer, UsageAndFileErrors) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"read"}, 2},
        {{"read", "--port"}, 2},
        {{"read", "a.bin", "b.bin"}, 2},
        {{"write", "--speed", "9", "a.bin"}, 2},
        {{"write", "--port", "/dev/null", (dir_ / "missing.bin").string()}, 2},
    };
    for (const auto& [args, code] : cases) {
        EXPECT_EQ(Cli(args).exitCode, code) << args.front() << " " << args.back();
    }
}

TEST_F(CliTransfer, SimulatorRefusesBadOptions) {
    const std::vector<std::string> cases[] = {
        {"--baud", "fast"},
        {"--delay", "-1"},
        {"--stop-after"},
        {"--bogus"},
        {"--image", (dir_ / "missing.bin").string()},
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
