/*
 * Tests the pure helpers behind the CSV import report. CsvImportReport turns a CsvImport result
 * into display lines. JudgeCsvImport decides whether the editor takes the imported channels and
 * whether the report is shown. ReadCsvFile reads a file into a string under a size limit. The
 * CsvImport values are built by hand, which fixes the exact wording and order of the lines: the
 * count line, the skipped rows, an overflow line, then the notes. ReadCsvFile is tested on real
 * files in a folder under the system temporary directory, named by process id.
 */
#include "data/CsvImportReport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace velmar {
namespace {

CsvImport WithSkipped(std::size_t count) {
    CsvImport result;
    result.rows = count + 1;
    result.imported = 1;
    for (std::size_t i = 0; i < count; ++i) {
        result.skipped.push_back("Line " + std::to_string(i + 2) + ": bad");
    }
    result.notes.push_back("a note");
    return result;
}

TEST(CsvImportReport, ListsAtMostTwentySkippedRowsThenTheCountOfTheRest) {
    const struct {
        std::size_t skipped;
        std::size_t listed;
        std::string tail; // the line after the listed rows, before the note
    } cases[] = {
        {0, 0, "a note"},
        {1, 1, "a note"},
        {20, 20, "a note"},
        {21, 20,
         "\xE2\x80\xA6"
         "and 1 more"},
        {100000, 20,
         "\xE2\x80\xA6"
         "and 99980 more"},
    };
    for (const auto& c : cases) {
        // The count line comes first and the note comes last around the listed rows. The size
        // assertion therefore guards the indexing below.
        const std::vector<std::string> lines = CsvImportReport(WithSkipped(c.skipped));
        ASSERT_GE(lines.size(), c.listed + 2) << c.skipped;
        EXPECT_EQ(lines.front(), "Imported 1 of " + std::to_string(c.skipped + 1) + " rows.");
        for (std::size_t i = 0; i < c.listed; ++i) {
            EXPECT_EQ(lines[1 + i], "Line " + std::to_string(i + 2) + ": bad");
        }
        // With 100000 skipped, 20 are listed and the tail reports 100000 - 20 = 99980 more.
        EXPECT_EQ(lines[1 + c.listed], c.tail) << c.skipped;
        EXPECT_EQ(lines.back(), "a note");
        // The overflow line appears only when some skipped rows were not listed. That gives 20 + 2
        // + 1 = 23 lines for 21 skipped rows and 2 lines for none.
        EXPECT_EQ(lines.size(), c.listed + 2 + (c.skipped > c.listed ? 1 : 0));
    }
}

// A file error replaces the whole report. The result is that one message alone, with no count
// line.
TEST(CsvImportReport, AFileErrorTakesThePlaceOfTheCount) {
    CsvImport result;
    result.fileError = "No Frequency column.";
    EXPECT_EQ(CsvImportReport(result), std::vector<std::string>{"No Frequency column."});
}

// The editor takes a file's channels only when it gave one; the report stays quiet only for a
// clean import of every row.
TEST(JudgeCsvImport, TakesChannelsOnlyFromAUsableFileAndReportsAnythingLeftOut) {
    // The results share their counts from make. Some cases then add a file error, a note or an
    // invalid message.
    const auto make = [](std::size_t rows, std::size_t imported) {
        CsvImport result;
        result.rows = rows;
        result.imported = imported;
        return result;
    };
    CsvImport withError = make(0, 0);
    withError.fileError = "No Frequency column.";
    CsvImport withNote = make(3, 3);
    withNote.notes.push_back("Tone modes other than Tone were read as no tone.");
    CsvImport invalid = make(2, 2);
    invalid.invalid = "The RX Frequency of channel 2 is invalid.";
    // When no row was imported, the invalid message is left out of the lines, as this case's text
    // shows.
    CsvImport invalidNothingTaken = make(2, 0);
    invalidNothingTaken.invalid = "never shown";
    const std::string correcting =
        "The imported channels need correcting before they are saved or written: "
        "The RX Frequency of channel 2 is invalid.";
    // Channels are taken only when at least one row was imported and there is no file error. The
    // report stays hidden only when every row was imported with no note and no invalid message.
    const struct {
        const char* name;
        CsvImport result;
        bool taken;
        bool shown;
        std::vector<std::string> lines;
    } cases[] = {
        {"every row", make(3, 3), true, false, {"Imported 3 of 3 rows."}},
        {"some rows", make(3, 2), true, true, {"Imported 2 of 3 rows."}},
        {"no row", make(3, 0), false, true, {"Imported 0 of 3 rows."}},
        {"empty file", make(0, 0), false, true, {"Imported 0 of 0 rows."}},
        {"file error", withError, false, true, {"No Frequency column."}},
        {"a note", withNote, true, true, {"Imported 3 of 3 rows.", withNote.notes.front()}},
        {"invalid", invalid, true, true, {"Imported 2 of 2 rows.", correcting}},
        {"invalid, none taken", invalidNothingTaken, false, true, {"Imported 0 of 2 rows."}},
    };
    for (const auto& c : cases) {
        const CsvImportVerdict verdict = JudgeCsvImport(c.result);
        EXPECT_EQ(verdict.taken, c.taken) << c.name;
        EXPECT_EQ(verdict.showReport, c.shown) << c.name;
        EXPECT_EQ(verdict.lines, c.lines) << c.name;
    }
}

// A file exactly kMaxCsvBytes long is read in full. One byte more fails with a message naming the
// path and 'too large'.
TEST(ReadCsvFile, TakesUpToTheLimitAndRefusesMoreUnread) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("csv-limit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The ofstream temporary is flushed and closed at the end of its statement, before the path is
    // returned and read.
    const auto write = [&](const std::string& name, std::size_t bytes) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path.string();
    };
    std::string text = "kept";
    EXPECT_FALSE(ReadCsvFile(write("at-limit.csv", kMaxCsvBytes), text).has_value());
    EXPECT_EQ(text.size(), kMaxCsvBytes);

    text = "kept";
    const std::string large = write("over.csv", kMaxCsvBytes + 1);
    const auto error = ReadCsvFile(large, text);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(large), std::string::npos);
    EXPECT_NE(error->find("too large"), std::string::npos);
    EXPECT_EQ(text, "kept");

    // A missing path and a directory both fail, and the output string still keeps its earlier
    // value.
    EXPECT_TRUE(ReadCsvFile((folder / "missing.csv").string(), text).has_value());
    EXPECT_TRUE(ReadCsvFile(folder.string(), text).has_value()); // a folder
    EXPECT_EQ(text, "kept");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace velmar
