#include "CliCommands.h"

namespace velmar::cli {

int RunRead(const Args&) { return UsageError("not available yet"); }

int RunWrite(const Args&) { return UsageError("not available yet"); }

} // namespace velmar::cli
