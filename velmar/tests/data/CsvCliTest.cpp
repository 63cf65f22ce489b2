/*
 * Runs the command-line program as a child process and checks its export-csv, import-csv, diff and
 * show subcommands. Each check looks at the exit code, standard output, standard error and the
 * files left behind. Each test makes its own TempDir, runs the program with RunProgram on the
 * sample files or on files written there, and compares the results. ShownJson turns an image or
 * JSON path into EditorContents by running show --json, so cell values can be checked without
 * reading the image format. The asserted statuses are 0 for full success, 1 for a diff that finds
 * changes, for an import that takes no row or for invalid contents, 2 for usage and file errors,
 * and 3 for a partial import that still writes its output.
 */
#include "TestSupport.h"
#include "data/ChannelCsv.h"
#include "data/EditorJson.h"

#include <sys/stat.h>

namespace velmar {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::SamplePath;
using test::TempDir;
using test::WriteFile;

// The program path comes from the VELMAR_CLI_PATH macro, which must be defined when this file is
// compiled.
const std::string kCli = VELMAR_CLI_PATH;

// A failed run or a parse error is recorded with EXPECT, not ASSERT, so the caller still gets
// contents back and goes on to fail on the values. A rejected document leaves the
// default-constructed contents unchanged.
EditorContents ShownJson(const std::string& path, const TempDir& dir) {
    const auto shown = RunProgram({kCli, "show", "--json", path}, dir);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EditorContents contents;
    EXPECT_EQ(EditorFromJson(shown.out, contents), std::nullopt);
    return contents;
}

TEST(CsvCli, ExportThenImportGivesTheSampleBack) {
    TempDir dir;
    const auto exported =
        RunProgram({kCli, "export-csv", SamplePath("sample.bin"), dir.File("out.csv")}, dir);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The sample holds 8 programmed channels. The message must give that exact count and echo the
    // output path.
    EXPECT_EQ(exported.out, "Exported 8 channels to " + dir.File("out.csv") + "\n");
    EXPECT_TRUE(ReadFile(dir.File("out.csv")).starts_with(std::string(kChannelCsvHeader)));

    // The JSON the sample was made from is a base as good as the image file.
    const auto imported = RunProgram(
        {kCli, "import-csv", SamplePath("sample.json"), dir.File("out.csv"), dir.File("back.bin")},
        dir);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "Imported 8 of 8 rows into " + dir.File("back.bin") + "\n");
    // The note goes to standard error while the success line goes to standard output, and the exit
    // code still stays 0.
    EXPECT_NE(imported.err.find("note: Busy Lock and Priority"), std::string::npos);

    const auto diff =
        RunProgram({kCli, "diff", SamplePath("sample.bin"), dir.File("back.bin")}, dir);
    // diff exits 1 when the files differ and prints one 'Channel N Field: old -> new' line per
    // changed field. Only Busy Lock and Priority changed, which matches the note the import gave.
    EXPECT_EQ(diff.exitCode, 1);
    EXPECT_EQ(diff.out, "Channel 1 Busy Lock: Enable -> Disable\n"
                        "Channel 1 Priority: Enable -> Disable\n"
                        "Channel 2 Busy Lock: Enable -> Disable\n"
                        "Channel 4 Busy Lock: Enable -> Disable\n"
                        "Channel 8 Busy Lock: Enable -> Disable\n");
    // Against the list itself only the channels count, and they are what the import made.
    for (const auto& [a, b] : {std::pair{dir.File("back.bin"), dir.File("out.csv")},
                               std::pair{dir.File("out.csv"), dir.File("back.bin")},
                               std::pair{dir.File("out.csv"), dir.File("out.csv")}}) {
        // The third pair compares the CSV with itself, so diff must also accept a CSV on both
        // sides.
        const auto same = RunProgram({kCli, "diff", a, b}, dir);
        EXPECT_EQ(same.exitCode, 0) << a << " " << b << "\n" << same.out << same.err;
        EXPECT_EQ(same.out, "");
    }
}

