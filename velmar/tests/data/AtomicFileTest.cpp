// The shared writer of every user file: through symbolic links, and never over a taken name
// when asked not to.
#include "data/AtomicFile.h"

#include "tests/app/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Nothing but the expected names in the folder: no temporary file left behind.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Saving through a link replaces the file it points at; the link stays a link. Relative
// links count from the link's own folder.
TEST(AtomicFile, WritesThroughSymbolicLinks) {
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteFile(dir / "real" / "radio.bin", "old");
    fs::permissions(dir / "real" / "radio.bin", fs::perms(0640), fs::perm_options::replace);
    fs::create_symlink("real/radio.bin", dir / "link.bin");
    fs::create_symlink("link.bin", dir / "chain.bin");
    fs::create_symlink(dir / "real" / "new.bin", dir / "dangling.bin");

    const struct {
        const char* name;
        const char* target;
    } cases[] = {{"link.bin", "real/radio.bin"},
                 {"chain.bin", "real/radio.bin"},
                 {"dangling.bin", "real/new.bin"}};
    for (const auto& c : cases) {
        const std::string data = std::string("through ") + c.name;
        EXPECT_EQ(WriteFileAtomically((dir / c.name).string(), data), std::nullopt) << c.name;
        EXPECT_TRUE(fs::is_symlink(dir / c.name)) << c.name << " was replaced by a plain file";
        EXPECT_EQ(ReadFile(dir / c.target), data) << c.name;
    }
    // The file it points at keeps its mode.
    EXPECT_EQ(fs::status(dir / "real" / "radio.bin").permissions(), fs::perms(0640));
    EXPECT_EQ(Names(dir / "real"), (std::vector<std::string>{"new.bin", "radio.bin"}));
}

TEST(AtomicFile, LinksThatLoopAreRefused) {
    TempDir dir;
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    int error = 0;
    const auto failure = WriteFileAtomically((dir / "a").string(), "data", {}, &error);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(error, ELOOP);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a", "b"}));
}

// A new file only (backups): a name that is taken, by a file or by a link, stays as it is.
TEST(AtomicFile, ANewFileNeverTakesAnExistingName) {
    TempDir dir;
    WriteFile(dir / "taken.bin", "mine");
    fs::create_symlink("nowhere", dir / "link.bin");
    AtomicWriteOptions once;
    once.replace = false;
    once.mode = 0600;
    for (const char* name : {"taken.bin", "link.bin"}) {
        int error = 0;
        EXPECT_TRUE(WriteFileAtomically((dir / name).string(), "new", once, &error)) << name;
        EXPECT_EQ(error, EEXIST) << name;
    }
    EXPECT_EQ(ReadFile(dir / "taken.bin"), "mine");
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    EXPECT_EQ(WriteFileAtomically((dir / "free.bin").string(), "new", once), std::nullopt);
    EXPECT_EQ(ReadFile(dir / "free.bin"), "new");
    EXPECT_EQ(fs::status(dir / "free.bin").permissions(), fs::perms(0600));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"free.bin", "link.bin", "taken.bin"}));
}

} // namespace
} // namespace velmar
