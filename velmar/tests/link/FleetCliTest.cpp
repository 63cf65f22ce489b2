// velmar-cli writing several radios at once, against velmar-sim processes, and its port list.
#include "tests/app/TempDir.h"
#include "tests/link/SimProcesses.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::Process;
using testing::ReadFile;
using testing::Sim;
using testing::TempDir;
using testing::WriteFile;

// Splits text at newlines; a trailing newline adds no empty line, and a carriage return stays on
// the end of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The table's row for a port: its result and time columns, split at runs of two spaces.
std::vector<std::string> Row(const std::string& out, const std::string& port) {
    for (const std::string& line : Lines(out)) {
        if (line.starts_with(port + " ")) {
            std::vector<std::string> cells;
            std::size_t at = 0;
            // Example: "/dev/pts/3  verified  0.8 s" gives the cells "/dev/pts/3", "verified" and
            // "0.8 s"; the single space inside "0.8 s" does not split it.
            while (at < line.size()) {
                const std::size_t gap = line.find("  ", at);
                cells.push_back(line.substr(at, gap - at));
                if (gap == std::string::npos) {
                    break;
                }
                // Skips the whole run of spaces; if only spaces remain this is npos and the loop
                // ends without adding an empty cell.
                at = line.find_first_not_of(' ', gap);
            }
            return cells;
        }
    }
    return {};
}

// A progress line on stderr: the port, padded, then the word.
bool HasProgressLine(const std::string& err, const std::string& port, const std::string& word) {
    const auto lines = Lines(err);
    // True when some line starts with the port and the first non-space character after it begins
    // the word, so the word must follow the padding directly: "/dev/pts/3   writing" matches
    // "writing" but not "riting".
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with(port + " ") &&
               line.find_first_not_of(' ', port.size()) == line.find(word, port.size());
    });
}

std::vector<fs::path> BackupsNamed(const std::string& out) {
    std::vector<fs::path> paths;
    for (const std::string& line : Lines(out)) {
        if (line.starts_with("Backup: ")) {
            // Eight is the length of "Backup: "; the rest of the line is taken as the path.
            paths.emplace_back(line.substr(8));
        }
    }
    return paths;
}

// Drops the first five characters, the length of "/dev/", and turns the remaining slashes into
// dashes, so the result can be matched against the end of a backup's file name.
std::string Label(const std::string& port) {
    std::string label = port.substr(5); // "/dev/pts/3" is "pts-3"
    std::replace(label.begin(), label.end(), '/', '-');
    return label;
}

class FleetCli : public ::testing::Test {
  protected:
    // Points the CLI's configuration and backup folders into the test's temporary directory, so
    // every run's files land inside it.
    std::vector<std::string> Env() const {
        return {"VELMAR_CONFIG_DIR=" + dir_.Path().string(),
                "VELMAR_BACKUP_DIR=" + (dir_ / "backups").string()};
    }
    std::unique_ptr<Process> Start(std::vector<std::string> args) {
        // The CLI binary goes first as the program path; each process runs with the temporary
        // directory as its working directory.
        args.insert(args.begin(), VELMAR_CLI_PATH);
        return std::make_unique<Process>(args, dir_.Path(), Env());
    }
    TempDir dir_;
};

