#pragma once

namespace velmar {

// The program's version as shown by --version and in the About box.
const char* VersionText();

} // namespace velmar
