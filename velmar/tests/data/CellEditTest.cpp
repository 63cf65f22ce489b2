/*
 * Tests two things. MapCodeHeading turns the group headings "-CTCSS-" and "-CDCSS-" into the first
 * code of their group and returns any other text unchanged. CommitCellEdit stores one cell,
 * reports whether anything changed, and keeps the Priority option "Enable" on at most one used
 * channel. The fixture fills channels 1 to 10 with Priority and Power, enables 3 and 7, clears 9,
 * and gives 12 only Priority. An empty Priority counts as an unused channel.
 */
#include "data/CellEdit.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(CodeHeading, HeadingsStandForTheFirstCodeOfTheirGroup) {
    EXPECT_EQ(MapCodeHeading("-CTCSS-"), "0.0 Hz");
    EXPECT_EQ(MapCodeHeading("-CDCSS-"), "023");
    EXPECT_EQ(MapCodeHeading("67.0 Hz"), "67.0 Hz");
    // The match is case-sensitive, so lower case passes through as plain text.
    EXPECT_EQ(MapCodeHeading("-ctcss-"), "-ctcss-");
    EXPECT_EQ(MapCodeHeading(""), "");
    EXPECT_TRUE(IsCodeHeading("-CTCSS-"));
    EXPECT_TRUE(IsCodeHeading("-CDCSS-"));
    EXPECT_FALSE(IsCodeHeading("023"));
}

class CommitCellEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::size_t channel = 1; channel <= 10; ++channel) {
            contents.Cell(channel, Column::Priority) = "Disable";
            contents.Cell(channel, Column::Power) = "High";
        }
        contents.Cell(3, Column::Priority) = "Enable";
        contents.Cell(7, Column::Priority) = "Enable";
        contents.Cell(9, Column::Priority) = "";
        contents.Cell(12, Column::Priority) = "Disable";
    }
    EditorContents contents;
};

TEST_F(CommitCellEditTest, EnablingPriorityDisablesEveryOtherUsedChannel) {
    // Enabling 12 turns 3 and 7 to "Disable"; 9 and 20 keep their empty Priority, and Power is
    // left alone.
    EXPECT_TRUE(CommitCellEdit(contents, 12, Column::Priority, "Enable"));
    EXPECT_EQ(contents.Cell(12, Column::Priority), "Enable");
    EXPECT_EQ(contents.Cell(3, Column::Priority), "Disable");
    EXPECT_EQ(contents.Cell(7, Column::Priority), "Disable");
    EXPECT_EQ(contents.Cell(9, Column::Priority), ""); // unused channel stays unused
    EXPECT_EQ(contents.Cell(20, Column::Priority), "");
    EXPECT_EQ(contents.Cell(1, Column::Power), "High");
}

TEST_F(CommitCellEditTest, SameTextChangesNothingAnywhere) {
    const EditorContents before = contents;
    // The rule runs only on a real change, so channel 7's second "Enable" survives.
    EXPECT_FALSE(CommitCellEdit(contents, 3, Column::Priority, "Enable"));
    EXPECT_EQ(contents, before); // channel 7 keeps its "Enable"
}

TEST_F(CommitCellEditTest, OtherEditsChangeOnlyTheirCell) {
    const struct {
        std::size_t channel;
        Column column;
        const char* text;
    } cases[] = {
        {3, Column::Priority, "Disable"},
        {9, Column::Priority, "Enable "}, // not the option text: no rule
        {5, Column::Power, "Enable"},
        {5, Column::RxFreq, "462.56250"},
        {32, Column::TxCode, "023"},
    };
    for (const auto& c : cases) {
        EditorContents expected = contents;
        expected.Cell(c.channel, c.column) = c.text;
        EditorContents edited = contents;
        EXPECT_TRUE(CommitCellEdit(edited, c.channel, c.column, c.text)) << c.text;
        EXPECT_EQ(edited, expected) << c.channel << " " << c.text;
    }
}

TEST_F(CommitCellEditTest, ChannelOutsideTheTableIsRefused) {
    const EditorContents before = contents;
    EXPECT_FALSE(CommitCellEdit(contents, 0, Column::Power, "Low"));
    EXPECT_FALSE(CommitCellEdit(contents, 33, Column::Priority, "Enable"));
    EXPECT_EQ(contents, before);
}

} // namespace
} // namespace velmar
