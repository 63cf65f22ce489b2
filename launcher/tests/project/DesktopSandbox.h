#pragma once

#include "TempDisc.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace lumora::test {

// A desktop of its own in a temporary folder: HOME and every XDG folder point into it, the
// system's MIME database is linked in (only that: no system program is visible), and recorder
// programs are registered through .desktop files and mimeapps.list. A recorder writes its
// arguments, one per line, to a new file in Records(), and beside it what its standard input and
// its working folder are.
// update-desktop-database runs on it.
class DesktopSandbox {
  public:
    struct Program {
        std::string Id;       // file name without ".desktop"
        std::string Name;     // Name=
        std::string Exec;     // Exec= after the recorder's path, e.g. "%F" or "--print %f"
        std::string Types;    // MimeType=, ";"-terminated
        std::string Defaults; // types this program is the default for (mimeapps.list), ";"
        std::vector<std::pair<std::string, std::string>> Actions; // name, Exec after recorder
    };

    explicit DesktopSandbox(const std::vector<Program>& programs) {
        const std::string root = dir_.Path();
        for (const char* sub : {"home", "data/applications", "config", "sys/data", "sys/config",
                                "records", "runtime"})
            std::filesystem::create_directories(root + "/" + sub);
        chmod((root + "/runtime").c_str(), 0700);
        std::filesystem::create_directory_symlink("/usr/share/mime", root + "/sys/data/mime");

        recorder_ = root + "/recorder.sh";
        dir_.Write("recorder.sh",
                   "#!/bin/sh\n"
                   "out=\"" +
                       Records() +
                       "/$(date +%s%N)-$$\"\n"
                       "readlink /proc/self/fd/0 > \"$out.stdin\"\n"
                       "pwd > \"$out.cwd\"\n"
                       "echo \"recorder output\"\n"
                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                       "mv \"$out.tmp\" \"$out\"\n");
        chmod(recorder_.c_str(), 0755);

        std::string mimeapps = "[Default Applications]\n";
        for (const Program& p : programs) {
            std::string entry = "[Desktop Entry]\nType=Application\nName=" + p.Name +
                                "\nExec=" + recorder_ + " " + p.Exec + "\nMimeType=" + p.Types +
                                "\n";
            if (!p.Actions.empty()) {
                entry += "Actions=";
                for (const auto& action : p.Actions)
                    entry += action.first + ";";
                entry += "\n";
                for (const auto& action : p.Actions)
                    entry += "\n[Desktop Action " + action.first + "]\nName=" + action.first +
                             "\nExec=" + recorder_ + " " + action.second + "\n";
            }
            dir_.Write("data/applications/" + p.Id + ".desktop", entry);
            std::string types = p.Defaults;
            for (std::size_t start = 0; start < types.size();) {
                const auto end = types.find(';', start);
                const std::string type = types.substr(start, end - start);
                if (!type.empty())
                    mimeapps += type + "=" + p.Id + ".desktop\n";
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        }
        dir_.Write("config/mimeapps.list", mimeapps);
        const std::string command =
            "update-desktop-database '" + root + "/data/applications' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("update-desktop-database failed");
    }

    const std::string& Root() const { return dir_.Path(); }
    std::string Home() const { return dir_.Path() + "/home"; }
    // The recorder program: anything that runs it with arguments leaves a record.
    const std::string& Recorder() const { return recorder_; }
    std::string Records() const { return dir_.Path() + "/records"; }

    // The environment variables of the sandboxed desktop: name, value (empty: unset).
    std::vector<std::pair<std::string, std::string>> Environment() const {
        const std::string root = dir_.Path();
        return {{"HOME", root + "/home"},
                {"XDG_DATA_HOME", root + "/data"},
                {"XDG_CONFIG_HOME", root + "/config"},
                {"XDG_DATA_DIRS", root + "/sys/data"},
                {"XDG_CONFIG_DIRS", root + "/sys/config"},
                {"XDG_CACHE_HOME", root + "/home/.cache"},
                {"XDG_RUNTIME_DIR", root + "/runtime"},
                {"GIO_USE_VFS", "local"},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/runtime/no-bus"},
                {"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""},
                {"BROWSER", ""}};
    }

    // The recorded argument lists in the order they were written. Waits until count records
    // are there (generously: the machine may be loaded), then a little longer so a launch too
    // many shows up too.
    std::vector<std::vector<std::string>> WaitForRecords(std::size_t count) const {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(60);
        while (RecordFiles().size() < count && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(50));
        std::this_thread::sleep_for(milliseconds(count == 0 ? 700 : 200));
        std::vector<std::vector<std::string>> records;
        for (const std::string& file : RecordFiles()) {
            std::vector<std::string> args;
            std::ifstream in(file);
            for (std::string line; std::getline(in, line);)
                args.push_back(line);
            records.push_back(args);
        }
        return records;
    }

    // What each recorded program had as its standard input, in the order of the records.
    std::vector<std::string> RecordedInputs() const {
        std::vector<std::string> inputs;
        for (const std::string& file : RecordFiles()) {
            std::string text = ReadWholeFile(file + ".stdin");
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            inputs.push_back(text);
        }
        return inputs;
    }

    // The working folder of each recorded program, in the order of the records.
    std::vector<std::string> RecordedFolders() const {
        std::vector<std::string> folders;
        for (const std::string& file : RecordFiles()) {
            std::string text = ReadWholeFile(file + ".cwd");
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            folders.push_back(text);
        }
        return folders;
    }

  private:
    std::vector<std::string> RecordFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(Records())) {
            const std::string name = entry.path().string();
            if (!name.ends_with(".tmp") && !name.ends_with(".stdin") && !name.ends_with(".cwd"))
                files.push_back(name);
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    TempDisc dir_;
    std::string recorder_;
};

} // namespace lumora::test
