#pragma once

namespace lumora {

// The launcher's version, shown by lumora-check --version.
const char* AppVersionText();

} // namespace lumora
