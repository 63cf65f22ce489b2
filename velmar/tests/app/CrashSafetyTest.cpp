// Every file the programs write survives a writer killed at any moment: a child process writes
// one kind of file in a loop and is killed with SIGKILL after a random delay; the file is then
// the old or the new version, whole and readable, and no temporary file of a dead writer stays
// for good. VELMAR_CRASH_KILLS sets the kills per kind (50 by default; the long run takes
// 1,000), VELMAR_CRASH_SEED the random seed.
#include "TempDir.h"
#include "app/Backups.h"
#include "app/Ini.h"
#include "data/AtomicFile.h"
#include "data/ChannelCsv.h"
#include "data/EditorJson.h"
#include "data/FileCommands.h"
#include "data/ImageFile.h"
#include "data/StaleTemporaries.h"
#include "users/Accounts.h"
#include "users/PasswordRecord.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// Unset or empty variables give the fallback; otherwise atoi decides, so text that is not a number
// gives 0, which for VELMAR_CRASH_SEED means a seed taken from the clock and for
// VELMAR_CRASH_KILLS means no kills at all.
int EnvNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// A name that no finished write leaves in the folder: a temporary file of the atomic writers.
bool IsTemporary(const std::string& name) {
    // Two patterns count: any name containing ".tmp", such as "out.csv.tmp1234-0", or a hidden
    // name longer than seven characters with a dot exactly seven from the end, such as
    // ".a.ini.Q1w2E3" (13 characters, the dot at position 6). The finished files here, such as
    // "out.csv" or "saved.bin", match neither.
    return name.find(".tmp") != std::string::npos ||
           (name.size() > 7 && name.front() == '.' && name[name.size() - 7] == '.');
}

// Looks only at the folder's direct entries, in whatever order the directory yields them; callers
// use the count or compare with an empty list, so the order never matters. The folder must exist,
// since directory_iterator throws otherwise, which is why the kill loop checks fs::exists first.
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (IsTemporary(name)) {
            found.push_back(name);
        }
    }
    return found;
}

// Two versions of the editor that differ, both valid.
struct Versions {
    EditorContents a;
    EditorContents b;
    // The images that saving a and b leaves in the image argument; the Save and Backup checks
    // compare what is on disk with these two.
    RadioImage imageA{};
    RadioImage imageB{};
};

// Built once, on first use: a comes from the sample image, and b is the same contents with another
// radio ID, so the two differ in one field. Saving each to /dev/null throws the file away and
// keeps only what the call puts in the image argument, which gives the reference image of each
// version. A sample that fails to load is reported as a test failure, but the two values are still
// built.
const Versions& TwoVersions() {
    static const Versions versions = [] {
        Versions v;
        RadioImage image{};
        if (OpenImageFile(VELMAR_SAMPLE_BIN, image, v.a)) {
            ADD_FAILURE() << "the sample image does not load";
        }
        v.b = v.a;
        v.b.radioId = "007531";
        v.imageA = image;
        v.imageB = image;
        SaveEditorToFile(v.a, "/dev/null", v.imageA);
        SaveEditorToFile(v.b, "/dev/null", v.imageB);
        return v;
    }();
    return versions;
}

// One kind of file: a write that alternates between versions, and the check of what a kill
// left behind (empty when the file is whole).
struct FileKind {
    std::string name;
    // Runs once in the test process before any kill and writes the starting version; the kind's
    // check must pass on its result.
    std::function<void(const fs::path& folder)> prepare;
    // Called with ever-growing step numbers; the step's parity, or step % 3 for accounts, picks
    // what is written.
    std::function<void(const fs::path& folder, unsigned step)> write;
    // Returns an empty string when the file is whole and matches a version, otherwise a
    // description of the problem.
    std::function<std::string(const fs::path& folder)> check;
};

// A load failure's own text becomes the problem; a file that loads must compare equal to one of
// the two reference images.
std::string CheckImageIsOneOf(const fs::path& file) {
    RadioImage image{};
    if (auto failure = LoadImageFile(file.string(), image)) {
        return *failure;
    }
    const Versions& v = TwoVersions();
    return image == v.imageA || image == v.imageB ? "" : "the image is neither version";
}

// Reads the whole file and parses it as editor JSON; the text of a parse failure is the problem,
// and parsed contents must equal a or b.
std::string CheckContentsAreOneOf(const fs::path& file, const EditorContents& a,
                                  const EditorContents& b) {
    EditorContents contents;
    if (auto failure = EditorFromJson(ReadFile(file), contents)) {
        return *failure;
    }
    return contents == a || contents == b ? "" : "the contents are neither version";
}

// The export's own result is ignored; only the text matters to the writers and checks.
std::string ExportedCsv(const EditorContents& contents) {
    std::string csv;
    ExportChannelsCsv(contents, csv);
    return csv;
}

