#pragma once

#include <string>

namespace velmar {

// A writer killed between creating its temporary file and renaming it leaves the temporary
// file behind; the next write of the same file removes such leftovers, so they never pile up.

// Removes "<name>.tmp<pid>-<n>" beside path (the atomic writer's temporary files) whose process
// no longer runs. Files of running processes, this one included, are left alone.
void RemoveDeadWritersTemporaries(const std::string& path);

// Removes "<anything>.bin.tmp<pid>-<n>" in the backup folder whose process no longer runs: every
// backup has a name of its own, so no later write of the same name would find them.
void RemoveDeadBackupTemporaries(const std::string& folder);

// Removes ".<name>.XXXXXX" beside path (the settings writer's temporary files). Only for a
// caller that holds the file's write lock: every writer of those names takes that lock, so
// whatever is there then belongs to a writer that died.
void RemoveUnlockedTemporaries(const std::string& path);

} // namespace velmar
