/*
 * Keeps each radio transfer's image as a stamped file in a backup folder and prunes the oldest
 * files. ChooseBackupFolder picks the folder from the environment. KeepBackupIn creates the folder
 * when it is missing, clears dead temporaries and writes the image text under the first free name.
 * It then lists the folder through SortedBackups, which recognises backup names with
 * ParseBackupName and orders them by write time, and removes all but the newest ones. ListBackups
 * gives callers that same order.
 */
#include "app/Backups.h"

#include "data/AtomicFile.h"
#include "data/ImageFile.h"
#include "data/StaleTemporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace velmar {
namespace {

namespace fs = std::filesystem;

// The length strftime must return for the stamp format: 14 digits and 5 separators.
constexpr std::size_t kStampLength = 19; // 2026-12-16_14-03-22
// The highest -N suffix tried before every name for a stamp counts as taken.
constexpr unsigned kMaxSuffix = 1000;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// HOME comes first. The password entry is used only when HOME is unset or empty, and an empty
// result leads ChooseBackupFolder to the root.
std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
            home = entry->pw_dir;
        }
    }
    return home;
}

std::string_view Direction(BackupKind kind) {
    return kind == BackupKind::Read ? "read" : "write";
}

std::string Stamp(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    char text[32] = {};
    // A failed conversion, or a stamp of any other length, gives a fixed stamp of zeros, which
    // still has the shape ParseBackupName accepts.
    if (::localtime_r(&seconds, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local) != kStampLength) {
        return "0000-00-00_00-00-00";
    }
    return text;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Sort key of a backup's name, or nothing for a file that is not one: the stamp, then the
// suffix number (none is 1). written is the file's modification time.
struct BackupName {
    std::string stamp;
    unsigned suffix = 1;
    std::string name;
    fs::file_time_type written{};
};

// Example, 2026-12-16_14-03-22_write-2_pts-3.bin: the first 19 characters fit the pattern, and
// dropping .bin and "_write" leaves "-2_pts-3". Cutting at the underscore leaves "-2", so the
// suffix is 2. A trailing underscore with no label, a lone "-" or more than five digits is
// rejected.
std::optional<BackupName> ParseBackupName(const std::string& name) {
    constexpr std::string_view kExtension = ".bin";
    if (name.size() < kStampLength + 1 || !name.ends_with(kExtension)) {
        return std::nullopt;
    }
    constexpr std::string_view kPattern = "0000-00-00_00-00-00"; // 0 stands for a digit
    const std::string_view stamp(name.data(), kStampLength);
    for (std::size_t i = 0; i < kStampLength; ++i) {
        if (kPattern[i] == '0' ? !AllDigits(stamp.substr(i, 1)) : stamp[i] != kPattern[i]) {
            return std::nullopt;
        }
    }
    std::string_view rest(name.data() + kStampLength, name.size() - kStampLength - 4);
    if (rest.starts_with("_read")) {
        rest.remove_prefix(5);
    } else if (rest.starts_with("_write")) {
        rest.remove_prefix(6);
    } else {
        return std::nullopt;
    }
    BackupName parsed{std::string(stamp), 1, name};
    // A label follows the suffix after an underscore; the suffix never holds one.
    if (const std::size_t label = rest.find('_'); label != std::string_view::npos) {
        if (label + 1 == rest.size()) {
            return std::nullopt;
        }
        rest = rest.substr(0, label);
    }
    if (!rest.empty()) {
        if (rest.front() != '-' || !AllDigits(rest.substr(1)) || rest.size() > 6) {
            return std::nullopt;
        }
        parsed.suffix = static_cast<unsigned>(std::stoul(std::string(rest.substr(1))));
    }
    return parsed;
}

std::vector<BackupName> SortedBackups(const fs::path& folder) {
    std::vector<BackupName> found;
    std::error_code ec;
    // A listing error ends the walk with what was found so far. A file whose time cannot be read
    // gets file_time_type::min() and so sorts as oldest.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) {
            continue;
        }
        if (auto parsed = ParseBackupName(it->path().filename().string())) {
            std::error_code timeError;
            parsed->written = it->last_write_time(timeError);
            found.push_back(std::move(*parsed));
        }
    }
    // The time a file was written, not the stamp in its name: the clock may have been set
    // back since (a time zone change, the end of daylight saving, a CMOS reset).
    std::sort(found.begin(), found.end(), [](const BackupName& a, const BackupName& b) {
        if (a.written != b.written) {
            return a.written < b.written;
        }
        // Equal write times fall back to the stamp, then the suffix, then the whole name, so the
        // order is total.
        if (a.stamp != b.stamp) {
            return a.stamp < b.stamp;
        }
        return a.suffix != b.suffix ? a.suffix < b.suffix : a.name < b.name;
    });
    return found;
}

} // namespace

