/*
 * Finds a folder that only the effective user can enter. It first tries XDG_RUNTIME_DIR, which
 * must be an absolute path and pass PrivateFolderProblem. Otherwise it uses a per-UID folder under
 * TMPDIR or /tmp, which it creates or narrows to 0700 and then checks the same way. The result
 * carries either a path or the reason none qualified. A rejected XDG_RUNTIME_DIR keeps its reason
 * in problem even when the fallback path succeeds.
 */
#include "app/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {
namespace {

// Empty when path is a real folder (not a link) owned by this user that no one else may enter.
std::string PrivateFolderProblem(const std::string& path) {
    // lstat rather than stat, so a link in this place is reported as a link instead of being
    // judged by its target.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return path + ": " + std::strerror(errno);
    if (S_ISLNK(info.st_mode))
        return path + " is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return path + " is not a folder";
    if (info.st_uid != ::geteuid())
        return path + " belongs to another user";
    // 077 covers the group and other bits, so mode 0750 leaves 0050 and is rejected, while 0700
    // passes.
    if ((info.st_mode & 077) != 0)
        return path + " is open to other users";
    return {};
}

} // namespace

RuntimeFolder FindRuntimeFolder(const std::string& xdgRuntimeDir, const std::string& tmpBase) {
    RuntimeFolder result;
    if (!xdgRuntimeDir.empty()) {
        // A relative value is only recorded; the fallback under tmpBase is still tried below.
        if (xdgRuntimeDir.front() != '/') {
            result.problem = "XDG_RUNTIME_DIR is not an absolute path";
        } else if (std::string problem = PrivateFolderProblem(xdgRuntimeDir); problem.empty()) {
            result.path = xdgRuntimeDir;
            return result;
        } else {
            result.problem = "XDG_RUNTIME_DIR: " + problem;
        }
    }
    // An unset, empty or relative TMPDIR falls back to /tmp.
    const std::string base = tmpBase.empty() || tmpBase.front() != '/' ? "/tmp" : tmpBase;
    // With base "/tmp/" and UID 1000 this gives "/tmp/velmar-runtime-1000"; the trailing-slash
    // test avoids a double slash.
    const std::string folder =
        base + (base.back() == '/' ? "" : "/") + "velmar-runtime-" + std::to_string(::geteuid());
    // EEXIST is accepted because whatever already exists there, whether a folder, a file or a
    // link, is judged by the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        result.problem = folder + ": " + std::strerror(errno);
        return result;
    }
    struct stat info {};
    // A folder of ours with a wider mode (made under another umask) is ours to narrow.
    if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::chmod(folder.c_str(), 0700);
    // This check decides; the chmod result above is ignored, so a narrowing that failed shows up
    // here as "open to other users".
    if (std::string problem = PrivateFolderProblem(folder); !problem.empty()) {
        result.problem = problem;
        return result;
    }
    result.path = folder;
    return result;
}

RuntimeFolder FindRuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const char* tmp = std::getenv("TMPDIR");
    // Unset variables become empty strings, which select the fallbacks in the overload above.
    return FindRuntimeFolder(xdg != nullptr ? xdg : "", tmp != nullptr ? tmp : "");
}

} // namespace velmar
