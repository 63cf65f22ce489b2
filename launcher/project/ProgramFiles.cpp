#include "project/ProgramFiles.h"

#include "project/ShellExecution.h"
#include "support/TextUtils.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lumora {

namespace {

// The first bytes of a regular file; O_NONBLOCK keeps a FIFO that appears in between from
// blocking the open.
std::string FileStart(const std::string& path, std::size_t count) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat info {};
    std::string bytes(count, '\0');
    ssize_t got = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do
            got = read(fd, bytes.data(), count);
        while (got < 0 && errno == EINTR);
    }
    close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

} // namespace

TProgramKind ClassifyFile(const std::string& path) {
    const std::string extension = FileExtension(path);
    if (IsExecutableExtension(extension))
        return TProgramKind::WindowsProgram;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return TProgramKind::Document;
    const std::string start = FileStart(path, 4);
    const bool interpreted = start.starts_with("#!");
    if (SameTextAscii(extension, "sh")) {
        const bool executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
        return executable && interpreted ? TProgramKind::Program : TProgramKind::ShellScript;
    }
    // An execute bit alone does not make a program: a disc without Rock Ridge gives every file
    // one. What the system can start starts with "#!" or is an ELF file.
    if (interpreted ||
        start == "\x7F"
                 "ELF" ||
        SameTextAscii(extension, "AppImage"))
        return TProgramKind::Program;
    return TProgramKind::Document;
}

std::vector<std::string> ProgramArguments(const std::string& path, TProgramKind kind,
                                          std::string_view parameters) {
    std::vector<std::string> arguments;
    if (kind == TProgramKind::ShellScript)
        arguments.emplace_back("/bin/sh");
    arguments.push_back(path);
    for (std::string& parameter : SplitParameters(parameters))
        arguments.push_back(std::move(parameter));
    return arguments;
}

TShellResult StartProgram(const std::vector<std::string>& arguments, const std::string& folder) {
    if (arguments.empty())
        return TShellResult::FromErrno(ENOENT);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The program gets a clean signal state, whatever our threads block or ignore.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t child = -1;
    // posix_spawn (unlike execvp) never hands a file it cannot execute to a shell.
    const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return TShellResult::FromErrno(error);
    // Nobody waits for a started program; a thread collects its exit status so it leaves no
    // zombie behind.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return TShellResult::Ok();
}

std::string ContainingFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace lumora
