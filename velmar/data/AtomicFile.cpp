#include "AtomicFile.h"

#include "StaleTemporaries.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {
namespace {

bool WriteAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a write replaces: links are followed to the file they point at (which need not
// exist yet), so that saving through a link keeps the link. Nothing when there are too many.
std::optional<std::string> ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[4096];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0) {
            return path; // not a link, or not there
        }
        if (static_cast<std::size_t>(length) >= sizeof target || length == 0) {
            return std::nullopt;
        }
        std::string next(target, static_cast<std::size_t>(length));
        if (next.front() != '/') {
            const auto slash = path.rfind('/');
            next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
        }
        path = std::move(next);
    }
    return std::nullopt;
}

// Puts temp in place under path only when path does not exist. link() refuses an existing
// name where rename() would replace it; a file system without hard links (FAT) refuses
// link() itself, and then a rename that refuses an existing name stands in.
int PlaceWithoutReplacing(const std::string& temp, const std::string& path) {
    if (::link(temp.c_str(), path.c_str()) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    const int linkError = errno;
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS &&
        linkError != EMLINK) {
        ::unlink(temp.c_str());
        return linkError;
    }
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // Neither is offered: look first. Another writer may take the name in between, which
        // only backups (unique names in a private folder) ever ask for.
        struct stat there {};
        if (::lstat(path.c_str(), &there) == 0) {
            code = EEXIST;
        } else if (::rename(temp.c_str(), path.c_str()) == 0) {
            return 0;
        } else {
            code = errno;
        }
    }
    ::unlink(temp.c_str());
    return code;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view data,
                                               const AtomicWriteOptions& options, int* error) {
    const auto failure = [&](int code) -> std::optional<std::string> {
        if (error != nullptr) {
            *error = code;
        }
        return "cannot write '" + path + "': " + std::strerror(code);
    };
    if (path.empty()) {
        return failure(ENOENT);
    }
    // A new file (replace false) is never written through a link: the name itself must be free.
    const std::optional<std::string> resolved =
        options.replace ? ResolveLinks(path) : std::optional<std::string>(path);
    if (!resolved) {
        return failure(ELOOP);
    }
    const std::string& target = *resolved;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !options.replace) {
        return failure(EEXIST);
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        return failure(EISDIR);
    }
    // Renaming over a FIFO or a device would replace it with a plain file.
    if (exists && !S_ISREG(existing.st_mode)) {
        if (error != nullptr) {
            *error = EINVAL;
        }
        return "cannot write '" + path + "': not a regular file";
    }
    // The rename needs only a writable folder: a file its user may not write must stay.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return failure(errno);
    }
    RemoveDeadWritersTemporaries(path);
    std::string temp;
    int fd = -1;
    const mode_t createMode = options.mode ? static_cast<mode_t>(*options.mode & 0777) : 0666;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        static std::atomic<unsigned> counter{0};
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return failure(errno);
    }
    const auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        return failure(code);
    };
    // An exact mode (a backup's 0600) must not depend on the umask; a replaced file keeps its.
    // A file system without modes (FAT: they come from its mount options) refuses to set one.
    const auto setMode = [fd](mode_t mode) {
        return ::fchmod(fd, mode) == 0 || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM;
    };
    if (exists && !setMode(existing.st_mode & 07777)) {
        return abandon(errno);
    }
    if (!exists && options.mode && !setMode(static_cast<mode_t>(*options.mode))) {
        return abandon(errno);
    }
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        return abandon(errno);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return failure(code);
    }
    if (options.replace) {
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            const int code = errno;
            ::unlink(temp.c_str());
            return failure(code);
        }
    } else if (const int code = PlaceWithoutReplacing(temp, target); code != 0) {
        return failure(code);
    }
    const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

} // namespace velmar
