/*
 * Removes files named "<name>.tmp<pid>-<n>" beside a path when that pid no longer names a live
 * process. WriterOf parses the suffix after the prefix, IsRunning probes the pid, and
 * RemoveDeadWritersTemporaries ties both into one pass over the folder's entries.
 */
#include "support/StaleTemporaries.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace lumora {
namespace {

bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The process id in "<pid>-<n>", or nothing when the text has another form.
std::optional<pid_t> WriterOf(std::string_view suffix) {
    const auto dash = suffix.find('-');
    // Ten digits at most keep the sum below within long long, and AllDigits rejects empty parts,
    // so "-4" or "12-" give nothing.
    if (dash == std::string_view::npos || dash > 10 || !AllDigits(suffix.substr(0, dash)) ||
        !AllDigits(suffix.substr(dash + 1)))
        return std::nullopt;
    long long pid = 0;
    for (const char c : suffix.substr(0, dash))
        pid = pid * 10 + (c - '0');
    // Rejects 0 and values beyond INT_MAX, so the cast to pid_t keeps the parsed number.
    if (pid <= 0 || pid > INT_MAX)
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool IsRunning(pid_t pid) {
    // kill with signal 0 fails with ESRCH only when no such process exists; EPERM and other errors
    // count as running.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

void RemoveDeadWritersTemporaries(const std::string& path) {
    // A path "/a" gives folder "/" and prefix "a.tmp"; a bare "a" searches ".".
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        const auto pid = WriterOf(name.substr(prefix.size()));
        if (pid && !IsRunning(*pid))
            ::unlinkat(::dirfd(dir), entry->d_name, 0); // a folder of that name stays
    }
    ::closedir(dir);
}

} // namespace lumora
