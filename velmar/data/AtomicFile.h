#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmar {

struct AtomicWriteOptions {
    // Mode of a new file; nothing means 0666 less the umask. A replaced file keeps its mode.
    std::optional<unsigned> mode;
    // false: an existing file is never replaced; the write then fails with EEXIST.
    bool replace = true;
};

// Writes data to path through a temporary file in the same folder (synced, then renamed or
// linked into place), so that readers see the old file or the whole new one, never a part.
// A file its user may not write is never replaced (EACCES), although the folder would allow it.
// A symbolic link is written through: the file it points at is replaced and the link stays
// (with replace false the name itself must be free). Where the file system has no hard links,
// a rename that refuses an existing name stands in for the link into place.
// On failure returns a message naming the file and the reason, and sets *error to the errno
// value when error is given.
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view data,
                                               const AtomicWriteOptions& options = {},
                                               int* error = nullptr);

} // namespace velmar
