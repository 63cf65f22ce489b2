/*
 * Tests backup keeping. These tests cover which folder ChooseBackupFolder picks, how KeepBackupIn
 * names, stores and prunes backup files, and the order ListBackups gives. Backups are written into
 * a fresh TempDir at fixed local times, so the expected names can be spelled out. The files are
 * read back with LoadImageFile or ReadFile to check content, and FileMode checks permissions.
 * Files whose names only resemble backups are expected to survive pruning. One test runs on a
 * FUSE-mounted FAT image and skips itself when none can be mounted, and another takes the folder
 * from VELMAR_BACKUP_DIR through KeepBackup.
 */
#include "app/Backups.h"

#include "data/ImageFile.h"
#include "tests/app/TempDir.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::FileMode;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A moment given as local time, as the names show it.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute,
                                                int second) {
    std::tm local{};
    // tm counts years from 1900 and months from 0, so December 2026 becomes tm_year 126 and tm_mon
    // 11.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A value of -1 lets mktime decide whether daylight saving applies, so the result is the hour
    // the backup name will show.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

RadioImage Patterned() {
    RadioImage image{};
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Byte i holds i*7+3 truncated to 8 bits: 3, 10, 17 at the start, and 262 wraps to 6 at i
        // = 37. The image therefore differs from an all-zero one throughout.
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return image;
}

// Keeps only file names, so expectations need not repeat the folder.
std::vector<std::string> Names(const std::vector<fs::path>& paths) {
    std::vector<std::string> names;
    for (const fs::path& path : paths) {
        names.push_back(path.filename().string());
    }
    return names;
}

// An explicit folder wins. Otherwise the XDG folder gets velmar/backups appended, and an empty or
// relative one falls back to .local/share under home.
TEST(Backups, ChoiceOfFolder) {
    const struct {
        BackupPlaces places;
        fs::path expected;
    } cases[] = {
        {{"/b", "/xdg", "/home/u"}, "/b"},
        {{"", "/xdg", "/home/u"}, "/xdg/velmar/backups"},
        {{"", "", "/home/u"}, "/home/u/.local/share/velmar/backups"},
        {{"", "relative", "/home/u"}, "/home/u/.local/share/velmar/backups"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseBackupFolder(c.places), c.expected);
    }
}

TEST(Backups, NamedByTimeAndDirectionPrivateAndLoadable) {
    TempDir dir;
    // Neither level exists yet, so KeepBackupIn is expected to create both, the last one with mode
    // 0700.
    const fs::path folder = dir / "new" / "backups";
    const RadioImage image = Patterned();
    const auto when = LocalTime(2026, 12, 16, 14, 3, 22);

    const BackupResult read = KeepBackupIn(folder, image, BackupKind::Read, when);
    ASSERT_TRUE(read.Kept()) << read.error;
    // The name is the local date and time, then the kind.
    EXPECT_EQ(read.path, folder / "2026-12-16_14-03-22_read.bin");
    EXPECT_EQ(FileMode(read.path), 0600u);
    EXPECT_EQ(FileMode(folder), 0700u);
    // A read fetched the high copy; the file carries it as its copy, as a read saves it.
    RadioImage loaded{};
    ASSERT_EQ(LoadImageFile(read.path.string(), loaded), std::nullopt);
    // The image's high settings, up to kImageSize - 16, must reappear at kLowSettings in the
    // loaded file, and every byte before kLowSettings must be zero.
    EXPECT_TRUE(std::equal(image.begin() + kHighSettings, image.begin() + kImageSize - 16,
                           loaded.begin() + kLowSettings));
    EXPECT_TRUE(std::all_of(loaded.begin(), loaded.begin() + kLowSettings,
                            [](std::uint8_t b) { return b == 0; }));

    const BackupResult write = KeepBackupIn(folder, image, BackupKind::Write, when);
    ASSERT_TRUE(write.Kept()) << write.error;
    EXPECT_EQ(write.path.filename(), "2026-12-16_14-03-22_write.bin");
    // A write backup keeps the image as given, byte for byte in the file format.
    EXPECT_EQ(ReadFile(write.path), FormatImageText(image));

    // The same second again: a new name, never the old file replaced.
    const BackupResult again = KeepBackupIn(folder, Patterned(), BackupKind::Read, when);
    ASSERT_TRUE(again.Kept()) << again.error;
    // Same second and same kind: the suffix -2 goes before .bin.
    EXPECT_EQ(again.path.filename(), "2026-12-16_14-03-22_read-2.bin");
    // The listing keeps the order of writing, with the write between the two reads.
    EXPECT_EQ(
        Names(ListBackups(folder)),
        (std::vector<std::string>{"2026-12-16_14-03-22_read.bin", "2026-12-16_14-03-22_write.bin",
                                  "2026-12-16_14-03-22_read-2.bin"}));
    // Nothing but the backups themselves, no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST(Backups, OnlyTheNewestAreKeptAndOtherFilesAreLeftAlone) {
    TempDir dir;
    const fs::path folder = dir / "backups";
    fs::create_directory(folder);
    // This file is not named like a backup, so pruning must leave it.
    WriteFile(folder / "notes.txt", "mine");
    // Named like one but with kind copy, so it is not counted or pruned either.
    WriteFile(folder / "2026-01-01_00-00-00_copy.bin", "mine too");
    const auto start = LocalTime(2026, 3, 1, 9, 0, 0);
    // Seven backups one minute apart with a limit of 5: the ones from 09-00 and 09-01 go, and
    // 09-02 to 09-06 stay.
    for (int i = 0; i < 7; ++i) {
        const auto kind = i % 2 == 0 ? BackupKind::Read : BackupKind::Write;
        ASSERT_TRUE(
            KeepBackupIn(folder, RadioImage{}, kind, start + std::chrono::minutes(i), 5).Kept());
    }
    EXPECT_EQ(
        Names(ListBackups(folder)),
        (std::vector<std::string>{"2026-03-01_09-02-00_read.bin", "2026-03-01_09-03-00_write.bin",
                                  "2026-03-01_09-04-00_read.bin", "2026-03-01_09-05-00_write.bin",
                                  "2026-03-01_09-06-00_read.bin"}));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "2026-01-01_00-00-00_copy.bin"));
    // Without the limit argument, 200 are kept.
    EXPECT_EQ(kBackupsKept, 200u);
}