// Four radios, one silent and one that stores a byte wrongly: each gets its own line, its own
// backups, and the status says that not all succeeded.
TEST_F(FleetCli, FourRadiosOneSilentOneCorrupting) {
    // Four simulators, each on its own pseudo-terminal; "--corrupt-write" makes the third store
    // the given address wrongly, which is the address the verify row then names.
    Sim good1({}), silent({"--silent"}), corrupt({"--corrupt-write", "0x2A5"}), good2({});
    const std::vector<std::string> ports = {good1.Path(), silent.Path(), corrupt.Path(),
                                            good2.Path()};
    auto cli = Start({"write", "--port", ports[0], "--port", ports[1], "--port", ports[2], "--port",
                      ports[3], VELMAR_SAMPLE_BIN, "--verify"});
    // A run where some radios failed ends with status 1; stdout and stderr are printed if it does
    // not, to show why.
    ASSERT_EQ(cli->Wait(), 1) << cli->Out() << cli->Err();
    const std::string out = cli->Out();

    EXPECT_EQ(Lines(out).at(0).substr(0, 4), "PORT");
    const struct {
        std::size_t port;
        std::string result;
        // Whether the radio got as far as a read-back, which adds a second backup next to the one
        // of what was sent.
        bool readBack;
    } expected[] = {
        {0, "verified", true},
        {1, "Handshaking failed", false},
        {2, "Verify failed: first difference at address 0x02A5 (wrote 00, read FF)", true},
        {3, "verified", true},
    };
    const auto backups = BackupsNamed(out);
    for (const auto& e : expected) {
        const std::string& port = ports[e.port];
        SCOPED_TRACE(port);
        const auto row = Row(out, port);
        ASSERT_EQ(row.size(), 3u) << out;
        EXPECT_EQ(row[1], e.result);
        EXPECT_TRUE(row[2].ends_with(" s")) << row[2];
        // Its own backups, named after its port, private to the user.
        const auto mine = std::count_if(backups.begin(), backups.end(), [&](const fs::path& p) {
            return p.filename().string().ends_with("_" + Label(port) + ".bin");
        });
        // The silent radio has only its write backup; one that was read back, whether it matched
        // or not, has two.
        EXPECT_EQ(mine, e.readBack ? 2 : 1) << out;
    }
    for (const fs::path& backup : backups) {
        EXPECT_EQ(backup.parent_path(), dir_ / "backups");
        EXPECT_EQ(testing::FileMode(backup), 0600u) << backup;
    }
    // What was sent is the sample, byte for byte.
    const auto sent = std::find_if(backups.begin(), backups.end(), [&](const fs::path& p) {
        // The write backup of the first radio, which must equal the sample file that was sent to
        // all four.
        return p.filename().string().ends_with("_write_" + Label(ports[0]) + ".bin");
    });
    ASSERT_NE(sent, backups.end());
    EXPECT_EQ(ReadFile(*sent), ReadFile(VELMAR_SAMPLE_BIN));
    // Progress went to stderr as plain lines, one per phase and radio; the count at the end.
    const std::string err = cli->Err();
    EXPECT_TRUE(HasProgressLine(err, ports[0], "verifying")) << err;
    EXPECT_TRUE(HasProgressLine(err, ports[1], "Handshaking failed")) << err;
    EXPECT_NE(err.find("2 of 4 radios failed"), std::string::npos) << err;
}

TEST_F(FleetCli, PortsFromAFileAllWrittenIsStatusZero) {
    Sim a({}), b({});
    // The list file has a comment line, a blank line, leading spaces and a trailing CR LF; only
    // the two paths must be taken from it.
    WriteFile(dir_ / "ports.txt", "# the bench\n" + a.Path() + "\n\n  " + b.Path() + "  \r\n");
    auto cli = Start({"write", "--ports-from", (dir_ / "ports.txt").string(), VELMAR_SAMPLE_BIN});
    ASSERT_EQ(cli->Wait(), 0) << cli->Out() << cli->Err();
    EXPECT_EQ(Row(cli->Out(), a.Path()).at(1), "written");
    EXPECT_EQ(Row(cli->Out(), b.Path()).at(1), "written");
    EXPECT_EQ(BackupsNamed(cli->Out()).size(), 2u);
}

