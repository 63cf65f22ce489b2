/*
 * Supplies the launcher's version as a fixed text that callers only read.
 */
#include "support/AppVersion.h"

namespace lumora {

const char* AppVersionText() {
    return "0.1.0";
}

} // namespace lumora
