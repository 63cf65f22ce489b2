#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::test {

// File modes bind only users other than root, and the tests run as root here and in CI. The
// cases about modes therefore run in a forked child that has dropped to the user "nobody".
inline constexpr uid_t kUnprivilegedId = 65534;

struct UnprivilegedRun {
    bool ran = false;   // false: privileges could not be dropped (output says why)
    std::string output; // what the child returned
};
inline constexpr int kCannotDrop = 3;

// Runs check in a child process as an unprivileged user and hands back the text it returns
// (compare it in the parent). Without root the test user is unprivileged already and the
// child keeps its ids.
inline UnprivilegedRun RunUnprivileged(const std::function<std::string()>& check) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {false, std::string("pipe: ") + std::strerror(errno)};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return {false, std::string("fork: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string result;
        int status = 0;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
                                 ::setuid(kUnprivilegedId) != 0)) {
            result = std::string("cannot drop privileges: ") + std::strerror(errno);
            status = kCannotDrop;
        } else {
            result = check();
        }
        for (size_t done = 0; done < result.size();) {
            const ssize_t n = ::write(pipeFds[1], result.data() + done, result.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        ::_exit(status); // no test framework teardown in the child
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) {
        return {false, output};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        output += " (the child ended abnormally)";
    }
    return {true, output};
}

// Lets the unprivileged user into a test folder (created 0700 by mkdtemp).
inline void OpenToEveryone(const std::filesystem::path& folder) {
    std::filesystem::permissions(folder, std::filesystem::perms::all);
}

} // namespace lumora::test