// Radios written at once keep one backup each, named after their port; such backups count
// and age like any other, and a name that only looks like one is left alone.
TEST(Backups, LabelledBackupsAreListedAndPruned) {
    TempDir dir;
    const fs::path folder = dir / "backups";
    fs::create_directory(folder);
    // An empty label and the kind writer make neither name a backup, so both must stay although
    // the folder exceeds its limit.
    WriteFile(folder / "2026-03-01_08-00-00_write_.bin", "not a backup");
    WriteFile(folder / "2026-03-01_08-00-00_writer_x.bin", "not one either");
    const auto when = LocalTime(2026, 3, 1, 9, 0, 0);
    const struct {
        int second;
        BackupKind kind;
        const char* label;
    } kept[] = {{0, BackupKind::Write, "pts-3"},
                {0, BackupKind::Write, "pts-3"},
                {1, BackupKind::Write, "pts-4"},
                {2, BackupKind::Read, "pts-3"}};
    // Four backups against a limit of 3. The two at second 0 with label pts-3 collide, so the
    // second becomes write-2_pts-3, and the plain write_pts-3 is pruned as the oldest.
    for (const auto& k : kept) {
        ASSERT_TRUE(KeepBackupIn(folder, RadioImage{}, k.kind,
                                 when + std::chrono::seconds(k.second), 3, k.label)
                        .Kept());
    }
    // The look-alikes are absent from the listing, and exactly three backups remain.
    EXPECT_EQ(Names(ListBackups(folder)),
              (std::vector<std::string>{"2026-03-01_09-00-00_write-2_pts-3.bin",
                                        "2026-03-01_09-00-01_write_pts-4.bin",
                                        "2026-03-01_09-00-02_read_pts-3.bin"}));
    EXPECT_TRUE(fs::exists(folder / "2026-03-01_08-00-00_write_.bin"));
    EXPECT_TRUE(fs::exists(folder / "2026-03-01_08-00-00_writer_x.bin"));
}

// The clock went back against a full folder: the names of the older backups say they are
// newer. The backup just written stays, and the oldest written goes.
TEST(Backups, AfterTheClockWentBackTheNewBackupIsKept) {
    TempDir dir;
    const fs::path folder = dir / "backups";
    const auto later = LocalTime(2030, 6, 1, 12, 0, 0);
    std::vector<fs::path> written;
    // Three backups named in 2030 with a limit of 3, so the folder is full.
    for (int i = 0; i < 3; ++i) {
        const BackupResult kept = KeepBackupIn(folder, RadioImage{}, BackupKind::Read,
                                               later + std::chrono::minutes(i), 3);
        ASSERT_TRUE(kept.Kept()) << kept.error;
        written.push_back(kept.path);
    }
    // Apart by a second each, whatever the file system's time stamp resolution.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Stamped one second apart an hour ago, so written[0] is the oldest on disk whatever the
        // names say.
        fs::last_write_time(written[i], base + std::chrono::seconds(i));
    }
    for (int round = 0; round < 2; ++round) {
        // Named in 2026, older than every name already present, with seconds 0 and 1 keeping the
        // two apart. Each round must prune the oldest file on disk, written[0] and then
        // written[1], never the one just written.
        const BackupResult now = KeepBackupIn(folder, Patterned(), BackupKind::Write,
                                              LocalTime(2026, 1, 1, 8, 0, round), 3);
        ASSERT_TRUE(now.Kept()) << now.error;
        EXPECT_TRUE(fs::exists(now.path)) << "the backup just reported was pruned";
        written.push_back(now.path);
    }
    // Oldest written first.
    EXPECT_EQ(
        Names(ListBackups(folder)),
        (std::vector<std::string>{written[2].filename().string(), written[3].filename().string(),
                                  written[4].filename().string()}));
}

