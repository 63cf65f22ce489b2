#pragma once

#include <string>

namespace lumora {

// A writer killed between creating its temporary file and renaming it leaves the temporary
// file behind. Removes "<name>.tmp<pid>-<n>" beside path (WriteFileAtomic's temporary files)
// whose process no longer runs, so that the next write of the file clears what dead writers
// left. Files of running processes, this one included, are left alone.
void RemoveDeadWritersTemporaries(const std::string& path);

} // namespace lumora
