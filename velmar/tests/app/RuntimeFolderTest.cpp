/*
 * Checks how FindRuntimeFolder picks a runtime folder from an XDG_RUNTIME_DIR value and a base
 * folder: it returns that value, a per-user fallback under the base, or an empty path with a
 * reason. Each case gets a fresh temporary base, and its setUp may also plant something at the
 * fallback path. The case then names the expected outcome and a piece of text the reason must
 * contain. Every non-empty result must also be a real folder with mode 0700, owned by the
 * effective user.
 */
#include "app/RuntimeFolder.h"

#include "tests/app/TempDir.h"
#include "tests/app/Unprivileged.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {
namespace {

namespace fs = std::filesystem;

struct Case {
    const char* what;
    // Prepares the base folder and returns the XDG_RUNTIME_DIR to pass.
    std::function<std::string(const fs::path& base, const fs::path& fallback)> setUp;
    const char* expected; // "xdg", "fallback" or "" (none)
    // An empty problem matches any reason, including none, because find("") returns 0.
    const char* problem;  // a part of the reason, "" for none
};

TEST(RuntimeFolder, PrivateFolderOrAClearReason) {
    // chmod after creating sets the exact mode, which the umask would otherwise trim.
    const auto makeFolder = [](const fs::path& path, mode_t mode) {
        fs::create_directory(path);
        ::chmod(path.c_str(), mode);
        return path.string();
    };
    const auto otherUser = [](const fs::path& path) {
        // Changing the owner needs privilege, so this returns false when the test runs as an
        // ordinary user.
        return ::chown(path.c_str(), testing::kUnprivilegedId, testing::kUnprivilegedId) == 0;
    };
    const Case cases[] = {
        {"private XDG_RUNTIME_DIR",
         [&](auto& base, auto&) { return makeFolder(base / "xdg", 0700); }, "xdg", ""},
        {"no XDG_RUNTIME_DIR", [](auto&, auto&) { return std::string(); }, "fallback", ""},
        {"relative XDG_RUNTIME_DIR", [](auto&, auto&) { return std::string("run/user"); },
         "fallback", "not an absolute path"},
        {"XDG_RUNTIME_DIR open to others",
         [&](auto& base, auto&) { return makeFolder(base / "xdg", 0755); }, "fallback",
         "open to other users"},
        {"XDG_RUNTIME_DIR of another user",
         [&](auto& base, auto&) {
             const std::string xdg = makeFolder(base / "xdg", 0700);
             // Without privilege, a relative path still leads to the fallback, and the empty
             // problem accepts either reason.
             return otherUser(xdg) ? xdg : std::string("run/user");
         },
         "fallback", ""},
        {"XDG_RUNTIME_DIR missing", [&](auto& base, auto&) { return (base / "gone").string(); },
         "fallback", "No such file"},
        {"a file in the fallback's place",
         [](auto&, auto& fallback) {
             std::ofstream(fallback) << "x";
             return std::string();
         },
         "", "is not a folder"},
        {"a link in the fallback's place",
         [&](auto& base, auto& fallback) {
             fs::create_directory_symlink(makeFolder(base / "mine", 0700), fallback);
             return std::string();
         },
         "", "symbolic link"},
        {"a listening socket's file in the fallback's place",
         [](auto&, auto& fallback) {
             ::mknod(fallback.c_str(), S_IFSOCK | 0777, 0);
             return std::string();
         },
         "", "is not a folder"},
        {"the fallback made by another user",
         [&](auto&, auto& fallback) {
             makeFolder(fallback, 0777);
             otherUser(fallback);
             return std::string();
         },
         "", "belongs to another user"},
        {"the fallback ours but open",
         [&](auto&, auto& fallback) {
             // The fallback is ours but 0755, yet the check below demands 0700, so the folder must
             // come back with its mode tightened.
             makeFolder(fallback, 0755);
             return std::string();
         },
         "fallback", ""},
    };
    for (const Case& c : cases) {
        testing::TempDir base;
        // For example, effective uid 1000 gives base/velmar-runtime-1000, the name
        // FindRuntimeFolder must build under the base it is given.
        const fs::path fallback = base / ("velmar-runtime-" + std::to_string(::geteuid()));
        const std::string xdg = c.setUp(base.Path(), fallback);
        const RuntimeFolder found = FindRuntimeFolder(xdg, base.Path().string());
        const std::string expected =
            std::string(c.expected) == "xdg"
                ? xdg
                : (std::string(c.expected) == "fallback" ? fallback.string() : std::string());
        EXPECT_EQ(found.path, expected) << c.what << ": " << found.problem;
        EXPECT_NE(found.problem.find(c.problem), std::string::npos)
            << c.what << ": " << found.problem;
        if (!found.path.empty()) {
            struct stat info {};
            // lstat rather than stat, so a link to a good folder cannot pass as the folder itself.
            ASSERT_EQ(::lstat(found.path.c_str(), &info), 0) << c.what;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
            EXPECT_EQ(info.st_uid, ::geteuid()) << c.what;
        }
    }
}

} // namespace
} // namespace velmar
