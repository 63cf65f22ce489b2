/*
 * Tests copy and paste of channel cells. CopyCells produces CSV text, which for whole valid rows
 * matches ExportChannelsCsv. It also produces a tab-separated version and a block in the program's
 * own format. PasteText reads CSV or tab-separated text, with or without a header, including
 * CHIRP's column layout, as well as bare cell texts for one column. PasteCellBlock restores the
 * program's block. Each result reports offered and pasted counts, the changed range, and problem
 * lines, which JoinLimited caps for display. The table holds 32 channels, and rows[n - 1] is
 * channel n.
 */
#include "data/ChannelClipboard.h"

#include "TestSupport.h"
#include "data/ChannelCsv.h"

namespace velmar {
namespace {

using test::Row;
using test::SetRow;
using test::ValidPanel;

// Fills only channels 1 to 3; the third is a repeater with its own transmit frequency and
// non-default Scan, Power and Band.
EditorContents Sample() {
    EditorContents contents = ValidPanel(); // CTCSS Code "50"
    SetRow(contents, 1, Row("462.56250", "462.56250"));
    SetRow(contents, 2, Row("446.00625", "446.00625"));
    ChannelRow repeater = Row("440.00000", "445.00000");
    repeater[static_cast<std::size_t>(Column::Scan)] = "Del";
    repeater[static_cast<std::size_t>(Column::Power)] = "Low";
    repeater[static_cast<std::size_t>(Column::Band)] = "Narrow";
    SetRow(contents, 3, repeater);
    return contents;
}

std::size_t Count(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

std::string Tabbed(std::string csv) {
    // A plain swap works only because the exported fields hold no commas.
    std::replace(csv.begin(), csv.end(), ',', '\t');
    return csv;
}

std::string WithoutHeader(const std::string& text) {
    // With no line end, find gives npos, npos + 1 wraps to 0, and the whole text is returned.
    return text.substr(text.find('\n') + 1);
}

TEST(ChannelClipboard, WholeChannelsGoOutAsExportCsvAndComeBackByItsRules) {
    const EditorContents contents = Sample();
    const ClipboardTexts texts = CopyCells(contents, ChannelRows(1, 3));
    ASSERT_TRUE(texts.csvProblem.empty()) << texts.csvProblem;
    // The same lines as export-csv writes for these channels.
    std::string exported;
    ASSERT_EQ(ExportChannelsCsv(contents, exported), std::nullopt);
    // Only channels 1 to 3 are used, so the whole-table export and the copy of rows 1 to 3 hold
    // the same lines.
    EXPECT_EQ(texts.csv, exported);
    EXPECT_EQ(texts.tabbed, Tabbed(exported));
    EXPECT_TRUE(texts.tabbed.starts_with("Location\tName\tFrequency\t"));

    // Pasted at channel 10 in each form the clipboard or a spreadsheet may hold.
    const struct {
        const char* form;
        std::string text;
    } forms[] = {
        {"CSV", texts.csv},
        {"tab-separated", texts.tabbed},
        {"CSV without header", WithoutHeader(texts.csv)},
        {"tab-separated without header", WithoutHeader(texts.tabbed)},
        {"LF line ends",
         [&] {
             std::string text = texts.tabbed;
             // The copied text ends lines with "\r\n"; this case checks that bare "\n" pastes the
             // same.
             std::erase(text, '\r');
             return text;
         }()},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        // A one-row target marks only where pasting starts; the three rows land on channels 10 to
        // 12.
        const PasteResult result = PasteText(contents, form.text, ChannelRows(10, 10));
        ASSERT_EQ(result.error, std::nullopt);
        EXPECT_TRUE(result.channels);
        EXPECT_EQ(result.offered, 3u);
        EXPECT_EQ(result.pasted, 3u);
        EXPECT_EQ(result.changed, ChannelRows(10, 12));
        EditorContents expected = contents;
        for (std::size_t i = 0; i < 3; ++i) {
            expected.rows[9 + i] = contents.rows[i];
        }
        EXPECT_EQ(result.contents, expected);
    }
}

TEST(ChannelClipboard, RowsFromChirpThatTheRadioCannotHoldAreNotPasted) {
    // As CHIRP copies a list: other columns, wattages, a VHF channel, an inverted DCS code.
    const std::string chirp =
        "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
        "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"
        "0,GMRS1,462.562500,,0.000000,TSQL,88.5,67.0,023,NN,023,Tone->Tone,NFM,12.50,,0.5W,,,,,\r\n"
        "1,VHF,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n"
        "2,RPT,442.100000,+,5.000000,DTCS,88.5,88.5,023,RN,023,Tone->Tone,FM,25.00,S,5.0W,,,,,\r\n"
        "3,UHF,446.006250,,0.000000,Tone,100.0,88.5,023,NN,023,Tone->Tone,FM,12.50,,High,,,,,\r\n";
    const EditorContents contents = Sample();
    const PasteResult result = PasteText(contents, chirp, ChannelRows(31, 31));
    ASSERT_EQ(result.error, std::nullopt);
    EXPECT_EQ(result.offered, 4u);
    // Of the four rows, 146.52 MHz lies outside the radio's range and the DCS row has polarity RN,
    // so GMRS1 and UHF remain.
    EXPECT_EQ(result.pasted, 2u); // the two good rows fill 31 and 32 in file order
    EXPECT_EQ(result.contents.Cell(31, Column::RxFreq), "462.56250");
    // CHIRP's wattage "0.5W" is mapped onto the radio's "Low" choice.
    EXPECT_EQ(result.contents.Cell(31, Column::Power), "Low");
    // The TSQL row's cToneFreq 67.0 becomes the receive code; the plain Tone row's rToneFreq 100.0
    // becomes the transmit code at 614.
    EXPECT_EQ(result.contents.Cell(31, Column::RxCode), "67.0 Hz");
    EXPECT_EQ(result.contents.Cell(32, Column::TxCode), "100.0 Hz");
    EXPECT_EQ(result.contents.rows[0], contents.rows[0]); // the rest untouched
    ASSERT_GE(result.problems.size(), 2u);
    EXPECT_TRUE(result.problems[0].starts_with("Line 3 (Location 1): frequency 146.520000 MHz"))
        << result.problems[0];
    EXPECT_TRUE(result.problems[1].starts_with("Line 4 (Location 2): inverted DCS polarity"))
        << result.problems[1];

    // Without its header line the lines are counted as the clipboard holds them.
    const PasteResult bare = PasteText(contents, WithoutHeader(chirp), ChannelRows(1, 1));
    ASSERT_GE(bare.problems.size(), 1u);
    EXPECT_TRUE(bare.problems[0].starts_with("Line 2 (Location 1)")) << bare.problems[0];
}

TEST(ChannelClipboard, ChannelsBeyondTheLastAreCountedNotLost) {
    const EditorContents contents = Sample();
    const ClipboardTexts texts = CopyCells(contents, ChannelRows(1, 3));
    const PasteResult result = PasteText(contents, texts.csv, ChannelRows(31, 31));
    // Three rows from channel 31 fill 31 and 32; the third is reported, not dropped silently.
    EXPECT_EQ(result.pasted, 2u);
    EXPECT_EQ(result.changed, ChannelRows(31, 32));
    EXPECT_EQ(result.contents.rows[30], contents.rows[0]);
    EXPECT_EQ(result.contents.rows[31], contents.rows[1]);
    ASSERT_FALSE(result.problems.empty());
    EXPECT_EQ(result.problems[0],
              "1 channels did not fit below channel 32 (the paste started at channel 31).");
}

TEST(ChannelClipboard, TheProgramsOwnBlockKeepsEveryCellAndTheGaps) {
    EditorContents contents = Sample();
    contents.Cell(2, Column::BusyLock) = "Enable";
    contents.Cell(2, Column::Priority) = "Enable"; // not in CHIRP's layout
    // Rows 4 and 5 are empty, so the block carries gaps as well as cells CHIRP's layout lacks.
    const ClipboardTexts texts = CopyCells(contents, ChannelRows(1, 5));
    const auto block = DecodeCellBlock(texts.cells);
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(block->wholeRows);
    ASSERT_EQ(block->rows.size(), 5u);
    const PasteResult result =
        PasteCellBlock(contents, *block, {20, 20, Column::Band, Column::Band});
    EXPECT_EQ(result.problems, std::vector<std::string>{});
    EXPECT_EQ(result.changed, ChannelRows(20, 24));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(result.contents.rows[19 + i], contents.rows[i]) << "channel " << 20 + i;
    }
    // Priority stays with one channel: the pasted one wins over channel 2.
    EXPECT_EQ(result.contents.Cell(2, Column::Priority), "Disable");
    EXPECT_FALSE(DecodeCellBlock("velmar-cells nonsense\n1\t2\n").has_value());
    // A block must carry its own leading tag and a readable body; plain text is not a block.
    EXPECT_FALSE(DecodeCellBlock("462.56250\n").has_value());
}

TEST(ChannelClipboard, ChannelsThatFailValidationStillCopyAsText) {
    EditorContents contents = Sample();
    contents.Cell(2, Column::RxFreq) = "390.00000";
    const ClipboardTexts texts = CopyCells(contents, ChannelRows(1, 2));
    // 390 MHz fails validation, so no CSV is made; the reason names the channel, and the
    // tab-separated text is still produced in table column order.
    EXPECT_TRUE(texts.csv.empty());
    EXPECT_NE(texts.csvProblem.find("Channel 2"), std::string::npos) << texts.csvProblem;
    EXPECT_TRUE(texts.tabbed.starts_with("462.56250\t462.56250\t12.5kHz\t")) << texts.tabbed;
    EXPECT_EQ(Count(texts.tabbed, '\n'), 2u);
    // Part of a row is never CSV.
    const ClipboardTexts part = CopyCells(Sample(), {1, 2, Column::Step, Column::RxCode});
    EXPECT_TRUE(part.csv.empty());
    // A range of part of a row copies only those cells, one line per channel with "\r\n" ends.
    EXPECT_EQ(part.tabbed, "12.5kHz\t67.0 Hz\r\n12.5kHz\t67.0 Hz\r\n");
}

TEST(ChannelClipboard, CellTextsFromASpreadsheetAreCheckedAgainstTheirColumn) {
    const EditorContents contents = Sample();
    struct Case {
        const char* name;
        std::string text;
        CellRange target;
        std::size_t pasted;
        std::vector<std::string> problems;
        std::vector<std::pair<std::size_t, std::string>> stepCells;
    };
    const Case cases[] = {
        {"a column of steps",
         "25.0kHz\n20.0kHz\n",
         {1, 1, Column::Step, Column::Step},
         2,
         {},
         {{1, "25.0kHz"}, {2, "20.0kHz"}, {3, "12.5kHz"}}},
        {"a text outside the choices",
         "25.0kHz\r\n13kHz\r\n",
         {1, 1, Column::Step, Column::Step},
         1,
         {"Channel 2, Step: '13kHz' is not one of the column's choices"},
         {{1, "25.0kHz"}, {2, "12.5kHz"}}},
        {"one text fills the selection",
         "20.0kHz",
         {1, 3, Column::Step, Column::Step},
         3,
         {},
         {{1, "20.0kHz"}, {2, "20.0kHz"}, {3, "20.0kHz"}}},
        {"past the last channel",
         "25.0kHz\n25.0kHz\n",
         {32, 32, Column::Step, Column::Step},
         1,
         {"1 cells beyond the end of the table were not pasted."},
         {{32, "25.0kHz"}}},
        {"an empty line clears its cell",
         "25.0kHz\n\n20.0kHz\n",
         {1, 1, Column::Step, Column::Step},
         3,
         {},
         {{1, "25.0kHz"}, {2, ""}, {3, "20.0kHz"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PasteResult result = PasteText(contents, c.text, c.target);
        ASSERT_EQ(result.error, std::nullopt);
        // Bare cell texts are not whole channels, so channels stays false.
        EXPECT_FALSE(result.channels);
        EXPECT_EQ(result.pasted, c.pasted);
        EXPECT_EQ(result.problems, c.problems);
        for (const auto& [channel, step] : c.stepCells) {
            EXPECT_EQ(result.contents.Cell(channel, Column::Step), step) << "channel " << channel;
        }
    }
}

TEST(ChannelClipboard, CellChecksFollowTheColumn) {
    EditorContents contents = Sample();
    const struct {
        Column column;
        const char* text;
        bool fits;
    } cases[] = {
        {Column::RxFreq, "462.5625", true},  {Column::RxFreq, " 446 ", true},
        {Column::RxFreq, "446 MHz", false},  {Column::RxFreq, "-446", false},
        {Column::TxCode, "67.0 Hz", true},   {Column::TxCode, "-CDCSS-", true},
        {Column::TxCode, "69.3 Hz", true},   {Column::TxCode, "023", true},
        {Column::TxCode, "67", false},       {Column::Priority, "Enable", true},
        {Column::Priority, "enable", false}, {Column::Band, "Wide", true},
        {Column::Scan, "Skip", false},       {Column::Power, "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!CellTextProblem(contents, c.column, c.text).has_value(), c.fits)
            << ColumnLabel(c.column) << " '" << c.text << "'";
    }
    // 69.3 Hz belongs to the 50-tone set only.
    contents.Selection(Setting::CtcssCode) = 0;
    EXPECT_TRUE(CellTextProblem(contents, Column::TxCode, "69.3 Hz").has_value());
}

TEST(ChannelClipboard, UnreadableTextChangesNothing) {
    const EditorContents contents = Sample();
    // Empty text, text with only separators and line ends, and an unclosed quote all give an error
    // with no cell changed.
    for (const char* text : {"", "\r\n\t\r\n", "\"unclosed,462.5625\n"}) {
        SCOPED_TRACE(text);
        const PasteResult result = PasteText(contents, text, ChannelRows(1, 1));
        EXPECT_TRUE(result.error.has_value());
        EXPECT_EQ(result.contents, contents);
        EXPECT_EQ(result.pasted, 0u);
    }
}

TEST(ChannelClipboard, MessagesListAtMostTwentyLines) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 25; ++i) {
        lines.push_back("line " + std::to_string(i));
    }
    const std::string text = JoinLimited(lines);
    // For 25 lines: 20 lines joined by 19 line ends, then one more line end before the "…and 5
    // more" line.
    EXPECT_EQ(Count(text, '\n'), 20u);
    EXPECT_TRUE(text.ends_with("line 20\n\u2026and 5 more")) << text;
    lines.resize(20);
    // Exactly 20 lines get no suffix.
    EXPECT_TRUE(JoinLimited(lines).ends_with("line 20"));
    EXPECT_EQ(JoinLimited({}), "");
}

} // namespace
} // namespace velmar
