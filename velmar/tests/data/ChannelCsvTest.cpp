/*
 * Tests for the channel CSV export and import and for the CSV reader beneath them. The helpers
 * build rows of the full column layout from a map of defaults. They wrap those rows in CRLF text
 * with the header in front, and read exported text back into maps from column name to value. Most
 * tests do one of two things. Some write an `EditorContents` with `ExportChannelsCsv` and check
 * the columns. Others feed text to `ImportChannelsCsv` with a base panel and a renumber flag, then
 * check the `CsvImport` fields `fileError`, `invalid`, `skipped`, `notes`, `rows`, `imported` and
 * `contents`. The reader tests check each record's fields and the line it starts on.
 */
#include "data/ChannelCsv.h"

#include "TestSupport.h"
#include "data/CopyCodec.h"
#include "data/CsvReader.h"
#include "data/Frequency.h"
#include "data/ImageFile.h"

#include <map>

namespace velmar {
namespace {

using test::Row;
using test::SetRow;
using test::ValidPanel;

// Takes the column order from `kChannelCsvHeader` itself by parsing it, so `CsvRow` never needs a
// second list of names to keep in step. `at(0)` throws if the header yields no record.
std::vector<std::string> HeaderNames() {
    std::vector<CsvRecord> records;
    EXPECT_EQ(ParseCsv(kChannelCsvHeader, records), std::nullopt);
    return records.at(0).fields;
}

// A row of the full layout holding CHIRP's defaults, with the given columns replaced.
std::string CsvRow(const std::map<std::string, std::string>& values) {
    std::map<std::string, std::string> row = {
        {"Location", "1"},      {"Frequency", "462.562500"}, {"Offset", "0.000000"},
        {"rToneFreq", "88.5"},  {"cToneFreq", "88.5"},       {"DtcsCode", "023"},
        {"DtcsPolarity", "NN"}, {"RxDtcsCode", "023"},       {"CrossMode", "Tone->Tone"},
        {"Mode", "FM"},         {"TStep", "12.50"},          {"Power", "High"},
    };
    for (const auto& [name, value] : values) {
        // This is a substring search of the whole header text, so it catches a misspelled column
        // name. A name that is only part of a column, such as "Tone" inside "rToneFreq", also
        // passes.
        EXPECT_NE(std::string(kChannelCsvHeader).find(name), std::string::npos) << name;
        row[name] = value;
    }
    std::string line;
    // Only header names are written, in header order, so the result always has exactly as many
    // fields as the header.
    for (const std::string& name : HeaderNames()) {
        line += row[name] + ",";
    }
    // Drops the comma left after the last field.
    line.pop_back();
    return line;
}

std::string CsvText(const std::vector<std::string>& rows) {
    std::string text = std::string(kChannelCsvHeader) + "\r\n";
    for (const std::string& row : rows) {
        text += row + "\r\n";
    }
    return text;
}

// The exported rows as column name -> value, in file order.
std::vector<std::map<std::string, std::string>> ExportedRows(const EditorContents& contents) {
    // `records[0]` is the header and supplies the keys. `at(c)` throws when an exported row has
    // fewer fields than the header, so a short row fails the test instead of reading as empty
    // values.
    std::string csv;
    EXPECT_EQ(ExportChannelsCsv(contents, csv), std::nullopt);
    std::vector<CsvRecord> records;
    EXPECT_EQ(ParseCsv(csv, records), std::nullopt);
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t r = 1; r < records.size(); ++r) {
        std::map<std::string, std::string> row;
        for (std::size_t c = 0; c < records[0].fields.size(); ++c) {
            row[records[0].fields[c]] = records[r].fields.at(c);
        }
        rows.push_back(row);
    }
    return rows;
}

// Decodes only the `Copy::Low` half of the loaded image. The image starts zeroed in case the load
// fails.
EditorContents Sample() {
    RadioImage image{};
    EXPECT_EQ(LoadImageFile(test::SamplePath("sample.bin"), image), std::nullopt);
    EditorContents contents;
    DecodeCopy(image, Copy::Low, contents);
    return contents;
}

// A simplex channel at 462.5625 MHz with only its receive and transmit code cells replaced.
ChannelRow CodesRow(const std::string& rxCode, const std::string& txCode) {
    ChannelRow row = Row("462.56250", "462.56250");
    row[static_cast<std::size_t>(Column::RxCode)] = rxCode;
    row[static_cast<std::size_t>(Column::TxCode)] = txCode;
    return row;
}

const std::string& Cell(const CsvImport& result, std::size_t channel, Column column) {
    return result.contents.Cell(channel, column);
}

// An export followed by an import, with no renumbering, should give back the same eight channels.
// The CSV has no Busy Lock or Priority columns, so those two cells are the only expected
// difference.
TEST(ChannelCsv, RoundTripKeepsEverythingButBusyLockAndPriority) {
    const EditorContents sample = Sample();
    std::string csv;
    ASSERT_EQ(ExportChannelsCsv(sample, csv), std::nullopt);
    EXPECT_TRUE(csv.starts_with(std::string(kChannelCsvHeader) + "\r\n"));
    const CsvImport result = ImportChannelsCsv(csv, sample, false);
    EXPECT_EQ(result.fileError, std::nullopt);
    EXPECT_EQ(result.invalid, std::nullopt);
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(result.rows, 8u);
    EXPECT_EQ(result.imported, 8u);
    EditorContents expected = sample;
    for (ChannelRow& row : expected.rows) {
        // Only channels whose first cell is filled are touched. Empty channels stay entirely empty
        // after import.
        if (!row[0].empty()) {
            row[static_cast<std::size_t>(Column::BusyLock)] = "Disable";
            row[static_cast<std::size_t>(Column::Priority)] = "Disable";
        }
    }
    EXPECT_EQ(result.contents, expected);
}

// Every frequency of both rasters in a 10 MHz slice, and both band edges, survive export and
// import digit for digit (binary floating point gets many of them wrong by one step).
TEST(ChannelCsv, RasterFrequenciesAreExact) {
    // Starts at 460 MHz in internal units and walks each raster up to the band top. Frequencies
    // that lie on both rasters appear twice, which does no harm.
    constexpr std::int64_t kFrom = 460 * kUnitsPerMHz;
    std::vector<std::int64_t> units = {kBandBottom, kBandTop};
    for (std::int64_t u = kFrom; u <= kBandTop; u += kRaster625) {
        units.push_back(u);
    }
    for (std::int64_t u = kFrom; u <= kBandTop; u += kRaster500) {
        units.push_back(u);
    }
    for (std::size_t first = 0; first < units.size(); first += kRowCount) {
        EditorContents contents = ValidPanel();
        for (std::size_t i = 0; i < kRowCount && first + i < units.size(); ++i) {
            const std::string text = FormatFrequency(units[first + i]);
            SetRow(contents, i + 1, Row(text, text));
        }
        std::string csv;
        ASSERT_EQ(ExportChannelsCsv(contents, csv), std::nullopt);
        const CsvImport result = ImportChannelsCsv(csv, contents, false);
        // The streamed `front()` is only evaluated when the assertion fails, that is, when
        // `skipped` is non-empty.
        ASSERT_TRUE(result.skipped.empty()) << result.skipped.front();
        for (std::size_t n = 1; n <= kRowCount; ++n) {
            ASSERT_EQ(Cell(result, n, Column::RxFreq), contents.Cell(n, Column::RxFreq));
        }
    }
    EditorContents one = ValidPanel();
    SetRow(one, 1, Row("446.00625", "446.00625"));
    // The panel holds five decimals and the export writes six: 446.00625 becomes "446.006250".
    EXPECT_EQ(ExportedRows(one).at(0).at("Frequency"), "446.006250");
}

// Each way a channel's codes can be written, out and back.
TEST(ChannelCsv, ToneMappingsBothWays) {
    // One row per combination of receive and transmit code, with the CSV columns each should
    // produce. Columns a case does not use keep 88.5 and 023. For example, RX 123.0 Hz with TX
    // 100.0 Hz gives Cross, with rToneFreq 100.0 carrying the transmit tone, cToneFreq 123.0
    // carrying the receive tone, and CrossMode Tone->Tone.
    const struct {
        const char* rx;
        const char* tx;
        const char* tone;
        const char* rTone;
        const char* cTone;
        const char* dtcs;
        const char* rxDtcs;
        const char* crossMode;
    } cases[] = {
        {"0.0 Hz", "0.0 Hz", "", "88.5", "88.5", "023", "023", "Tone->Tone"},
        {"0.0 Hz", "100.0 Hz", "Tone", "100.0", "88.5", "023", "023", "Tone->Tone"},
        {"100.0 Hz", "100.0 Hz", "TSQL", "88.5", "100.0", "023", "023", "Tone->Tone"},
        {"754", "754", "DTCS", "88.5", "88.5", "754", "023", "Tone->Tone"},
        {"123.0 Hz", "100.0 Hz", "Cross", "100.0", "123.0", "023", "023", "Tone->Tone"},
        {"0.0 Hz", "754", "Cross", "88.5", "88.5", "754", "023", "DTCS->"},
        {"754", "0.0 Hz", "Cross", "88.5", "88.5", "023", "754", "->DTCS"},
        {"754", "100.0 Hz", "Cross", "100.0", "88.5", "023", "754", "Tone->DTCS"},
        {"100.0 Hz", "754", "Cross", "88.5", "100.0", "754", "023", "DTCS->Tone"},
        {"100.0 Hz", "0.0 Hz", "Cross", "88.5", "100.0", "023", "023", "->Tone"},
        {"025", "754", "Cross", "88.5", "88.5", "754", "025", "DTCS->DTCS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rx) + " / " + c.tx);
        EditorContents contents = ValidPanel();
        SetRow(contents, 1, CodesRow(c.rx, c.tx));
        const auto row = ExportedRows(contents).at(0);
        EXPECT_EQ(row.at("Tone"), c.tone);
        EXPECT_EQ(row.at("rToneFreq"), c.rTone);
        EXPECT_EQ(row.at("cToneFreq"), c.cTone);
        EXPECT_EQ(row.at("DtcsCode"), c.dtcs);
        EXPECT_EQ(row.at("RxDtcsCode"), c.rxDtcs);
        EXPECT_EQ(row.at("CrossMode"), c.crossMode);
        EXPECT_EQ(row.at("DtcsPolarity"), "NN");

        // The import side builds its own row from the defaults, so it reads the six code columns
        // exactly as listed and not from the export. The default Location 1 puts it on channel 1.
        const CsvImport back = ImportChannelsCsv(CsvText({CsvRow({{"Tone", c.tone},
                                                                  {"rToneFreq", c.rTone},
                                                                  {"cToneFreq", c.cTone},
                                                                  {"DtcsCode", c.dtcs},
                                                                  {"RxDtcsCode", c.rxDtcs},
                                                                  {"CrossMode", c.crossMode}})}),
                                                 ValidPanel(), false);
        // `skipped.at(0)` is only streamed on failure and gives the reason the row was refused.
        ASSERT_EQ(back.imported, 1u) << back.skipped.at(0);
        EXPECT_EQ(Cell(back, 1, Column::RxCode), c.rx);
        EXPECT_EQ(Cell(back, 1, Column::TxCode), c.tx);
    }
    // CHIRP's one cross mode that is never written: a TX tone alone.
    const CsvImport toneOnly = ImportChannelsCsv(
        CsvText({CsvRow({{"Tone", "Cross"}, {"CrossMode", "Tone->"}, {"rToneFreq", "67.0"}})}),
        ValidPanel(), false);
    EXPECT_EQ(Cell(toneOnly, 1, Column::TxCode), "67.0 Hz");
    EXPECT_EQ(Cell(toneOnly, 1, Column::RxCode), "0.0 Hz");
}

// Plus and minus rows carry the distance in Offset. Split rows carry the transmit frequency itself
// in Offset: 450 to 460.005 MHz is written as split with 460.005000.
TEST(ChannelCsv, DuplexMappingsBothWays) {
    const struct {
        const char* rx;
        const char* tx;
        const char* duplex;
        const char* offset;
    } cases[] = {
        {"462.56250", "462.56250", "", "0.000000"},
        {"462.56250", "467.56250", "+", "5.000000"},
        {"467.56250", "462.56250", "-", "5.000000"},
        {"450.00000", "460.00000", "+", "10.000000"},
        {"430.00000", "437.60000", "+", "7.600000"},
        {"450.00000", "460.00500", "split", "460.005000"},
        {"460.00500", "400.00000", "split", "400.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rx) + " -> " + c.tx);
        EditorContents contents = ValidPanel();
        SetRow(contents, 1, Row(c.rx, c.tx));
        const auto row = ExportedRows(contents).at(0);
        EXPECT_EQ(row.at("Duplex"), c.duplex);
        EXPECT_EQ(row.at("Offset"), c.offset);
        // Feeds back the exported Frequency together with the table's Duplex and Offset, so the
        // import must rebuild the transmit frequency from them: 462.5625 with + and 5.000000 gives
        // 467.56250.
        const CsvImport back = ImportChannelsCsv(
            CsvText({CsvRow(
                {{"Frequency", row.at("Frequency")}, {"Duplex", c.duplex}, {"Offset", c.offset}})}),
            ValidPanel(), false);
        ASSERT_EQ(back.imported, 1u) << back.skipped.at(0);
        EXPECT_EQ(Cell(back, 1, Column::RxFreq), c.rx);
        EXPECT_EQ(Cell(back, 1, Column::TxFreq), c.tx);
    }
    // CHIRP leaves its 0.6 MHz default offset on simplex rows; it means nothing there.
    const CsvImport simplex =
        ImportChannelsCsv(CsvText({CsvRow({{"Offset", "0.600000"}})}), ValidPanel(), false);
    // With Duplex left empty, the offset is ignored and the transmit frequency equals the default
    // 462.5625 MHz.
    EXPECT_EQ(Cell(simplex, 1, Column::TxFreq), "462.56250");
}

TEST(ChannelCsv, ModeStepScanAndPowerBothWays) {
    EditorContents contents = ValidPanel();
    ChannelRow row = Row("462.56250", "462.56250");
    // The lambda edits `row` in place, so channel 3 keeps channel 1's Narrow, Del and Low cells
    // and differs only in its 25.0kHz step.
    const auto set = [&row](Column column, const char* text) {
        row[static_cast<std::size_t>(column)] = text;
    };
    set(Column::Band, "Narrow");
    set(Column::Step, "20.0kHz");
    set(Column::Scan, "Del");
    set(Column::Power, "Low");
    SetRow(contents, 1, row);
    SetRow(contents, 2, Row("462.56250", "462.56250")); // Wide, 12.5kHz, Add, High
    set(Column::Step, "25.0kHz");
    SetRow(contents, 3, row);
    const auto rows = ExportedRows(contents);
    // Narrow is written as NFM, Del as S, Low as 0.5W and High as 2.0W. The step text "20.0kHz" is
    // written as "20.00".
    const std::vector<std::vector<std::string>> expected = {
        {"NFM", "20.00", "S", "0.5W"}, {"FM", "12.50", "", "2.0W"}, {"NFM", "25.00", "S", "0.5W"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((std::vector<std::string>{rows[i].at("Mode"), rows[i].at("TStep"),
                                            rows[i].at("Skip"), rows[i].at("Power")}),
                  expected[i]);
    }

    // How single column values import. Steps other than 12.5, 20 and 25 fall back to 12.5kHz. Skip
    // P counts as Add. In these cases a watt value of 1W or below gives Low, while "1.5W", "50W",
    // "Mid" and empty give High.
    const struct {
        const char* column;
        const char* value;
        Column cell;
        const char* text;
    } imports[] = {
        {"Mode", "FM", Column::Band, "Wide"},       {"Mode", "NFM", Column::Band, "Narrow"},
        {"Mode", "", Column::Band, "Wide"},         {"TStep", "12.50", Column::Step, "12.5kHz"},
        {"TStep", "12.5", Column::Step, "12.5kHz"}, {"TStep", "20.00", Column::Step, "20.0kHz"},
        {"TStep", "25", Column::Step, "25.0kHz"},   {"TStep", "5.00", Column::Step, "12.5kHz"},
        {"TStep", "6.25", Column::Step, "12.5kHz"}, {"TStep", "", Column::Step, "12.5kHz"},
        {"Skip", "", Column::Scan, "Add"},          {"Skip", "S", Column::Scan, "Del"},
        {"Skip", "P", Column::Scan, "Add"},         {"Power", "High", Column::Power, "High"},
        {"Power", "Low", Column::Power, "Low"},     {"Power", "low", Column::Power, "Low"},
        {"Power", "L", Column::Power, "Low"},       {"Power", "50W", Column::Power, "High"},
        {"Power", "1W", Column::Power, "Low"},      {"Power", "1.0W", Column::Power, "Low"},
        {"Power", "0.5W", Column::Power, "Low"},    {"Power", "1.5W", Column::Power, "High"},
        {"Power", "", Column::Power, "High"},       {"Power", "Mid", Column::Power, "High"},
    };
    // Each case changes one column of an otherwise default row at Location 1. Busy Lock and
    // Priority always come in as Disable.
    for (const auto& c : imports) {
        const CsvImport result =
            ImportChannelsCsv(CsvText({CsvRow({{c.column, c.value}})}), ValidPanel(), false);
        ASSERT_EQ(result.imported, 1u) << c.column << " " << c.value;
        EXPECT_EQ(Cell(result, 1, c.cell), c.text) << c.column << " '" << c.value << "'";
        EXPECT_EQ(Cell(result, 1, Column::BusyLock), "Disable");
        EXPECT_EQ(Cell(result, 1, Column::Priority), "Disable");
    }
}

// Each case gives a row override and a fragment that the skip message must contain. Messages are
// matched with `find`, not compared whole.
TEST(ChannelCsv, RowsTheRadioCannotHoldAreSkippedWithTheirReason) {
    const struct {
        std::map<std::string, std::string> row;
        const char* reason;
    } cases[] = {
        {{{"Frequency", "146.520000"}}, "frequency 146.520000 MHz is outside 400-470 MHz"},
        {{{"Frequency", "470.006250"}}, "is outside 400-470 MHz"},
        {{{"Frequency", "462.563000"}},
         "frequency 462.563000 MHz is not on the 5 kHz or 6.25 kHz raster"},
        {{{"Frequency", "462.5625001"}}, "is not a frequency in MHz"},
        {{{"Frequency", "abc"}}, "Frequency 'abc' is not a frequency in MHz"},
        {{{"Duplex", "+"}, {"Offset", "70.000000"}},
         "transmit frequency 532.562500 MHz is outside 400-470 MHz"},
        {{{"Duplex", "split"}, {"Offset", "462.564000"}}, "not on the 5 kHz or 6.25 kHz raster"},
        {{{"Duplex", "off"}}, "transmit is off"},
        {{{"Duplex", "x"}}, "Duplex 'x' is unknown"},
        {{{"Tone", "Tone"}, {"rToneFreq", "69.3"}},
         "tone 69.3 Hz is not in the radio's 38-tone set"},
        {{{"Tone", "TSQL"}, {"cToneFreq", "56.0"}},
         "tone 56.0 Hz is not in the radio's 38-tone set"},
        {{{"Tone", "Tone"}, {"rToneFreq", "x"}}, "rToneFreq 'x' is not a tone"},
        {{{"Tone", "DTCS"}, {"DtcsCode", "017"}}, "DCS code 017 is not one the radio offers"},
        {{{"Tone", "DTCS"}, {"DtcsPolarity", "RN"}}, "inverted DCS polarity on transmit"},
        {{{"Tone", "DTCS"}, {"DtcsPolarity", "NR"}}, "inverted DCS polarity on receive"},
        {{{"Tone", "Cross"}, {"CrossMode", "DTCS->DTCS"}, {"DtcsPolarity", "NR"}},
         "inverted DCS polarity on receive"},
        {{{"Tone", "DTCS-R"}}, "inverted DCS polarity"},
        {{{"Tone", "TSQL-R"}}, "tone mode 'TSQL-R' is not supported"},
        {{{"Tone", "Cross"}, {"CrossMode", "Tone-Tone"}}, "CrossMode 'Tone-Tone' is unknown"},
        {{{"Tone", "DTCS"}, {"DtcsPolarity", "XY"}}, "DtcsPolarity 'XY' is unknown"},
        {{{"Mode", "AM"}}, "Mode 'AM' is not FM or NFM"},
        {{{"Mode", "DV"}}, "Mode 'DV' is not FM or NFM"},
        {{{"Mode", "DMR"}}, "Mode 'DMR' is not FM or NFM"},
        {{{"Location", "0"}}, "Location is not a channel 1-32"},
        {{{"Location", "33"}}, "Location is not a channel 1-32"},
        {{{"Location", "2.0"}}, "Location is not a channel 1-32"},
        {{{"Location", ""}}, "Location is not a channel 1-32"},
    };
    EditorContents base = ValidPanel();
    // Selection 0 is the 38-tone set the comment names, which is what the tone cases rely on.
    base.Selection(Setting::CtcssCode) = 0; // 38 tones
    for (const auto& c : cases) {
        const CsvImport result = ImportChannelsCsv(CsvText({CsvRow(c.row)}), base, false);
        ASSERT_EQ(result.skipped.size(), 1u) << c.reason;
        EXPECT_NE(result.skipped[0].find(c.reason), std::string::npos) << result.skipped[0];
        // Every skip message starts with the text line and the row's Location field as written.
        EXPECT_TRUE(result.skipped[0].starts_with("Line 2 (Location ")) << result.skipped[0];
        EXPECT_EQ(result.imported, 0u);
        // Even with the only row skipped, no channel is taken over from the base.
        EXPECT_EQ(result.contents.rows, EditorContents{}.rows);
    }
    const CsvImport named = ImportChannelsCsv(
        CsvText({CsvRow({{"Location", "3"}}), CsvRow({{"Location", "40"}})}), base, false);
    EXPECT_EQ(named.skipped,
              std::vector<std::string>{"Line 3 (Location 40): Location is not a channel 1-32"});
    EXPECT_EQ(named.imported, 1u);
    EXPECT_EQ(named.rows, 2u);
}

TEST(ChannelCsv, BaseSettingsStayAndItsChannelsGo) {
    EditorContents base = Sample();
    // Gives the base a channel 20 so that the test shows the base's channels are dropped. Only the
    // imported channel 5 has a frequency afterwards.
    base.Cell(20, Column::RxFreq) = base.Cell(20, Column::TxFreq) = "440.00000";
    const CsvImport result = ImportChannelsCsv(CsvText({CsvRow({{"Location", "5"}})}), base, false);
    EXPECT_EQ(result.contents.selections, base.selections);
    EXPECT_EQ(result.contents.radioId, base.radioId);
    for (std::size_t n = 1; n <= kRowCount; ++n) {
        EXPECT_EQ(Cell(result, n, Column::RxFreq).empty(), n != 5) << n;
    }
}

TEST(ChannelCsv, LocationsAndRenumbering) {
    std::vector<std::string> rows;
    for (int i = 0; i < 34; ++i) {
        // Locations as a larger radio numbers them; one row the radio cannot hold.
        rows.push_back(CsvRow({{"Location", std::to_string(100 + i)},
                               {"Frequency", i == 1 ? "146.520000" : "462.562500"}}));
    }
    const CsvImport renumbered = ImportChannelsCsv(CsvText(rows), ValidPanel(), true);
    EXPECT_EQ(renumbered.imported, 32u);
    ASSERT_EQ(renumbered.skipped.size(), 2u);
    EXPECT_NE(renumbered.skipped[0].find("Line 3 (Location 101)"), std::string::npos);
    EXPECT_EQ(renumbered.skipped[1], "Line 35 (Location 133): no channel left; the radio has 32");
    EXPECT_EQ(renumbered.invalid, std::nullopt);

    // A Location given again: the later row is kept, as CHIRP loads the file, and the message
    // says which row went. A later row that cannot be read replaces nothing.
    const CsvImport duplicates =
        ImportChannelsCsv(CsvText({CsvRow({{"Location", "3"}, {"Frequency", "462.562500"}}),
                                   CsvRow({{"Location", "03"}, {"Frequency", "446.006250"}}),
                                   CsvRow({{"Location", "3"}, {"Frequency", "146.520000"}}),
                                   CsvRow({{"Location", "4"}, {"Frequency", "462.587500"}})}),
                          ValidPanel(), false);
    EXPECT_EQ(duplicates.rows, 4u);
    EXPECT_EQ(duplicates.imported, 2u);
    EXPECT_EQ(Cell(duplicates, 3, Column::RxFreq), "446.00625");
    EXPECT_EQ(Cell(duplicates, 4, Column::RxFreq), "462.58750");
    ASSERT_EQ(duplicates.skipped.size(), 2u);
    EXPECT_EQ(duplicates.skipped[0],
              "Line 2 (Location 3): replaced by line 3, which has the same Location");
    EXPECT_NE(duplicates.skipped[1].find("Line 4 (Location 3): frequency 146.520000 MHz"),
              std::string::npos)
        << duplicates.skipped[1];
    // Renumbering needs no Location column at all.
    const CsvImport bare =
        ImportChannelsCsv("Frequency\n462.5625\n446.00625\n", ValidPanel(), true);
    EXPECT_EQ(bare.imported, 2u);
    EXPECT_EQ(Cell(bare, 2, Column::RxFreq), "446.00625");
}

TEST(ChannelCsv, FileQuirks) {
    // A BOM, CRLF, columns in another order, an extra column, a quoted name with a comma and a
    // line break, doubled quotes, a blank line, and most optional columns missing.
    const std::string text = "\xEF\xBB\xBF"
                             "Frequency,Extra,Name,Location,Tone,rToneFreq,Comment\r\n"
                             "462.562500,x,\"Rep, \"\"A\"\"\r\nsecond line\",7,Tone,100.0,\r\n"
                             "\r\n"
                             "446.006250,y,plain,8,,,\"a, b\"\r\n";
    const CsvImport result = ImportChannelsCsv(text, ValidPanel(), false);
    ASSERT_EQ(result.fileError, std::nullopt);
    EXPECT_TRUE(result.skipped.empty()) << result.skipped.front();
    EXPECT_EQ(result.imported, 2u);
    // Location 7 lands in `rows[6]`. Tone mode "Tone" with rToneFreq 100.0 gives a 100.0 Hz
    // transmit tone and no receive code. Every column not in the file takes its default value.
    const ChannelRow expected7 = {"462.56250", "462.56250", "12.5kHz", "0.0 Hz", "100.0 Hz",
                                  "High",      "Disable",   "Add",     "Wide",   "Disable"};
    EXPECT_EQ(result.contents.rows[6], expected7);
    EXPECT_EQ(Cell(result, 8, Column::RxFreq), "446.00625");
    // Names, comments and steps are each said once.
    EXPECT_EQ(result.notes,
              (std::vector<std::string>{
                  "Name and Comment are not stored by the radio.",
                  "TStep other than 12.50, 20.00 or 25.00 became 12.5kHz on 2 rows.",
                  "Busy Lock and Priority are not in the CSV; the imported channels have both "
                  "set to Disable."}));

    // The line of a record after a quoted line break is where it starts.
    const CsvImport later = ImportChannelsCsv(
        "Location,Name,Frequency\n1,\"a\nb\",462.5625\n40,,462.5625\n", ValidPanel(), false);
    EXPECT_EQ(later.skipped,
              std::vector<std::string>{"Line 4 (Location 40): Location is not a channel 1-32"});

    // With only one of the two tone columns, that one serves both, as CHIRP reads it.
    const CsvImport oneTone = ImportChannelsCsv(
        "Location,Frequency,Tone,rToneFreq\r\n1,462.5625,TSQL,123.0\r\n", ValidPanel(), false);
    EXPECT_EQ(Cell(oneTone, 1, Column::RxCode), "123.0 Hz");
    EXPECT_EQ(Cell(oneTone, 1, Column::TxCode), "123.0 Hz");

    // A cross mode whose columns are missing is not guessed.
    const CsvImport noCross = ImportChannelsCsv(
        "Location,Frequency,Tone,DtcsCode\r\n1,462.5625,Cross,754\r\n", ValidPanel(), false);
    // Tone mode Cross without a CrossMode column skips the row rather than taking any cross mode.
    ASSERT_EQ(noCross.skipped.size(), 1u);
    EXPECT_NE(noCross.skipped[0].find("tone mode Cross needs the CrossMode column"),
              std::string::npos);
    const CsvImport noOffset =
        ImportChannelsCsv("Location,Frequency,Duplex\r\n1,462.5625,+\r\n", ValidPanel(), false);
    ASSERT_EQ(noOffset.skipped.size(), 1u);
    EXPECT_NE(noOffset.skipped[0].find("needs the Offset column"), std::string::npos);

    // A row cut short is not filled up with defaults.
    const CsvImport shortRow = ImportChannelsCsv(CsvText({"1,,462.562500"}), ValidPanel(), false);
    ASSERT_EQ(shortRow.skipped.size(), 1u);
    EXPECT_NE(shortRow.skipped[0].find("the row has 3 fields, the header 21"), std::string::npos);

    // Comment lines and frequencies with their unit, as CHIRP reads and writes them.
    const CsvImport commented = ImportChannelsCsv("# exported by hand\r\n"
                                                  "Location,Frequency,Duplex,Offset\r\n"
                                                  "# channel 1 is the repeater\r\n"
                                                  "1,462.562500 MHz,+,5.000000 MHz\r\n"
                                                  "\"# quoted\",462.5625,,\r\n"
                                                  "2,446.00625MHz,,\r\n"
                                                  "3,446.00625 kHz,,\r\n",
                                                  ValidPanel(), false);
    ASSERT_EQ(commented.fileError, std::nullopt);
    EXPECT_EQ(commented.rows, 3u);
    EXPECT_EQ(commented.imported, 2u);
    EXPECT_EQ(Cell(commented, 1, Column::RxFreq), "462.56250");
    EXPECT_EQ(Cell(commented, 1, Column::TxFreq), "467.56250");
    EXPECT_EQ(Cell(commented, 2, Column::RxFreq), "446.00625");
    ASSERT_EQ(commented.skipped.size(), 1u);
    EXPECT_EQ(commented.skipped[0],
              "Line 7 (Location 3): Frequency '446.00625 kHz' is not a frequency in MHz");

    // A lone CR ends lines too (old spreadsheet exports).
    const CsvImport crOnly =
        ImportChannelsCsv("Location,Frequency\r1,462.5625\r2,446.00625\r", ValidPanel(), false);
    // Three data lines separated only by CR still give two imported channels.
    EXPECT_EQ(crOnly.imported, 2u);
}

TEST(ChannelCsv, UnusableFiles) {
    const struct {
        const char* text;
        bool renumber;
        const char* error;
    } cases[] = {
        {"", false, "no header line"},
        {"\r\n\r\n", false, "no header line"},
        {"Location,Name\r\n1,a\r\n", false, "no Frequency column"},
        {"Frequency\r\n462.5625\r\n", false, "no Location column"},
        {"Location,Frequency,Name\r\n1,462.5625,\"open\r\n", false,
         "line 2: a quoted field is not closed"},
    };
    for (const auto& c : cases) {
        const CsvImport result = ImportChannelsCsv(c.text, ValidPanel(), c.renumber);
        ASSERT_TRUE(result.fileError.has_value()) << c.error;
        EXPECT_NE(result.fileError->find(c.error), std::string::npos) << *result.fileError;
        EXPECT_EQ(result.imported, 0u);
    }
}

TEST(ChannelCsv, ImportedContentsAreValidatedAndExportNeedsValidContents) {
    // A base whose panel has never been set cannot be saved or written.
    const CsvImport result = ImportChannelsCsv(CsvText({CsvRow({})}), EditorContents{}, false);
    EXPECT_EQ(result.imported, 1u);
    EXPECT_EQ(result.invalid, "The Keypad Tone setting is invalid [Enable / Disable].");

    EditorContents contents = ValidPanel();
    // A transmit frequency of 471 MHz is out of range. The export returns the validation message
    // and leaves `csv` exactly as it was given.
    SetRow(contents, 4, Row("462.56250", "471.00000"));
    std::string csv = "unchanged";
    EXPECT_EQ(ExportChannelsCsv(contents, csv),
              "The TX Freq value for Channel 4 is invalid [400.0000 - 470.0000]. ");
    EXPECT_EQ(csv, "unchanged");

    // `ValidPanel` exports nothing but the header line, and importing that header alone is neither
    // an error nor a row.
    std::string empty;
    ASSERT_EQ(ExportChannelsCsv(ValidPanel(), empty), std::nullopt);
    EXPECT_EQ(empty, std::string(kChannelCsvHeader) + "\r\n");
    const CsvImport none = ImportChannelsCsv(empty, ValidPanel(), false);
    EXPECT_EQ(none.rows, 0u);
    EXPECT_EQ(none.fileError, std::nullopt);
}

TEST(CsvReader, Records) {
    const struct {
        std::string text;
        std::vector<std::vector<std::string>> fields;
        std::vector<std::size_t> lines;
    } cases[] = {
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {"\xEF\xBB\xBF"
         "a\n",
         {{"a"}},
         {1}},
        {"\"x,\"\"y\"\"\",\n", {{"x,\"y\"", ""}}, {1}},
        {"\"multi\nline\",z\nnext\n", {{"multi\nline", "z"}, {"next"}}, {1, 3}},
        {"a\"b,\"c\"d\n", {{"a\"b", "cd"}}, {1}},
        {"\n\na\n\n,\n", {{"a"}, {"", ""}}, {3, 5}},
        {",,\n", {{"", "", ""}}, {1}},
        {"\"\"\n", {{""}}, {1}},
    };
    for (const auto& c : cases) {
        std::vector<CsvRecord> records;
        ASSERT_EQ(ParseCsv(c.text, records), std::nullopt) << c.text;
        ASSERT_EQ(records.size(), c.fields.size()) << c.text;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].fields, c.fields[i]) << c.text;
            EXPECT_EQ(records[i].line, c.lines[i]) << c.text;
        }
    }
    // The vector starts with one record. After the failed parse it still has exactly that one, so
    // an error leaves the caller's records at their size.
    std::vector<CsvRecord> records{CsvRecord{9, {"kept"}}};
    EXPECT_EQ(ParseCsv("a\n\"b\nc", records), "line 2: a quoted field is not closed");
    EXPECT_EQ(records.size(), 1u);
}

} // namespace
} // namespace velmar
