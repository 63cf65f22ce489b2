#pragma once

#include <filesystem>
#include <string_view>

namespace velmar {

// Full path of one of the program's settings files ("SerialPort.dll", "PermissLevel.dll").
// The one place that decides where settings live: VELMAR_CONFIG_DIR when set; else the
// executable's folder when it is writable (a build or portable copy); else
// $XDG_CONFIG_HOME/velmar (default ~/.config/velmar).
std::filesystem::path SettingsFilePath(std::string_view fileName);

} // namespace velmar
