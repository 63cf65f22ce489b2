/*
 * Provides helpers shared by the data tests. It offers a self-removing scratch folder, whole-file
 * binary reads and writes, paths to fixtures and samples built from VELMAR_TEST_DATA_DIR, a runner
 * that starts a program and captures its output through files, and builders for EditorContents
 * panels and channel rows.
 */
#pragma once

#include "data/EditorContents.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velmar::test {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
  public:
    // mkdtemp replaces the XXXXXX in place, so the writable buffer of pattern is passed. If it
    // fails, the test is marked failed and path_ keeps the unreplaced pattern.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "velmar-data-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Copying is removed because two owners would each delete the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file is truncated first, so it holds exactly the text afterwards. Failures are not reported.
inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string SamplePath(const std::string& name) {
    // Samples sit three folders above the test data folder, in samples/.
    return std::string(VELMAR_TEST_DATA_DIR) + "/../../../samples/" + name;
}

inline std::string FixturePath(const std::string& name) {
    return std::string(VELMAR_TEST_DATA_DIR) + "/" + name;
}

struct RunResult {
    // exitCode stays -1 when the program could not start or did not exit normally.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with the arguments, its output captured through files in scratch; stdout
// goes to stdoutPath instead when one is given (result.out is then empty).
inline RunResult RunProgram(const std::vector<std::string>& args, const TempDir& scratch,
                            const std::string& stdoutPath = {}) {
    // Without stdoutPath, stdout goes to a dot-named file in scratch that is read and then
    // removed.
    const std::string outPath = stdoutPath.empty() ? scratch.File(".stdout") : stdoutPath;
    const std::string errPath = scratch.File(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // argv points into the strings held by args, so args must outlive the spawn. The const_cast is
    // needed only because posix_spawn takes char pointers.
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    RunResult result;
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a path to the program. The child
    // inherits this process's environment.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << args[0];
        posix_spawn_file_actions_destroy(&actions);
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal also gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A caller-given stdout file is left in place for the caller to read.
    if (stdoutPath.empty()) {
        result.out = ReadFile(outPath);
        fs::remove(outPath);
    }
    result.err = ReadFile(errPath);
    fs::remove(errPath);
    return result;
}

// A panel with every list selected and a Radio ID, and no channels.
inline EditorContents ValidPanel() {
    EditorContents contents;
    // All twelve selections are set, so ValidateAll accepts this panel as it stands.
    contents.selections = {1, 2, 0, 1, 2, 1, 1, 0, 1, 1, 4, 1};
    contents.radioId = "001234";
    return contents;
}

inline void SetRow(EditorContents& contents, std::size_t channel, const ChannelRow& row) {
    // Channel numbers start at 1, while rows is indexed from 0.
    contents.rows[channel - 1] = row;
}

inline ChannelRow Row(std::string rx, std::string tx) {
    // The ten cells follow the column order: RX, TX, Step, RX Code, TX Code, Power, Busy Lock,
    // Scan, Band and Priority. The step and codes are valid in both tone sets, so only rx and tx
    // decide whether the row passes.
    return {std::move(rx), std::move(tx), "12.5kHz", "67.0 Hz", "023",
            "High",        "Disable",     "Add",     "Wide",    "Disable"};
}

} // namespace velmar::test
