#include "CliCommands.h"

namespace velmar::cli {

int RunShow(const Args&) { return UsageError("not available yet"); }

int RunValidate(const Args&) { return UsageError("not available yet"); }

int RunSave(const Args&) { return UsageError("not available yet"); }

} // namespace velmar::cli
