#pragma once

#include <string>

namespace velmar {

// A folder only this user can reach, for the single-instance socket and its lock: another
// user must not be able to put a file or a listening socket where the program looks.
struct RuntimeFolder {
    std::string path;    // empty when no private folder could be found or made
    std::string problem; // why path is empty (or why XDG_RUNTIME_DIR was passed over)
};

// $XDG_RUNTIME_DIR when it is an absolute path to a folder of this user that no one else may
// enter; otherwise "velmar-runtime-UID" in tmpBase (made 0700 when missing; a folder of this
// user with a wider mode is narrowed). A folder of another user, a link or a file in that
// place leaves path empty, with the reason in problem.
RuntimeFolder FindRuntimeFolder(const std::string& xdgRuntimeDir, const std::string& tmpBase);
// The same, from XDG_RUNTIME_DIR and TMPDIR (default /tmp).
RuntimeFolder FindRuntimeFolder();

} // namespace velmar
