#include "CliCommands.h"

namespace velmar::cli {

int RunUsers(const Args&) { return UsageError("not available yet"); }

int RunLogin(const Args&) { return UsageError("not available yet"); }

} // namespace velmar::cli
