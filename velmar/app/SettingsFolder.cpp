/*
 * Decides the folder for settings files in a fixed order. That order is VELMAR_CONFIG_DIR, then
 * the executable's own folder when it is outside /usr and /opt and holds PermissLevel.dll or is
 * writable, then XDG_CONFIG_HOME/velmar, then HOME/.config/velmar. SettingsFilePath gathers these
 * facts into a SettingsPlaces. ChooseSettingsFolder makes the choice without touching the file
 * system. SettingsFilePath then creates the chosen folder unless it is the override or the
 * executable's folder.
 */
#include "app/SettingsFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace velmar {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
    // HOME wins when set and non-empty; otherwise the password entry of the real user is used, and
    // the result can still be empty.
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
            home = entry->pw_dir;
        }
    }
    return home;
}

} // namespace

bool IsSystemProgramFolder(const std::filesystem::path& folder) {
    // lexically_normal resolves "." and ".." without reading the disk, so "/usr/../home/x" becomes
    // "/home/x" and is not a system folder.
    const std::filesystem::path normal = folder.lexically_normal();
    auto it = normal.begin();
    // The first element of an absolute POSIX path is "/"; a relative path or a bare "/" gives
    // false.
    if (it == normal.end() || *it != "/" || ++it == normal.end()) {
        return false;
    }
    return *it == "usr" || *it == "opt";
}

std::filesystem::path ChooseSettingsFolder(const SettingsPlaces& places) {
    if (!places.overrideDir.empty()) {
        return places.overrideDir;
    }
    if (!places.exeDir.empty() && !IsSystemProgramFolder(places.exeDir) &&
        (places.exeDirHoldsAccounts || places.exeDirWritable)) {
        return places.exeDir;
    }
    // A relative XDG_CONFIG_HOME is invalid by the base directory rules and is ignored.
    if (!places.xdgConfigHome.empty() && places.xdgConfigHome.front() == '/') {
        return std::filesystem::path(places.xdgConfigHome) / "velmar";
    }
    // With no home folder this falls back to "/.config/velmar".
    return std::filesystem::path(places.home.empty() ? "/" : places.home) / ".config" / "velmar";
}

std::filesystem::path SettingsFilePath(std::string_view fileName) {
    SettingsPlaces places;
    places.overrideDir = Environment("VELMAR_CONFIG_DIR");
    // With an override the other facts are not gathered, since ChooseSettingsFolder returns the
    // override first.
    if (places.overrideDir.empty()) {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec && exe.has_parent_path()) {
            places.exeDir = exe.parent_path();
            // access() tests with the real user ID.
            places.exeDirWritable = ::access(places.exeDir.c_str(), W_OK) == 0;
            places.exeDirHoldsAccounts =
                std::filesystem::exists(places.exeDir / "PermissLevel.dll", ec);
        }
        places.xdgConfigHome = Environment("XDG_CONFIG_HOME");
        places.home = HomeFolder();
    }
    const std::filesystem::path folder = ChooseSettingsFolder(places);
    // The override and the executable's folder are never created or narrowed; only the config-home
    // folder is.
    if (places.overrideDir.empty() && folder != places.exeDir) {
        std::error_code ec;
        // create_directories returns true only when it made the leaf folder, so an existing folder
        // keeps its mode; owner_all replaces the mode with 0700.
        if (std::filesystem::create_directories(folder, ec)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
        }
    }
    return folder / fileName;
}

} // namespace velmar