TEST_F(FleetCli, BadArgumentsAreUsageErrors) {
    WriteFile(dir_ / "empty.txt", "# nothing here\n\n");
    // The same port on two lines must be refused just as two identical --port options are.
    WriteFile(dir_ / "twice.txt", "/dev/pts/90\n/dev/pts/90\n");
    const std::string empty = (dir_ / "empty.txt").string(), twice = (dir_ / "twice.txt").string(),
                      missing = (dir_ / "missing.txt").string();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--ports-from", empty, VELMAR_SAMPLE_BIN}, 2, "no port to write to"},
        {{"--ports-from", twice, VELMAR_SAMPLE_BIN}, 2, "port named twice: /dev/pts/90"},
        {{"--port", "/dev/pts/90", "--port", "/dev/pts/90", VELMAR_SAMPLE_BIN},
         2,
         "port named twice"},
        {{"--ports-from", missing, VELMAR_SAMPLE_BIN}, 2, "cannot read '" + missing + "'"},
        {{"--port", "/dev/pts/90", "--ports-from"}, 2, "--ports-from needs a file"},
        {{"--port", "/dev/pts/90", "--port", "/dev/pts/91"}, 2, "missing image file"},
        {{"--ports-from", twice, "--speed", VELMAR_SAMPLE_BIN}, 2, "unknown option '--speed'"},
        {{"--port", "/dev/pts/90", "--port", "/dev/pts/91", (dir_ / "none.bin").string()},
         2,
         "none.bin"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "write");
        auto cli = Start(args);
        // Every bad call must exit with status 2, name the problem on stderr and print nothing on
        // stdout.
        EXPECT_EQ(cli->Wait(), c.status) << args[2] << cli->Err();
        EXPECT_NE(cli->Err().find(c.message), std::string::npos) << cli->Err();
        EXPECT_TRUE(cli->Out().empty()) << cli->Out();
    }
    // Nothing was written anywhere, not even a backup.
    EXPECT_FALSE(fs::exists(dir_ / "backups"));
}

// Ctrl-C stops every radio at once; each is reported as stopped and the ports are free again.
TEST_F(FleetCli, InterruptStopsEveryRadio) {
    Sim slow1({"--baud", "9600"}), slow2({"--baud", "9600"}), silent({"--silent"});
    auto cli = Start({"write", "--verify", "--port", slow1.Path(), "--port", slow2.Path(), "--port",
                      silent.Path(), VELMAR_SAMPLE_BIN});
    // Wait until every radio has begun (plain progress lines on stderr), then interrupt.
    for (int i = 0; i < 600; ++i) {
        const std::string err = cli->Err();
        if (HasProgressLine(err, slow1.Path(), "writing") &&
            HasProgressLine(err, slow2.Path(), "writing") &&
            HasProgressLine(err, silent.Path(), "writing")) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cli->Signal(SIGINT);
    // 130 is 128 plus the signal number of SIGINT, the usual status for a run ended by Ctrl-C.
    ASSERT_EQ(cli->Wait(), 130) << cli->Out() << cli->Err();
    for (const Sim* sim : {&slow1, &slow2, &silent}) {
        EXPECT_EQ(Row(cli->Out(), sim->Path()).at(1), "stopped") << cli->Out();
    }
    EXPECT_NE(cli->Err().find("interrupted (SIGINT)"), std::string::npos) << cli->Err();
    // Reuses two of the interrupted ports plus one that does not exist; slow1 being written proves
    // its port was released, while the silent and missing ports make the status 1.
    auto again = Start({"write", "--port", silent.Path(), "--port", slow1.Path(), "--port",
                        "/dev/pts/no-such", VELMAR_SAMPLE_BIN});
    EXPECT_EQ(again->Wait(), 1);
    EXPECT_EQ(Row(again->Out(), slow1.Path()).at(1), "written") << again->Out() << again->Err();
    EXPECT_TRUE(
        Row(again->Out(), "/dev/pts/no-such").at(1).starts_with("The serial port is disconnected."))
        << again->Out();
}

TEST_F(FleetCli, PortsListsEachPortWithItsDevice) {
    const std::string stored = (dir_ / "radio").string();
    // A symlink to /dev/null serves as the stored port, so the listing must show it with the
    // device it resolves to.
    ASSERT_EQ(symlink("/dev/null", stored.c_str()), 0);
    WriteFile(dir_ / "SerialPort.dll", "[SerialPort]\nComPort=" + stored + "\n");
    auto cli = Start({"ports"});
    ASSERT_EQ(cli->Wait(), 0) << cli->Err();
    const auto lines = Lines(cli->Out());
    // Each line is the offered name, a tab, then its device; the fixed names COM1 to COM4 map to
    // ttyS0 to ttyS3.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "COM1\t/dev/ttyS0"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "COM4\t/dev/ttyS3"), lines.end());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), stored + "\t/dev/null");
    auto extra = Start({"ports", "--all"});
    // ports takes no options, so --all is a usage error with status 2.
    EXPECT_EQ(extra->Wait(), 2);
}

} // namespace
} // namespace velmar
