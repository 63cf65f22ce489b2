/*
 * Tests the choice of settings folder in two ways. ChooseSettingsFolder is a pure function of
 * SettingsPlaces, so a table covers it. SettingsFilePath reads the real environment and running
 * program. Going by the case names, an override wins first. A writable program folder comes next,
 * unless it lies under a system prefix such as /opt or /usr. A true last flag lets an unwritable
 * folder still be used. After that comes an absolute XDG_CONFIG_HOME plus "velmar", and last the
 * home folder's .config/velmar.
 */
#include "app/SettingsFolder.h"

#include "tests/app/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmar {
namespace {

TEST(SettingsFolder, ChoiceOfFolder) {
    struct Case {
        const char* name;
        SettingsPlaces places;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"override wins", {"/cfg", "/opt/velmar", true, "/xdg", "/home/u"}, "/cfg"},
        {"writable program folder",
         {"", "/home/u/velmar", true, "/xdg", "/home/u"},
         "/home/u/velmar"},
        {"portable copy on a read-only medium",
         {"", "/media/u/STICK", false, "/xdg", "/home/u", true},
         "/media/u/STICK"},
        {"installed under /opt, writable by root",
         {"", "/opt/velmar/bin", true, "/xdg", "/root"},
         "/xdg/velmar"},
        {"installed under /usr/local, accounts beside it ignored",
         {"", "/usr/local/bin", true, "", "/root", true},
         "/root/.config/velmar"},
        {"a folder merely named like a system one",
         {"", "/home/u/usr", true, "/xdg", "/home/u"},
         "/home/u/usr"},
        {"unwritable folder without accounts",
         {"", "/srv/tools", false, "/xdg", "/h"},
         "/xdg/velmar"},
        {"installed copy uses XDG_CONFIG_HOME",
         {"", "/usr/bin", false, "/xdg", "/home/u"},
         "/xdg/velmar"},
        {"default config folder", {"", "/usr/bin", false, "", "/home/u"}, "/home/u/.config/velmar"},
        {"relative XDG_CONFIG_HOME ignored",
         {"", "/usr/bin", false, "rel", "/home/u"},
         "/home/u/.config/velmar"},
        {"program folder unknown", {"", "", true, "/xdg", "/home/u"}, "/xdg/velmar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseSettingsFolder(c.places), c.expected);
    }
}

// Sets or unsets one environment variable for a scope and puts back the earlier state on
// destruction.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv, which may overwrite the storage getenv returned.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable was unset, so the destructor unsets it rather than setting it to an
    // empty string.
    std::optional<std::string> old_;
};

TEST(SettingsFolder, OverrideFromTheEnvironment) {
    testing::TempDir dir;
    ScopedEnv env("VELMAR_CONFIG_DIR", dir.Path().c_str());
    EXPECT_EQ(SettingsFilePath("PermissLevel.dll"), dir / "PermissLevel.dll");
}

TEST(SettingsFolder, ProgramFolderWhenWritable) {
    // The override is removed so that the program-folder rule is the one under test.
    ScopedEnv env("VELMAR_CONFIG_DIR", nullptr);
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    // An unwritable program folder would send the choice elsewhere, so the test skips instead of
    // failing.
    if (::access(exe.parent_path().c_str(), W_OK) != 0) {
        GTEST_SKIP() << "the test program's folder is not writable";
    }
    EXPECT_EQ(SettingsFilePath("SerialPort.dll"), exe.parent_path() / "SerialPort.dll");
}

} // namespace
} // namespace velmar