// The admin record that the Accounts prepare step writes: a level character followed by a hashed
// password record. The check requires it unchanged after every kill, so rewriting carol's line may
// never disturb another account.
const std::string kAdminValue = "1" + HashPassword("admin secret").value_or("");

std::vector<FileKind> Kinds() {
    return {
        {"Accounts",
         [](const fs::path& folder) {
             CIni ini((folder / "PermissLevel.dll").string());
             // The account file holds password records, so it is created readable by its owner
             // only; a later rewrite keeps the file's bits, as IniWrite.Permissions shows.
             ini.SetFileMode(0600);
             ASSERT_TRUE(ini.WriteString(kAccountSection, "admin", kAdminValue));
         },
         [](const fs::path&, unsigned step) {
             // Three steps cycle carol through creation, a change of level and password, and
             // deletion; the folder argument goes unused because the account functions find the
             // file through VELMAR_CONFIG_DIR, which SetUp sets.
             switch (step % 3) {
             case 0:
                 CreateAccount("carol", kLevelUser, "first password");
                 break;
             case 1:
                 UpdateAccount("carol", kLevelAdmin, "second password");
                 break;
             default:
                 DeleteAccount("carol");
             }
         },
         [](const fs::path& folder) -> std::string {
             // The checks narrow from the whole file to single records: a problem the account code
             // itself reports, an empty file, a changed admin record, then carol's record.
             if (auto problem = AccountFileProblem()) {
                 return *problem;
             }
             if (fs::file_size(folder / "PermissLevel.dll") == 0) {
                 return "the account file is empty";
             }
             if (ReadAccount("admin") != kAdminValue) {
                 return "the other account changed";
             }
             // carol may be absent, since a kill can fall after the delete step. If present, her
             // record needs a user or admin level character and a hashed record after it, so a
             // lone "1" (size 1) fails.
             const std::string carol = ReadAccount("carol");
             if (!carol.empty() &&
                 (carol.size() < 2 || (carol[0] != kLevelUser && carol[0] != kLevelAdmin) ||
                  !IsHashedRecord(std::string_view(carol).substr(1)))) {
                 return "a partial account record: " + carol;
             }
             return "";
         }},
        {"Settings",
         [](const fs::path& folder) {
             CIni ini((folder / "SerialPort.dll").string());
             ASSERT_TRUE(ini.WriteString("Other", "Kept", "yes"));
             ASSERT_TRUE(ini.WriteString("SerialPort", "ComPort", "/dev/ttyS1"));
             ASSERT_TRUE(ini.WriteString("SerialPort", "Baud Rate", "4800"));
         },
         [](const fs::path& folder, unsigned step) {
             // The port and the baud rate go in two separate writes, so a kill between them leaves
             // one line of each version; the check accepts any mix and so tests that each line is
             // whole, not that the pair matches.
             CIni ini((folder / "SerialPort.dll").string());
             const bool odd = step % 2 != 0;
             ini.WriteString("SerialPort", "ComPort", odd ? "/dev/ttyUSB0" : "/dev/ttyS1");
             ini.WriteString("SerialPort", "Baud Rate", odd ? "9600" : "4800");
         },
         [](const fs::path& folder) -> std::string {
             const CIni ini((folder / "SerialPort.dll").string());
             if (!ini.IsReadable()) {
                 return ini.LastError();
             }
             const std::string port = ini.GetString("SerialPort", "ComPort", "missing");
             const std::string baud = ini.GetString("SerialPort", "Baud Rate", "missing");
             // Only prepare writes the Other section, so losing it means a rewrite dropped lines
             // it never touched.
             if (ini.GetString("Other", "Kept") != "yes") {
                 return "another section was lost";
             }
             return (port == "/dev/ttyUSB0" || port == "/dev/ttyS1") &&
                            (baud == "9600" || baud == "4800")
                        ? ""
                        : "the port settings are " + port + " at " + baud;
         }},
        {"Save",
         [](const fs::path& folder) {
             // prepare must produce a real saved file; the writes that follow ignore the outcome,
             // because a kill can interrupt any of them.
             RadioImage image{};
             ASSERT_EQ(
                 SaveEditorToFile(TwoVersions().a, (folder / "saved.bin").string(), image).kind,
                 SaveOutcome::Kind::Saved);
         },
         [](const fs::path& folder, unsigned step) {
             RadioImage image{};
             SaveEditorToFile(step % 2 != 0 ? TwoVersions().b : TwoVersions().a,
                              (folder / "saved.bin").string(), image);
         },
         [](const fs::path& folder) { return CheckImageIsOneOf(folder / "saved.bin"); }},
        {"ExportCsv",
         [](const fs::path& folder) {
             // An empty result means success, so the first list must be written.
             ASSERT_FALSE(
                 WriteFileAtomically((folder / "out.csv").string(), ExportedCsv(TwoVersions().a)));
         },
         [](const fs::path& folder, unsigned step) {
             // Channel lists differ only in what the panel holds, so every other list is
             // cut short: the two versions then differ in length too.
             EditorContents contents = TwoVersions().a;
             if (step % 2 != 0) {
                 contents.rows[7].fill("");
             }
             WriteFileAtomically((folder / "out.csv").string(), ExportedCsv(contents));
         },
         [](const fs::path& folder) -> std::string {
             // When a list cut short by a kill is imported over version a, it shows up as a file
             // error, an invalid list or skipped rows; each of these counts as a broken file.
             const std::string text = ReadFile(folder / "out.csv");
             if (text.empty()) {
                 return "the list is empty";
             }
             const CsvImport imported = ImportChannelsCsv(text, TwoVersions().a, false);
             return imported.fileError || imported.invalid || !imported.skipped.empty()
                        ? "the list does not import whole"
                        : "";
         }},
        {"ImportCsv",
         [](const fs::path& folder) {
             const std::string csv = ExportedCsv(TwoVersions().a);
             // in.csv is written once, here, so the children only read it; imported.json is the
             // file under test.
             WriteFileAtomically((folder / "in.csv").string(), csv);
             ASSERT_FALSE(WriteFileAtomically(
                 (folder / "imported.json").string(),
                 EditorToJson(ImportChannelsCsv(csv, TwoVersions().a, false).contents)));
         },
         [](const fs::path& folder, unsigned step) {
             // The channels of the list over the settings of either version.
             const EditorContents& base = step % 2 != 0 ? TwoVersions().b : TwoVersions().a;
             const CsvImport imported = ImportChannelsCsv(ReadFile(folder / "in.csv"), base, false);
             WriteFileAtomically((folder / "imported.json").string(),
                                 EditorToJson(imported.contents));
         },
         [](const fs::path& folder) {
             // Both possible results are rebuilt from the same list over each version's settings,
             // and the JSON on disk must equal one of them.
             const std::string csv = ReadFile(folder / "in.csv");
             return CheckContentsAreOneOf(folder / "imported.json",
                                          ImportChannelsCsv(csv, TwoVersions().a, false).contents,
                                          ImportChannelsCsv(csv, TwoVersions().b, false).contents);
         }},
        {"Backup", [](const fs::path&) {},
         [](const fs::path& folder, unsigned step) {
             const RadioImage& image = step % 2 != 0 ? TwoVersions().imageB : TwoVersions().imageA;
             // Each step backs up the image of one version into the backups folder, the folder
             // that WatchedFolder returns for this kind.
             KeepBackupIn(folder / "backups", image, BackupKind::Write,
                          std::chrono::system_clock::now(), 20);
         },
         [](const fs::path& folder) -> std::string {
             // Prepare writes nothing for this kind, so the folder may still be missing when the
             // first child dies early, and then there is nothing to check. Otherwise every listed
             // backup must load as one of the two images, and the first that does not is named.
             if (!fs::exists(folder / "backups")) {
                 return "";
             }
             for (const auto& file : ListBackups(folder / "backups")) {
                 if (auto failure = CheckImageIsOneOf(file); !failure.empty()) {
                     return file.filename().string() + ": " + failure;
                 }
             }
             return "";
         }},
    };
}

