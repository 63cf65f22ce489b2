#pragma once

#include "data/RadioImage.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// Every read from the radio and every write to it keeps the image as an image file, so that
// no configuration is lost by a transfer.
enum class BackupKind { Read, Write };

inline constexpr std::size_t kBackupsKept = 200;

// VELMAR_BACKUP_DIR when set; else $XDG_DATA_HOME/velmar/backups (an absolute XDG_DATA_HOME
// only, as the base directory rules say); else ~/.local/share/velmar/backups.
std::filesystem::path BackupFolder();

struct BackupPlaces {
    std::string overrideDir; // VELMAR_BACKUP_DIR
    std::string xdgDataHome; // XDG_DATA_HOME
    std::string home;        // HOME, or the account's home folder
};
std::filesystem::path ChooseBackupFolder(const BackupPlaces& places);

struct BackupResult {
    std::filesystem::path path; // the file, when it was kept
    std::string error;          // why not, otherwise
    bool Kept() const { return error.empty(); }
};

// Keeps one backup in BackupFolder(), named after the local time and the direction
// (2026-12-16_14-03-22_read.bin; -2, -3, ... before .bin when the name is taken; a label, such
// as a port's, after them: 2026-12-16_14-03-22_write-2_pts-3.bin), written
// atomically with mode 0600; the folder is created (0700) when missing, and only the newest
// kBackupsKept backups are kept (newest by the time written; the new one always stays). For a Read
// the image holds what a read fetches (the high copy), which the file carries as its copy; for a
// Write it holds the image as prepared for writing. A failure is returned, never thrown: a backup
// must not stop a transfer.
BackupResult KeepBackup(const RadioImage& image, BackupKind kind);
BackupResult KeepBackupIn(const std::filesystem::path& folder, const RadioImage& image,
                          BackupKind kind, std::chrono::system_clock::time_point now,
                          std::size_t keep = kBackupsKept, std::string_view label = {});

// The image file a backup holds: the copy the transfer moved, at the file's copy.
RadioImage BackupFileImage(const RadioImage& image, BackupKind kind);

// The backups in the folder, oldest written first; other files are not listed.
std::vector<std::filesystem::path> ListBackups(const std::filesystem::path& folder);

} // namespace velmar
