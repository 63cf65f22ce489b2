// velmar-cli and velmar-sim in processes of their own, for the command-line tests.
#pragma once

#include "tests/app/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmar::testing {

// Returns pointers into texts followed by a terminating nullptr, as argv and envp need; they stay
// valid only while texts lives and is unchanged.
inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// A program in its own process with stdout and stderr in files; SIGINT at its default, as
// it is for a command typed at a terminal.
class Process {
  public:
    // stdin is /dev/null, and stdout and stderr go to files in dir that are truncated, so each run
    // starts with empty output files.
    Process(std::vector<std::string> argv, const std::filesystem::path& dir,
            const std::vector<std::string>& extraEnv)
        : out_(dir / "stdout.txt"), err_(dir / "stderr.txt") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        // POSIX_SPAWN_SETSIGDEF resets SIGINT to its default in the child even if this process
        // ignores it, so Signal(SIGINT) can end the program.
        sigaddset(&defaults, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // Entries from extraEnv come first, and an inherited entry is kept only when no extra
        // entry has the same name. The name includes its '=', so an extra PATH does not hide an
        // inherited PATHX.
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(extraEnv.begin(), extraEnv.end(),
                             [&name](const std::string& x) { return x.starts_with(name); })) {
                env.push_back(entry);
            }
        }
        auto args = Pointers(argv);
        auto envp = Pointers(env);
        // args[0] is used as the program path with no search of PATH, so argv[0] must name the
        // binary itself.
        EXPECT_EQ(posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), envp.data()), 0);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { Wait(); }

    // Reaps the child once and caches its code, so later calls return the cached value; death by a
    // signal gives -1.
    int Wait() {
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        return exitCode_;
    }
    // Does nothing once Wait has reaped the child, so a pid that may have been reused is never
    // signalled.
    void Signal(int signal) const {
        if (pid_ > 0) {
            kill(pid_, signal);
        }
    }
    std::string Out() const { return testing::ReadFile(out_); }
    std::string Err() const { return testing::ReadFile(err_); }

  private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
    std::filesystem::path out_, err_;
};

// velmar-sim in its own process; it prints its terminal's path first.
class Sim {
  public:
    // The child's stdout is the write end of the pipe. Closing the parent's copy lets fgets see
    // end of input if the child exits without printing a line. Only the first line is read, and
    // its trailing newline is removed to leave the terminal path.
    explicit Sim(std::vector<std::string> options) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        options.insert(options.begin(), VELMAR_SIM_PATH);
        auto args = Pointers(options);
        EXPECT_EQ(posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[512] = {};
        if (out != nullptr && fgets(line, sizeof line, out) != nullptr) {
            path_ = line;
            path_.erase(path_.find_last_not_of('\n') + 1);
        }
        if (out != nullptr) {
            fclose(out);
        }
        EXPECT_FALSE(path_.empty()) << "velmar-sim printed no terminal";
    }
    // Sends SIGTERM and then reaps, so no simulator outlives its object.
    ~Sim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Copying is deleted so that only one object kills and reaps the pid.
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;
    const std::string& Path() const { return path_; }

  private:
    pid_t pid_ = -1;
    std::string path_;
};

} // namespace velmar::testing
