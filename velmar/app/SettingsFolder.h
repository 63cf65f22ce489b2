#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmar {

// Full path of one of the program's settings files ("SerialPort.dll", "PermissLevel.dll").
// The one place that decides where settings live: VELMAR_CONFIG_DIR when set; else the
// executable's folder when it already holds "PermissLevel.dll" (a portable copy) or is writable
// (a build folder), unless the program is installed under /usr or /opt; else
// $XDG_CONFIG_HOME/velmar (default ~/.config/velmar), which is created when missing.
std::filesystem::path SettingsFilePath(std::string_view fileName);

// What the choice depends on, gathered by SettingsFilePath from the environment.
struct SettingsPlaces {
    std::string overrideDir;      // VELMAR_CONFIG_DIR, empty when unset
    std::filesystem::path exeDir; // empty when /proc/self/exe cannot be read
    bool exeDirWritable = false;
    std::string xdgConfigHome;        // XDG_CONFIG_HOME, empty when unset
    std::string home;                 // HOME, or the account's home folder
    bool exeDirHoldsAccounts = false; // "PermissLevel.dll" exists beside the program
};

// True for a program installed by the system (under /usr or /opt), which never writes beside
// itself, not even when run as root.
bool IsSystemProgramFolder(const std::filesystem::path& folder);

// The settings folder for the given places (no file system access).
std::filesystem::path ChooseSettingsFolder(const SettingsPlaces& places);

} // namespace velmar
