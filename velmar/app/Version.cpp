/*
 * Holds the version text the program shows.
 */
#include "app/Version.h"

namespace velmar {

const char* VersionText() {
    return "3.0.0";
}

} // namespace velmar
