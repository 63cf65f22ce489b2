/*
 * Reads and changes a settings file. Every read opens and parses the whole file anew. Every change
 * takes an advisory lock, reads the file, edits the parsed document and replaces the file by
 * renaming a temporary from the same folder over it. A path that is a symbolic link is followed so
 * that the file it points at is replaced. ReadFile tells a missing file apart from a failed read,
 * so writes start from empty text and a delete with no file succeeds. lastError_ carries the
 * message of the latest failure.
 */
#include "app/Ini.h"

#include "app/IniDocument.h"
#include "data/StaleTemporaries.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {

namespace {

std::string ErrnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// write may store fewer bytes than asked, so the rest is written in a loop. An interrupted call is
// retried, and any other error returns false with errno left for the caller's message.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The file a write replaces: a link is followed so that the file it points at is replaced,
// not the link.
bool WriteTarget(const std::string& path, std::filesystem::path& target, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    target = path;
    if (fs::is_symlink(target, ec)) {
        // This runs only when the path itself is a link, and then links all along the path are
        // resolved.
        target = fs::weakly_canonical(target, ec);
        if (ec) {
            error = path + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// An advisory lock on "<file>.lock" beside the file, held for one read-modify-write, so that
// two programs changing the file at once (the window and the command line) do not lose each
// other's change. The lock file stays; it holds nothing.
class FileLock {
  public:
    FileLock(const std::string& path, std::string& error) {
        std::filesystem::path target;
        if (!WriteTarget(path, target, error)) {
            return;
        }
        const std::string lockPath = target.string() + ".lock";
        // The lock file sits beside the resolved target, so writes through a link and writes to
        // its file share one lock. O_NOFOLLOW refuses a link in the lock file's place. On failure,
        // error is set and Held() is false.
        fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error = ErrnoText(path + ": cannot lock " + lockPath, errno);
            return;
        }
        // flock blocks until the other holder lets go, and a signal only restarts the wait.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error = ErrnoText(path + ": cannot lock " + lockPath, errno);
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            ::close(fd_); // closing the only descriptor releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

} // namespace

CIni::ReadResult CIni::ReadFile(std::string& contents) const {
    contents.clear();
    if (path_.empty()) {
        lastError_ = "no settings file named";
        return ReadResult::Failed;
    }
    // Non-blocking, so that a FIFO in the file's place is refused instead of waiting for a
    // writer; it makes no difference to a regular file.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT, which also covers a missing folder on the way, counts as Missing.
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        lastError_ = ErrnoText(path_, errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    // The type is checked on the opened descriptor, so the check and the read concern the same
    // file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        lastError_ = path_ + ": not a regular file";
        ::close(fd);
        return ReadResult::Failed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            lastError_ = ErrnoText(path_, errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        // The limit is checked before each append, so contents never grows past kMaxFileSize.
        if (contents.size() + static_cast<size_t>(got) > kMaxFileSize) {
            lastError_ = path_ + ": file too large for a settings file";
            ::close(fd);
            return ReadResult::Failed;
        }
        contents.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool CIni::ReplaceFile(const std::string& contents) {
    namespace fs = std::filesystem;
    fs::path target;
    if (!WriteTarget(path_, target, lastError_)) {
        return false;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // A new file takes fileMode_ or 0644. An existing file keeps its own mode unless fileMode_ is
    // set, and its owner is restored where the process may do so.
    unsigned mode = fileMode_.value_or(0644);
    bool keepOwner = false;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            lastError_ = path_ + ": not a regular file";
            return false;
        }
        // Renaming needs only a writable folder; a file its user may not write must stay.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            lastError_ = ErrnoText(path_ + ": cannot write", errno);
            return false;
        }
        if (!fileMode_) {
            mode = old.st_mode & 07777;
        }
        keepOwner = true;
    }

    RemoveUnlockedTemporaries(target.string()); // the caller holds the file's lock
    // The temporary has a leading dot and lives in the target's own folder, so rename stays on one
    // file system and swaps the file in one step. mkostemp replaces the XXXXXX.
    std::string tempName = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        lastError_ =
            ErrnoText(path_ + ": cannot create a temporary file in " + folder.string(), errno);
        return false;
    }
    // Reports errno from the step that failed, then removes the temporary.
    const auto fail = [&](const std::string& what) {
        lastError_ = ErrnoText(path_ + ": " + what, errno);
        ::close(fd);
        ::unlink(tempName.c_str());
        return false;
    };
    if (!WriteAll(fd, contents)) {
        return fail("cannot write");
    }
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        return fail("cannot set permissions");
    }
    if (keepOwner) {
        // Best effort: only root can give the file back to another owner.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    // The data are flushed before the rename, so the target's name is not given to data held only
    // in memory.
    if (::fsync(fd) != 0) {
        return fail("cannot flush");
    }
    if (::close(fd) != 0) {
        lastError_ = ErrnoText(path_ + ": cannot write", errno);
        ::unlink(tempName.c_str());
        return false;
    }
    if (::rename(tempName.c_str(), target.c_str()) != 0) {
        lastError_ = ErrnoText(path_ + ": cannot replace", errno);
        ::unlink(tempName.c_str());
        return false;
    }
    // Syncing the folder records the rename itself. A failure here is ignored because the file has
    // already been replaced.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    lastError_.clear();
    return true;
}

std::string CIni::GetString(std::string_view section, std::string_view key,
                            std::string_view defaultValue) const {
    std::string contents;
    if (ReadFile(contents) != ReadResult::Ok) {
        return std::string(defaultValue);
    }
    // Any read result other than Ok, a missing file included, gives defaultValue, and so does an
    // absent key.
    return CIniDocument::Parse(contents).Get(section, key).value_or(std::string(defaultValue));
}

bool CIni::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    return WriteStrings(section, {{key, value}});
}

bool CIni::WriteStrings(std::string_view section,
                        const std::vector<std::pair<std::string_view, std::string_view>>& entries) {
    // All entries are set in one document and written once under one lock. A missing file starts
    // from empty text. If one entry cannot be stored, the whole write stops and the file stays as
    // it was.
    const FileLock lock(path_, lastError_);
    if (!lock.Held()) {
        return false;
    }
    std::string contents;
    if (ReadFile(contents) == ReadResult::Failed) {
        return false;
    }
    CIniDocument doc = CIniDocument::Parse(contents);
    std::string().swap(contents); // the document holds the text now
    for (const auto& [key, value] : entries) {
        if (!doc.Set(section, key, value)) {
            lastError_ = path_ + ": the section, key or value cannot be stored in a settings file";
            return false;
        }
    }
    return ReplaceFile(doc.Serialize());
}

bool CIni::DeleteKey(std::string_view section, std::string_view key) {
    const FileLock lock(path_, lastError_);
    if (!lock.Held()) {
        return false;
    }
    std::string contents;
    switch (ReadFile(contents)) {
    case ReadResult::Missing:
        return true;
    case ReadResult::Failed:
        return false;
    case ReadResult::Ok:
        break;
    }
    CIniDocument doc = CIniDocument::Parse(contents);
    std::string().swap(contents);
    // When Delete returns false, the file is not rewritten and the call still succeeds.
    if (!doc.Delete(section, key)) {
        return true;
    }
    return ReplaceFile(doc.Serialize());
}

bool CIni::IsReadable() const {
    std::string contents;
    // A missing file counts as readable; only a failed read does not.
    return ReadFile(contents) != ReadResult::Failed;
}

std::vector<std::string> CIni::GetKeyNames(std::string_view section) const {
    std::string contents;
    if (ReadFile(contents) != ReadResult::Ok) {
        return {};
    }
    return CIniDocument::Parse(contents).KeyNames(section);
}

std::vector<std::pair<std::string, std::string>> CIni::GetEntries(std::string_view section) const {
    std::string contents;
    if (ReadFile(contents) != ReadResult::Ok) {
        return {};
    }
    return CIniDocument::Parse(contents).Entries(section);
}

} // namespace velmar
