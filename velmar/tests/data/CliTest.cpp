/*
 * Runs the built command-line program as a child process through RunProgram and checks its exit
 * code, standard output and standard error for help, show, validate and save. In the cases shown,
 * exit 0 means success and 1 means a validation failure with the exact message on standard output.
 * Exit 2 covers usage, file and output errors, reported on standard error. The sample image and
 * its JSON serve as golden files. Each test works in its own TempDir, and failing saves are
 * checked to leave existing files as they were.
 */
#include "TestSupport.h"
#include "data/EditorJson.h"
#include "tests/app/Unprivileged.h"

#include <sys/stat.h>

namespace velmar {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::SamplePath;
using test::TempDir;
using test::WriteFile;

// The program's path comes from the VELMAR_CLI_PATH macro, which must be defined when this test is
// compiled.
const std::string kCli = VELMAR_CLI_PATH;

// The sample with one cell changed, as editor contents JSON.
std::string SampleWith(std::size_t channel, Column column, const std::string& text) {
    EditorContents contents;
    // EXPECT rather than ASSERT: a sample that fails to parse is reported, and the helper still
    // returns JSON for the caller to use.
    EXPECT_EQ(EditorFromJson(ReadFile(SamplePath("sample.json")), contents), std::nullopt);
    contents.Cell(channel, column) = text;
    return EditorToJson(contents);
}

TEST(Cli, HelpAndVersion) {
    TempDir dir;
    for (const char* option : {"--help", "--version"}) {
        // Each option must exit 0 and print something to standard output and nothing to standard
        // error.
        const auto result = RunProgram({kCli, option}, dir);
        EXPECT_EQ(result.exitCode, 0) << option;
        EXPECT_FALSE(result.out.empty()) << option;
        EXPECT_TRUE(result.err.empty()) << option;
    }
}

// Golden files: the table as a dealer reads it, and the JSON that is the sample's source.
TEST(Cli, ShowPrintsTheSampleAsTableAndAsJson) {
    TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{kCli, "show", SamplePath("sample.bin")}, test::FixturePath("sample-show.txt")},
        {{kCli, "show", "--json", SamplePath("sample.bin")}, SamplePath("sample.json")},
        {{kCli, "show", SamplePath("sample.bin"), "--json"}, SamplePath("sample.json")},
    };
    for (const auto& c : cases) {
        const auto result = RunProgram(c.args, dir);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(result.err.empty()) << result.err;
        EXPECT_EQ(result.out, ReadFile(c.expected));
    }
}

// An empty file is no image: it is refused, not shown as a radio of zeros.
TEST(Cli, ShowOfAnEmptyFileIsRefused) {
    TempDir dir;
    // A zero-byte file; the refusal message reports how many values were found.
    WriteFile(dir.File("empty.bin"), "");
    const auto result = RunProgram({kCli, "show", "--json", dir.File("empty.bin")}, dir);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_NE(result.err.find("not a complete radio image file (0 of 544 values)"),
              std::string::npos)
        << result.err;
}