// A FAT file system image mounted through FUSE (Debian fusefat, dosfstools): no hard links,
// no file modes. Mounted() is false where FUSE cannot be used.
class FatMount {
  public:
    // Creates a FAT image next to the mount point and attaches it with fusefat. If either command
    // fails, mounted_ stays false.
    explicit FatMount(const fs::path& dir) : mount_(dir / "fat") {
        fs::create_directory(mount_);
        const std::string image = (dir / "fat.img").string();
        const std::string make = "mkfs.vfat -C '" + image + "' 2048 >/dev/null 2>&1";
        const std::string attach =
            "fusefat -o rw+ '" + image + "' '" + mount_.string() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0 || std::system(attach.c_str()) != 0) {
            return;
        }
        struct stat inside {
        }, outside{};
        // A device number different from the parent folder's shows the mount took effect. A mount
        // point left as a plain folder would share the parent's device.
        mounted_ = ::stat(mount_.c_str(), &inside) == 0 && ::stat(dir.c_str(), &outside) == 0 &&
                   inside.st_dev != outside.st_dev;
    }
    // Unmounts even when mounting failed; the output and result are discarded.
    ~FatMount() {
        const std::string detach = "fusermount -u '" + mount_.string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int ignored = std::system(detach.c_str());
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    bool Mounted() const { return mounted_; }
    const fs::path& Path() const { return mount_; }

  private:
    fs::path mount_;
    bool mounted_ = false;
};

// A backup folder on a USB stick formatted as FAT: the backup is put in place without a hard
// link, a taken name still gets the next suffix, and pruning works as anywhere.
TEST(Backups, WorkOnAFileSystemWithoutHardLinks) {
    TempDir dir;
    // Declared after dir, so it is destroyed first and unmounts before TempDir removes the folder.
    const FatMount fat(dir.Path());
    if (!fat.Mounted()) {
        // GTEST_SKIP returns from the test, so nothing below runs without a mount.
        GTEST_SKIP() << "no FAT file system could be mounted (fusefat, dosfstools, /dev/fuse)";
    }
    const fs::path folder = fat.Path() / "backups";
    const auto when = LocalTime(2026, 5, 2, 10, 0, 0);
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        // Four reads in the same second against a limit of 3. The suffixes run -2, -3, -4, and the
        // fourth backup prunes the unsuffixed first one.
        const BackupResult kept = KeepBackupIn(folder, Patterned(), BackupKind::Read, when, 3);
        ASSERT_TRUE(kept.Kept()) << kept.error;
        // A read backup holds BackupFileImage of the image, not the raw image.
        EXPECT_EQ(ReadFile(kept.path),
                  FormatImageText(BackupFileImage(Patterned(), BackupKind::Read)));
        names.push_back(kept.path.filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "2026-05-02_10-00-00_read.bin", "2026-05-02_10-00-00_read-2.bin",
                         "2026-05-02_10-00-00_read-3.bin", "2026-05-02_10-00-00_read-4.bin"}));
    EXPECT_EQ(Names(ListBackups(folder)), (std::vector<std::string>{names[1], names[2], names[3]}));
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

TEST(Backups, FailureIsReportedNotThrown) {
    TempDir dir;
    // A plain file where the folder must go makes creating the backup folder fail.
    WriteFile(dir / "plain", "a file where the folder should be");
    const BackupResult result = KeepBackupIn(dir / "plain" / "backups", RadioImage{},
                                             BackupKind::Write, std::chrono::system_clock::now());
    EXPECT_FALSE(result.Kept());
    // The failure comes back in the result: the message names the backup folder, the path stays
    // empty, and nothing is thrown.
    EXPECT_NE(result.error.find("backup folder"), std::string::npos) << result.error;
    EXPECT_TRUE(result.path.empty());
}

TEST(Backups, FolderFromTheEnvironment) {
    TempDir dir;
    const std::string folder = (dir / "env").string();
    ::setenv("VELMAR_BACKUP_DIR", folder.c_str(), 1);
    // The variable is unset right after this call and before the ASSERT, which would return early
    // and leave it set for later tests.
    const BackupResult result = KeepBackup(RadioImage{}, BackupKind::Read);
    ::unsetenv("VELMAR_BACKUP_DIR");
    ASSERT_TRUE(result.Kept()) << result.error;
    EXPECT_EQ(result.path.parent_path(), folder);
    EXPECT_TRUE(result.path.filename().string().ends_with("_read.bin"));
}

} // namespace
} // namespace velmar
