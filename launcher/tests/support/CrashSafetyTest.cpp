// The language dump survives a writer killed at any moment: a child process alternately drops a
// section of Default.lng and dumps the constants back into it, and is killed with SIGKILL after a
// random delay; the file is then whole and readable, and no temporary file of a dead writer
// stays for good. LUMORA_CRASH_KILLS sets the kills (50 by default; the long run takes 1,000),
// LUMORA_CRASH_SEED the random seed.
#include "TestFiles.h"
#include "support/FastIniUtils.h"
#include "support/NewLangUtils.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr std::string_view kChurned = "URL";

int EnvNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp") != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

// One write of the loop: even steps drop a section, odd steps dump the constants again.
void Write(const std::string& folder, unsigned step) {
    if (step % 2 == 0) {
        TFastIniFile file(LanguageFileName(folder, "Default"));
        file.EraseSection(kChurned);
        file.Save();
        return;
    }
    ResetLocalization();
    const std::vector<std::string> args{"-dumpconstants"};
    InitLocalization(args, folder);
    RegisterLauncherConstants();
    ResetLocalization();
}

// Empty when the file holds every constant outside the churned section, and those of the
// churned section it holds have their whole text.
std::string Check(const std::string& folder) {
    const std::string path = LanguageFileName(folder, "Default");
    if (fs::file_size(path) == 0) {
        return "the language file is empty";
    }
    TFastIniFile file(path);
    if (file.Unreadable()) {
        return "the language file cannot be read";
    }
    for (const std::string_view declaration : LauncherConstants()) {
        const auto eq = declaration.find('=');
        const std::string_view name = declaration.substr(0, eq);
        const auto dot = name.find('.');
        const std::string_view section =
            dot == std::string_view::npos ? "String constants section" : name.substr(0, dot);
        const std::string_view key = dot == std::string_view::npos ? name : name.substr(dot + 1);
        const bool there = file.ValueExists(section, key);
        if (!there && section != kChurned) {
            return "lost " + std::string(name);
        }
        if (there &&
            file.ReadString(section, key, "") != EncodeLangValue(declaration.substr(eq + 1))) {
            return "a partial value of " + std::string(name);
        }
    }
    return "";
}

TEST(CrashSafety, EveryKillLeavesAWholeLanguageFile) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    const int kills = EnvNumber("LUMORA_CRASH_KILLS", 50);
    const auto seed = static_cast<unsigned>(EnvNumber("LUMORA_CRASH_SEED", 0) != 0
                                                ? EnvNumber("LUMORA_CRASH_SEED", 0)
                                                : static_cast<int>(::time(nullptr) & 0x7fffffff));
    SCOPED_TRACE("LUMORA_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    Write(folder, 1);
    ASSERT_EQ(Check(folder), "");
    const auto started = std::chrono::steady_clock::now();
    Write(folder, 2);
    Write(folder, 3);
    const auto perWrite = std::max<std::chrono::microseconds::rep>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                              started)
                .count() /
            2,
        200);
    std::uniform_int_distribution<long> delay(0, perWrite * 4);

    int midWrite = 0;
    std::size_t mostLeftovers = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const auto first = static_cast<unsigned>(random());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned step = first;; ++step) {
                Write(folder, step);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(Check(folder), "") << "after kill " << kill + 1;
        const auto leftovers = Temporaries(dir.Path());
        midWrite += leftovers.empty() ? 0 : 1;
        mostLeftovers = std::max(mostLeftovers, leftovers.size());
        // A later write clears what dead writers left, so they never pile up.
        ASSERT_LE(leftovers.size(), 1u) << "after kill " << kill + 1;
    }
    Write(folder, 0);
    EXPECT_EQ(Check(folder), "");
    EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{})
        << "a write left the temporary files of dead writers";
    std::cout << "[ figures  ] language dump: " << kills << " kills, " << midWrite
              << " left a writer's temporary file behind (at most " << mostLeftovers
              << " at once), none lost the file; one write took " << perWrite << " us\n";
}

} // namespace
} // namespace lumora