TEST(Cli, UsageAndFileErrors) {
    TempDir dir;
    // The error for this file must quote the key "Squelch Level", as the validate and save cases
    // below check.
    WriteFile(dir.File("bad-key.json"), R"({"settings": {"Squelch Level": "9"}})");
    WriteFile(dir.File("plain"), "x");
    // A directory whose name ends in .json, so the directory error is tested apart from the
    // extension check.
    test::fs::create_directory(dir.File("folder.json"));
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> mentions;
    } cases[] = {
        {{}, {"missing command"}},
        {{"frobnicate"}, {"frobnicate"}},
        {{"show"}, {"FILE.bin"}},
        {{"show", "a.bin", "b.bin"}, {"too many"}},
        {{"show", "--table", "a.bin"}, {"--table"}},
        {{"show", dir.File("missing.bin")}, {dir.File("missing.bin"), "No such file"}},
        {{"show", dir.Path().string()}, {dir.Path().string(), "Is a directory"}},
        {{"validate"}, {"INPUT"}},
        {{"validate", dir.File("plain")}, {dir.File("plain"), ".json"}},
        {{"validate", dir.File("missing.json")}, {dir.File("missing.json"), "No such file"}},
        {{"validate", dir.File("folder.json")}, {dir.File("folder.json"), "Is a directory"}},
        {{"validate", dir.File("bad-key.json")}, {dir.File("bad-key.json"), "\"Squelch Level\""}},
        {{"save", SamplePath("sample.json")}, {"EDITOR.json OUT.bin"}},
        {{"save", dir.File("bad-key.json"), dir.File("out.bin")}, {"\"Squelch Level\""}},
        {{"save", SamplePath("sample.json"), dir.File("plain") + "/out.bin"},
         {dir.File("plain") + "/out.bin", "Not a directory"}},
    };
    for (const auto& c : cases) {
        // kCli is prepended here, so the cases list only the arguments after the program name.
        std::vector<std::string> args = {kCli};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunProgram(args, dir);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        for (const std::string& mention : c.mentions) {
            EXPECT_NE(result.err.find(mention), std::string::npos) << result.err;
        }
    }
    // None of the failing save cases may have created out.bin.
    EXPECT_FALSE(test::fs::exists(dir.File("out.bin")));
}

TEST(Cli, ValidatePrintsTheFirstMessageExactly) {
    TempDir dir;
    WriteFile(dir.File("bad-freq.json"), SampleWith(3, Column::RxFreq, "462.563"));
    WriteFile(dir.File("bad-code.json"), SampleWith(8, Column::TxCode, "-CDCSS-"));
    WriteFile(dir.File("empty.json"), "{}");
    // The same sample under an upper-case extension, which validate must also accept.
    WriteFile(dir.File("upper.JSON"), ReadFile(SamplePath("sample.json")));
    const struct {
        std::string input;
        int exitCode;
        std::string out; // for failures: the whole output
    } cases[] = {
        {SamplePath("sample.json"), 0, ""},
        {SamplePath("sample.bin"), 0, ""},
        {dir.File("upper.JSON"), 0, ""},
        {dir.File("bad-freq.json"), 1,
         "The RX Freq value for Channel 3 is invalid [400.0000 - 470.0000]. \n"},
        {dir.File("bad-code.json"), 1, "The TX Code setting for Channel 8 is invalid.\n"},
        {dir.File("empty.json"), 1, "The Keypad Tone setting is invalid [Enable / Disable].\n"},
    };
    for (const auto& c : cases) {
        const auto result = RunProgram({kCli, "validate", c.input}, dir);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.input << result.err;
        EXPECT_TRUE(result.err.empty()) << result.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(result.out, c.out);
        } else {
            // Only advisory notices, which never fail the check.
            for (std::size_t at = 0; at < result.out.size(); at = result.out.find('\n', at) + 1) {
                EXPECT_EQ(result.out.compare(at, 8, "notice: "), 0) << result.out;
            }
        }
    }
}

TEST(Cli, SaveWritesTheSampleImage) {
    TempDir dir;
    const std::string out = dir.File("out.bin");
    const auto result = RunProgram({kCli, "save", SamplePath("sample.json"), out}, dir);
    // ASSERT stops the test here, so a failed save does not go on to read a missing output file.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.empty());
    // The saved image must match the sample image byte for byte.
    EXPECT_EQ(ReadFile(out), ReadFile(SamplePath("sample.bin")));
}