// GoogleTest uses this to show a parameter in its messages, so a failing case prints its kind's
// name and not the struct's raw bytes.
void PrintTo(const FileKind& kind, std::ostream* out) {
    *out << kind.name;
}

class CrashSafety : public ::testing::TestWithParam<FileKind> {
  protected:
    void SetUp() override {
        // An empty path would point VELMAR_CONFIG_DIR at nothing, so the test stops before any
        // write.
        ASSERT_FALSE(dir_.Path().empty());
        // The accounts live in the settings folder.
        ::setenv("VELMAR_CONFIG_DIR", dir_.Path().c_str(), 1);
        // Builds the shared versions in this process before any fork, so each child inherits them
        // and does not load the sample itself while it may be killed.
        TwoVersions();
    }
    // Removing the variable keeps later tests from using this test's folder.
    void TearDown() override { ::unsetenv("VELMAR_CONFIG_DIR"); }

    // The folder that holds the file (the backups have one of their own).
    fs::path WatchedFolder() const {
        return GetParam().name == "Backup" ? dir_.Path() / "backups" : dir_.Path();
    }

    TempDir dir_;
};

TEST_P(CrashSafety, EveryKillLeavesTheOldOrTheNewFile) {
    const FileKind& kind = GetParam();
    const int kills = EnvNumber("VELMAR_CRASH_KILLS", 50);
    // A nonzero VELMAR_CRASH_SEED is used as given; otherwise the clock's seconds, masked to 31
    // bits so the int stays non-negative, seed the run. The trace prints the seed with any
    // failure, so the run can be repeated by setting it; a seed of 0 can never be replayed, since
    // 0 selects the clock.
    const auto seed = static_cast<unsigned>(EnvNumber("VELMAR_CRASH_SEED", 0) != 0
                                                ? EnvNumber("VELMAR_CRASH_SEED", 0)
                                                : static_cast<int>(::time(nullptr) & 0x7fffffff));
    std::mt19937 random(seed);
    SCOPED_TRACE("VELMAR_CRASH_SEED=" + std::to_string(seed));

    // The starting file must already pass the check, or later failures would say nothing about the
    // kills.
    kind.prepare(dir_.Path());
    ASSERT_EQ(kind.check(dir_.Path()), "");

    // Kills fall anywhere in the first few writes of each child, whatever one write costs here.
    const auto started = std::chrono::steady_clock::now();
    // Two timed writes, steps 1 and 2, cover both versions; half the elapsed time, at least 200
    // microseconds, counts as one write. The kill delay then spans four writes: if two writes take
    // 3000 us, perWrite is 1500 and delays run from 0 to 6000 us.
    kind.write(dir_.Path(), 1);
    kind.write(dir_.Path(), 2);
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
        // A random first step lets each child start anywhere in the kind's cycle, so kills fall on
        // both versions and, for accounts, on each of the three operations.
        const auto first = static_cast<unsigned>(random());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child writes until it is killed and never leaves the loop, so it never runs the rest
        // of the test.
        if (child == 0) {
            for (unsigned step = first;; ++step) {
                kind.write(dir_.Path(), step);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";

        // The check runs right after each kill, before any new write can tidy up, so it sees
        // exactly what the dead writer left.
        const std::string problem = kind.check(dir_.Path());
        ASSERT_EQ(problem, "") << "after kill " << kill + 1;
        // For Backup the folder exists only after the first backup; skipping it here keeps
        // directory_iterator from throwing.
        if (fs::exists(WatchedFolder())) {
            const auto leftovers = Temporaries(WatchedFolder());
            // midWrite counts kills that left a temporary file, a sign that the kill landed inside
            // a write; mostLeftovers records the largest number seen at once.
            midWrite += leftovers.empty() ? 0 : 1;
            mostLeftovers = std::max(mostLeftovers, leftovers.size());
            // A later write clears what dead writers left, so they never pile up.
            ASSERT_LE(leftovers.size(), 1u) << "after kill " << kill + 1;
        }
    }
    // A last write, made in this process and not killed, must leave a whole file and clear every
    // temporary that a dead writer left.
    kind.write(dir_.Path(), 0);
    EXPECT_EQ(kind.check(dir_.Path()), "");
    EXPECT_EQ(Temporaries(WatchedFolder()), std::vector<std::string>{})
        << "a write left the temporary files of dead writers";
    std::cout << "[ figures  ] " << kind.name << ": " << kills << " kills, " << midWrite
              << " left a writer's temporary file behind (at most " << mostLeftovers
              << " at once), none lost the file; one write took " << perWrite << " us\n";
}

// Only what a dead writer of the same file left goes: never a file of a running writer, of
// another file, or of another program.
TEST(StaleTemporaries, OnlyDeadWritersFilesOfTheSameFileGo) {
    TempDir dir;
    // The child exits at once and is reaped, so its ID names a process that has ended.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    // The test's parent and the test itself are both running, so files carrying their IDs must
    // stay.
    const std::string alive = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // Only names made of the file's name, ".tmp", a dead ID, a dash and digits go. A name with no
    // dash, with a suffix that is not a number, for another file, with an ID too large for any
    // process, or the file itself all stay.
    const std::vector<Case> cases = {
        {"out.csv.tmp" + dead + "-0", true},    {"out.csv.tmp" + dead + "-17", true},
        {"out.csv.tmp" + alive + "-0", false},  {"out.csv.tmp" + own + "-3", false},
        {"other.csv.tmp" + dead + "-0", false}, {"out.csv.tmp" + dead, false},
        {"out.csv.tmp" + dead + "-x", false},   {"out.csv.tmpfile", false},
        {"out.csv.tmp99999999999-0", false},    {"out.csv", false},
    };
    for (const Case& c : cases) {
        testing::WriteFile(dir / c.name, "x");
    }
    // Given the target file, the call looks only at temporaries named after it.
    RemoveDeadWritersTemporaries((dir / "out.csv").string());
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    }
}

// The name generator makes each kind a test of its own, such as
// Files/CrashSafety.EveryKillLeavesTheOldOrTheNewFile/Accounts, which also lets one kind run
// alone.
INSTANTIATE_TEST_SUITE_P(Files, CrashSafety, ::testing::ValuesIn(Kinds()),
                         [](const auto& param) { return param.param.name; });

} // namespace
} // namespace velmar