TEST(CsvCli, ImportStatuses) {
    TempDir dir;
    // Rows here end in CRLF, while the other tests use bare LF, so both line endings are covered.
    const std::string header = "Location,Frequency,Mode\r\n";
    WriteFile(dir.File("all.csv"), header + "1,462.5625,FM\r\n2,446.00625,NFM\r\n");
    WriteFile(dir.File("some.csv"), header + "1,462.5625,FM\r\n2,146.52,FM\r\n3,446.1,AM\r\n");
    WriteFile(dir.File("none.csv"), header + "1,146.52,FM\r\n40,462.5625,FM\r\n");
    WriteFile(dir.File("broken.csv"), "Name,Comment\r\na,b\r\n");
    const std::string base = SamplePath("sample.bin");
    const struct {
        std::string csv;
        std::vector<std::string> extra;
        int status;
        bool written;
        std::vector<std::string> errMentions;
    } cases[] = {
        {"all.csv", {}, 0, true, {}},
        {"some.csv",
         {},
         3,
         true,
         {"Line 3 (Location 2): frequency 146.520000 MHz is outside 400-470 MHz",
          "Line 4 (Location 3): Mode 'AM' is not FM or NFM"}},
        {"none.csv", {}, 1, false, {"no row of", "Line 3 (Location 40)"}},
        {"none.csv", {"--renumber"}, 3, true, {"Line 2 (Location 1)"}},
        {"broken.csv", {}, 2, false, {"no Frequency column"}},
        {"missing.csv", {}, 2, false, {"missing.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        // Every case reuses one output path, so it is removed first. Otherwise a file left by an
        // earlier case would satisfy the written check.
        const std::string out = dir.File("out.json");
        std::filesystem::remove(out);
        std::vector<std::string> args = {kCli, "import-csv", base, dir.File(c.csv), out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto result = RunProgram(args, dir);
        EXPECT_EQ(result.exitCode, c.status) << result.err;
        EXPECT_EQ(std::filesystem::exists(out), c.written);
        for (const std::string& mention : c.errMentions) {
            EXPECT_NE(result.err.find(mention), std::string::npos) << result.err;
        }
    }
    // --renumber puts the one good row of none.csv into channel 1.
    const auto renumbered = RunProgram(
        {kCli, "import-csv", base, dir.File("none.csv"), dir.File("r.bin"), "--renumber"}, dir);
    // With --renumber the out-of-band row is still skipped, so the status is the partial 3 even
    // though the Location 40 row was taken.
    EXPECT_EQ(renumbered.exitCode, 3);
    const EditorContents contents = ShownJson(dir.File("r.bin"), dir);
    // The Location 40 row lands in channel 1. Channel 2, filled in the sample, comes back empty,
    // so the import replaces the whole channel list rather than only the rows it read.
    EXPECT_EQ(contents.Cell(1, Column::RxFreq), "462.56250");
    EXPECT_EQ(contents.Cell(2, Column::RxFreq), "");
    EXPECT_EQ(contents.radioId, "004127"); // the sample's settings stay
}

TEST(CsvCli, ImportKeepsTheBasesOtherBytes) {
    TempDir dir;
    // Bytes before the settings belong to no setting; an image file keeps them.
    std::string text = ReadFile(SamplePath("sample.bin"));
    // The image file is hex text, so replacing the first two characters changes the first byte.
    // After the import the output must still start with that byte, followed by the sample's 00.
    text.replace(0, 2, "5A");
    WriteFile(dir.File("base.bin"), text);
    // A CSV with only Location and Frequency columns must import cleanly, with exit code 0.
    WriteFile(dir.File("in.csv"), "Location,Frequency\n1,462.5625\n");
    const auto result = RunProgram(
        {kCli, "import-csv", dir.File("base.bin"), dir.File("in.csv"), dir.File("out.bin")}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(ReadFile(dir.File("out.bin")).starts_with("5A 00"))
        << ReadFile(dir.File("out.bin"));
}

// Each case must exit 2 with something on standard error. The cases cover too few arguments, a
// missing input, a CSV given where an image is expected, an unaccepted output extension, an
// unknown option, and a diff whose second file is of the wrong kind or missing.
TEST(CsvCli, UsageAndFileErrors) {
    TempDir dir;
    WriteFile(dir.File("in.csv"), "Location,Frequency\n1,462.5625\n");
    const std::string bin = SamplePath("sample.bin");
    const std::vector<std::string> cases[] = {
        {"export-csv"},
        {"export-csv", bin},
        {"export-csv", bin, dir.File("out.bin")}, // swapped arguments would overwrite an image
        {"export-csv", dir.File("missing.bin"), dir.File("out.csv")},
        {"export-csv", dir.File("in.csv"), dir.File("out.csv")},
        {"import-csv", bin, dir.File("in.csv")},
        {"import-csv", bin, dir.File("in.csv"), dir.File("out.txt")},
        {"import-csv", bin, dir.File("in.csv"), dir.File("out.bin"), "--bogus"},
        {"diff", bin},
        {"diff", bin, dir.File("x.txt")},
        {"diff", bin, dir.File("missing.json")},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {kCli};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto result = RunProgram(argv, dir);
        EXPECT_EQ(result.exitCode, 2) << args.front() << " " << args.back() << "\n" << result.err;
        EXPECT_FALSE(result.err.empty());
    }
    // No failing run may create an output file, including the export whose output name ends in
    // .bin.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.bin")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
}

// Channel 3's RX frequency is set to 480 MHz, above the 400-470 band. Export must then exit 1 with
// the validation message and leave no CSV behind.
TEST(CsvCli, ExportRefusesInvalidContents) {
    TempDir dir;
    EditorContents contents;
    ASSERT_EQ(EditorFromJson(ReadFile(SamplePath("sample.json")), contents), std::nullopt);
    contents.Cell(3, Column::RxFreq) = "480.00000";
    WriteFile(dir.File("bad.json"), EditorToJson(contents));
    const auto result =
        RunProgram({kCli, "export-csv", dir.File("bad.json"), dir.File("out.csv")}, dir);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("The RX Freq value for Channel 3 is invalid"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.csv")));
}

} // namespace
} // namespace velmar
