#include "app/Backups.h"

#include "data/ImageFile.h"
#include "tests/app/TempDir.h"

#include <ctime>
#include <gtest/gtest.h>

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
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

RadioImage Patterned() {
    RadioImage image{};
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return image;
}

std::vector<std::string> Names(const std::vector<fs::path>& paths) {
    std::vector<std::string> names;
    for (const fs::path& path : paths) {
        names.push_back(path.filename().string());
    }
    return names;
}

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
    const fs::path folder = dir / "new" / "backups";
    const RadioImage image = Patterned();
    const auto when = LocalTime(2026, 12, 16, 14, 3, 22);

    const BackupResult read = KeepBackupIn(folder, image, BackupKind::Read, when);
    ASSERT_TRUE(read.Kept()) << read.error;
    EXPECT_EQ(read.path, folder / "2026-12-16_14-03-22_read.bin");
    EXPECT_EQ(FileMode(read.path), 0600u);
    EXPECT_EQ(FileMode(folder), 0700u);
    // A read fetched the high copy; the file carries it as its copy, as a read saves it.
    RadioImage loaded{};
    ASSERT_EQ(LoadImageFile(read.path.string(), loaded), std::nullopt);
    EXPECT_TRUE(std::equal(image.begin() + kHighSettings, image.begin() + kImageSize - 16,
                           loaded.begin() + kLowSettings));
    EXPECT_TRUE(std::all_of(loaded.begin(), loaded.begin() + kLowSettings,
                            [](std::uint8_t b) { return b == 0; }));

    const BackupResult write = KeepBackupIn(folder, image, BackupKind::Write, when);
    ASSERT_TRUE(write.Kept()) << write.error;
    EXPECT_EQ(write.path.filename(), "2026-12-16_14-03-22_write.bin");
    EXPECT_EQ(ReadFile(write.path), FormatImageText(image));

    // The same second again: a new name, never the old file replaced.
    const BackupResult again = KeepBackupIn(folder, Patterned(), BackupKind::Read, when);
    ASSERT_TRUE(again.Kept()) << again.error;
    EXPECT_EQ(again.path.filename(), "2026-12-16_14-03-22_read-2.bin");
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
    WriteFile(folder / "notes.txt", "mine");
    WriteFile(folder / "2026-01-01_00-00-00_copy.bin", "mine too");
    const auto start = LocalTime(2026, 3, 1, 9, 0, 0);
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
    EXPECT_EQ(kBackupsKept, 200u);
}

// Radios written at once keep one backup each, named after their port; such backups count
// and age like any other, and a name that only looks like one is left alone.
TEST(Backups, LabelledBackupsAreListedAndPruned) {
    TempDir dir;
    const fs::path folder = dir / "backups";
    fs::create_directory(folder);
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
    for (const auto& k : kept) {
        ASSERT_TRUE(KeepBackupIn(folder, RadioImage{}, k.kind,
                                 when + std::chrono::seconds(k.second), 3, k.label)
                        .Kept());
    }
    EXPECT_EQ(Names(ListBackups(folder)),
              (std::vector<std::string>{"2026-03-01_09-00-00_write-2_pts-3.bin",
                                        "2026-03-01_09-00-01_write_pts-4.bin",
                                        "2026-03-01_09-00-02_read_pts-3.bin"}));
    EXPECT_TRUE(fs::exists(folder / "2026-03-01_08-00-00_write_.bin"));
    EXPECT_TRUE(fs::exists(folder / "2026-03-01_08-00-00_writer_x.bin"));
}

TEST(Backups, FailureIsReportedNotThrown) {
    TempDir dir;
    WriteFile(dir / "plain", "a file where the folder should be");
    const BackupResult result = KeepBackupIn(dir / "plain" / "backups", RadioImage{},
                                             BackupKind::Write, std::chrono::system_clock::now());
    EXPECT_FALSE(result.Kept());
    EXPECT_NE(result.error.find("backup folder"), std::string::npos) << result.error;
    EXPECT_TRUE(result.path.empty());
}

TEST(Backups, FolderFromTheEnvironment) {
    TempDir dir;
    const std::string folder = (dir / "env").string();
    ::setenv("VELMAR_BACKUP_DIR", folder.c_str(), 1);
    const BackupResult result = KeepBackup(RadioImage{}, BackupKind::Read);
    ::unsetenv("VELMAR_BACKUP_DIR");
    ASSERT_TRUE(result.Kept()) << result.error;
    EXPECT_EQ(result.path.parent_path(), folder);
    EXPECT_TRUE(result.path.filename().string().ends_with("_read.bin"));
}

} // namespace
} // namespace velmar