fs::path ChooseBackupFolder(const BackupPlaces& places) {
    if (!places.overrideDir.empty()) {
        return places.overrideDir;
    }
    // A relative XDG_DATA_HOME is ignored.
    if (!places.xdgDataHome.empty() && places.xdgDataHome.front() == '/') {
        return fs::path(places.xdgDataHome) / "velmar" / "backups";
    }
    return fs::path(places.home.empty() ? "/" : places.home) / ".local" / "share" / "velmar" /
           "backups";
}

fs::path BackupFolder() {
    return ChooseBackupFolder(
        BackupPlaces{Environment("VELMAR_BACKUP_DIR"), Environment("XDG_DATA_HOME"), HomeFolder()});
}

RadioImage BackupFileImage(const RadioImage& image, BackupKind kind) {
    if (kind == BackupKind::Write) {
        return image;
    }
    RadioImage file{};
    const std::size_t copyBytes = kFileBytes - kLowSettings;
    // A Read image holds its data from kHighSettings on. The file takes kFileBytes - kLowSettings
    // bytes of it at kLowSettings and keeps zeros before that.
    std::copy_n(image.begin() + kHighSettings, copyBytes, file.begin() + kLowSettings);
    return file;
}

std::vector<fs::path> ListBackups(const fs::path& folder) {
    std::vector<fs::path> paths;
    for (const BackupName& backup : SortedBackups(folder)) {
        paths.push_back(folder / backup.name);
    }
    return paths;
}

BackupResult KeepBackup(const RadioImage& image, BackupKind kind) {
    return KeepBackupIn(BackupFolder(), image, kind, std::chrono::system_clock::now());
}

BackupResult KeepBackupIn(const fs::path& folder, const RadioImage& image, BackupKind kind,
                          std::chrono::system_clock::time_point now, std::size_t keep,
                          std::string_view label) {
    BackupResult result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::error_code probe;
        // A false result with a folder now present means it appeared meanwhile, which is accepted.
        // Only a folder created here gets its permissions set, and a failure to set them is
        // ignored.
        if (!fs::create_directories(folder, ec) && !fs::is_directory(folder, probe)) {
            result.error = "cannot create the backup folder '" + folder.string() +
                           "': " + (ec ? ec.message() : "not a folder");
            return result;
        }
        // Backups hold the radio's configuration; only their owner reads them.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // Leftovers of interrupted atomic writes are cleared before this write adds its own.
    RemoveDeadBackupTemporaries(folder.string());
    const std::string text = FormatImageText(BackupFileImage(image, kind));
    const std::string base = Stamp(now) + "_" + std::string(Direction(kind));
    AtomicWriteOptions options;
    options.mode = 0600;
    // With replace off, a taken name fails with EEXIST and the loop moves to the next suffix,
    // while any other error stops it. Two backups in one second become ..._read.bin and
    // ..._read-2.bin.
    options.replace = false;
    for (unsigned suffix = 1; suffix <= kMaxSuffix; ++suffix) {
        const fs::path path = folder / (base + (suffix == 1 ? "" : "-" + std::to_string(suffix)) +
                                        (label.empty() ? "" : "_" + std::string(label)) + ".bin");
        int error = 0;
        const auto failure = WriteFileAtomically(path.string(), text, options, &error);
        if (!failure) {
            result.path = path;
            break;
        }
        if (error != EEXIST) {
            result.error = "cannot keep a backup: " + *failure;
            return result;
        }
    }
    if (result.path.empty()) {
        result.error = "cannot keep a backup in '" + folder.string() + "': every name is taken";
        return result;
    }
    // The file just written is never pruned, whatever its time says: it was reported as kept.
    std::vector<BackupName> backups = SortedBackups(folder);
    const std::string kept = result.path.filename().string();
    std::erase_if(backups, [&kept](const BackupName& backup) { return backup.name == kept; });
    // keep counts the new file, so keep - 1 others survive, and keep 0 acts as 1. With keep 200
    // and 250 others, others is 199, so the loop runs while i < 51 and removes the 51 oldest.
    const std::size_t others = keep > 0 ? keep - 1 : 0;
    for (std::size_t i = 0; i + others < backups.size(); ++i) {
        fs::remove(folder / backups[i].name, ec); // a backup that stays is no loss
    }
    return result;
}

} // namespace velmar
