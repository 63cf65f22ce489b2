#include "app/Version.h"

namespace velmar {

const char* VersionText() {
    return "0.1.0";
}

} // namespace velmar
