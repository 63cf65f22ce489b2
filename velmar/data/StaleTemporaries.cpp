/*
 * Removes leftover temporary files by scanning a folder with readdir and unlinking each entry that
 * a test accepts. PlaceOf first splits the given path into folder and file name. The two
 * ".tmp<pid>-<n>" cleaners read the writer's process id from the suffix and remove a file only
 * when that process is definitely gone. The ".<name>.XXXXXX" cleaner matches by name shape alone.
 * A folder that cannot be opened, or an unlink that fails, is passed over silently.
 */
#include "StaleTemporaries.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace velmar {
namespace {

struct Place {
    std::string folder;
    std::string name;
};

// A bare name lies in "."; "/x" gives folder "/" rather than an empty string, and "a/b.bin" gives
// {"a", "b.bin"}.
Place PlaceOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The process id in "<pid>-<n>", or nothing when the text has another form.
std::optional<pid_t> WriterOf(std::string_view suffix) {
    const auto dash = suffix.find('-');
    // Both parts must be non-empty digit runs, so "12-" and "-3" fail. At most ten pid digits
    // keeps the accumulation below overflow and still covers INT_MAX.
    if (dash == std::string_view::npos || dash > 10 || !AllDigits(suffix.substr(0, dash)) ||
        !AllDigits(suffix.substr(dash + 1))) {
        return std::nullopt;
    }
    long long pid = 0;
    for (const char c : suffix.substr(0, dash)) {
        pid = pid * 10 + (c - '0');
    }
    // Zero is refused because kill with pid 0 would address the caller's process group rather than
    // one process.
    if (pid <= 0 || pid > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<pid_t>(pid);
}

bool IsRunning(pid_t pid) {
    // Only ESRCH counts as gone; EPERM, for a process of another user, keeps the file.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Unlinks each entry of folder whose name passes the test.
template <class Test> void RemoveMatching(const std::string& folder, Test&& test) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (test(std::string_view(entry->d_name))) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0); // a folder of that name stays
        }
    }
    ::closedir(dir);
}

// Whether name is "<base>.tmp<pid>-<n>" of a process that no longer runs and base passes the
// test.
template <class BaseTest> bool IsDeadWritersTemporary(std::string_view name, BaseTest&& base) {
    // The last ".tmp" is taken, so "a.tmp.bin.tmp12-3" splits into base "a.tmp.bin" and suffix
    // "12-3".
    const auto tmp = name.rfind(".tmp");
    if (tmp == std::string_view::npos || !base(name.substr(0, tmp))) {
        return false;
    }
    const auto pid = WriterOf(name.substr(tmp + 4));
    return pid && !IsRunning(*pid);
}

} // namespace

void RemoveDeadWritersTemporaries(const std::string& path) {
    const Place place = PlaceOf(path);
    RemoveMatching(place.folder, [&](std::string_view name) {
        return IsDeadWritersTemporary(name,
                                      [&](std::string_view base) { return base == place.name; });
    });
}

void RemoveDeadBackupTemporaries(const std::string& folder) {
    RemoveMatching(folder, [](std::string_view name) {
        return IsDeadWritersTemporary(name,
                                      [](std::string_view base) { return base.ends_with(".bin"); });
    });
}

void RemoveUnlockedTemporaries(const std::string& path) {
    const Place place = PlaceOf(path);
    const std::string prefix = "." + place.name + ".";
    RemoveMatching(place.folder, [&](std::string_view name) {
        // Exactly six letters or digits must follow the prefix: for name "cfg.ini",
        // ".cfg.ini.a1B2c3" matches and ".cfg.ini.a1B2c" does not.
        if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) {
            return false;
        }
        for (const char c : name.substr(prefix.size())) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                return false;
            }
        }
        return true;
    });
}

} // namespace velmar