TEST(Cli, FailedSaveWritesNothingAndKeepsTheOldFile) {
    TempDir dir;
    // Channel 2 gets an empty Step, which validation rejects with exit code 1 before anything is
    // written.
    WriteFile(dir.File("bad.json"), SampleWith(2, Column::Step, ""));
    const std::string old = "old contents\n";
    const std::string existing = dir.File("existing.bin");
    WriteFile(existing, old);
    // A 254-character file name that the test itself can create. Saving to it must still fail with
    // exit 2 and leave the old contents in place.
    const std::string tooLong = dir.File(std::string(250, 'n') + ".bin");
    WriteFile(tooLong, old);
    const struct {
        std::string input;
        std::string out;
        int exitCode;
        std::string mention;
    } cases[] = {
        {dir.File("bad.json"), dir.File("new.bin"), 1,
         "The Step value in the Channel 2 can't be empty.\n"},
        {dir.File("bad.json"), existing, 1, "The Step value in the Channel 2 can't be empty.\n"},
        {SamplePath("sample.json"), tooLong, 2, "File name too long"},
    };
    for (const auto& c : cases) {
        const auto result = RunProgram({kCli, "save", c.input, c.out}, dir);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.mention), std::string::npos) << result.err;
    }
    // Neither the new file nor changes to either existing file may appear after the failed saves.
    EXPECT_FALSE(test::fs::exists(dir.File("new.bin")));
    EXPECT_EQ(ReadFile(existing), old);
    EXPECT_EQ(ReadFile(tooLong), old);
}

// Output lost to a full disk is reported, never passed off as success.
TEST(Cli, OutputThatCannotBeWrittenFails) {
    TempDir dir;
    const std::vector<std::string> commands[] = {
        {kCli, "show", SamplePath("sample.bin")},
        {kCli, "show", "--json", SamplePath("sample.bin")},
        {kCli, "validate", SamplePath("sample.json")},
    };
    for (const auto& args : commands) {
        // Standard output goes to /dev/full, where every write fails. Each command must notice
        // this and exit with 2, not 0.
        const auto result = RunProgram(args, dir, "/dev/full");
        EXPECT_EQ(result.exitCode, 2) << args[1];
        EXPECT_NE(result.err.find("standard output"), std::string::npos) << result.err;
    }
}

// Saving over an image file its user may not write fails and leaves it; the rename alone
// would have replaced it (run as an unprivileged user: root may write any file).
TEST(Cli, ReadOnlyImageFileIsNotReplaced) {
    TempDir dir;
    // The scratch directory is opened so that the unprivileged user can reach the file inside it.
    velmar::testing::OpenToEveryone(dir.Path());
    const std::string path = dir.File("readonly.bin");
    const std::string old = "old contents\n";
    WriteFile(path, old);
    // Mode 0444 lets every user read the file but not write it.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const auto run = velmar::testing::RunUnprivileged([&] {
        const auto result = RunProgram({kCli, "save", SamplePath("sample.json"), path}, dir);
        // The lambda packs the exit code, and whether standard error names the file, into one
        // string; the test compares that string after the run.
        return std::to_string(result.exitCode) +
               (result.err.find(path) != std::string::npos ? " names the file" : " " + result.err);
    });
    // When no unprivileged run could be arranged, the test is skipped rather than failed.
    if (!run.ran) {
        GTEST_SKIP() << run.output;
    }
    EXPECT_EQ(run.output, "2 names the file");
    EXPECT_EQ(ReadFile(path), old);
    // The permissions must still be read-only for everyone, so the failed save did not change the
    // mode.
    EXPECT_EQ(test::fs::status(path).permissions(), test::fs::perms::owner_read |
                                                        test::fs::perms::group_read |
                                                        test::fs::perms::others_read);
}

TEST(Cli, ReadOnlyImageFileIsShown) {
    TempDir dir;
    const std::string path = dir.File("readonly.bin");
    WriteFile(path, ReadFile(SamplePath("sample.bin")));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Show only reads, so a read-only image must still be shown with exit code 0.
    const auto result = RunProgram({kCli, "show", path}, dir);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("004127"), std::string::npos);
}

} // namespace
} // namespace velmar
