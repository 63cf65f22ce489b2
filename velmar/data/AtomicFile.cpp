#include "AtomicFile.h"

#include "StaleTemporaries.h"

#include <atomic>
#include <cerrno>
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
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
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
    if (exists && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return failure(errno);
    }
    RemoveDeadWritersTemporaries(path);
    std::string temp;
    int fd = -1;
    const mode_t createMode = options.mode ? static_cast<mode_t>(*options.mode & 0777) : 0666;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        static std::atomic<unsigned> counter{0};
        temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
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
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        return abandon(errno);
    }
    if (!exists && options.mode && ::fchmod(fd, static_cast<mode_t>(*options.mode)) != 0) {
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
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            const int code = errno;
            ::unlink(temp.c_str());
            return failure(code);
        }
    } else {
        // link() refuses an existing name, where rename() would silently replace it.
        const int linked = ::link(temp.c_str(), path.c_str());
        const int code = errno;
        ::unlink(temp.c_str());
        if (linked != 0) {
            return failure(code);
        }
    }
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

} // namespace velmar
