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
        const std::vector<std::string> lines = CsvImportReport(WithSkipped(c.skipped));
        ASSERT_GE(lines.size(), c.listed + 2) << c.skipped;
        EXPECT_EQ(lines.front(), "Imported 1 of " + std::to_string(c.skipped + 1) + " rows.");
        for (std::size_t i = 0; i < c.listed; ++i) {
            EXPECT_EQ(lines[1 + i], "Line " + std::to_string(i + 2) + ": bad");
        }
        EXPECT_EQ(lines[1 + c.listed], c.tail) << c.skipped;
        EXPECT_EQ(lines.back(), "a note");
        EXPECT_EQ(lines.size(), c.listed + 2 + (c.skipped > c.listed ? 1 : 0));
    }
}

TEST(CsvImportReport, AFileErrorTakesThePlaceOfTheCount) {
    CsvImport result;
    result.fileError = "No Frequency column.";
    EXPECT_EQ(CsvImportReport(result), std::vector<std::string>{"No Frequency column."});
}

TEST(ReadCsvFile, TakesUpToTheLimitAndRefusesMoreUnread) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("csv-limit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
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

    EXPECT_TRUE(ReadCsvFile((folder / "missing.csv").string(), text).has_value());
    EXPECT_TRUE(ReadCsvFile(folder.string(), text).has_value()); // a folder
    EXPECT_EQ(text, "kept");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace velmar
