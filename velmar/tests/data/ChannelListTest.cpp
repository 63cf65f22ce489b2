/*
 * Tests the channel-list edits (insert, delete, move and clear) by giving each filled channel a
 * frequency that encodes its own number, so the order of rows after an edit can be read back.
 * Numbered builds the contents, Origins turns the rows back into channel numbers with 0 for an
 * empty row, and Expect builds the vector each test compares against. Each case starts from fresh
 * contents, runs one edit, then compares Origins with the expected vector; SCOPED_TRACE labels any
 * failure with the case.
 */
#include "data/ChannelList.h"

#include "TestSupport.h"

namespace velmar {
namespace {

// Channel n holds "4xx.00000" with xx = n, so a row's place tells where it came from; 0 marks
// an empty channel.
EditorContents Numbered(std::size_t count) {
    EditorContents contents;
    for (std::size_t channel = 1; channel <= count; ++channel) {
        // Channels are 1-based but rows are 0-based, so channel 1 lands in rows[0] as "401.00000";
        // rows past count stay default.
        contents.rows[channel - 1] = test::Row(std::to_string(400 + channel) + ".00000", "");
    }
    return contents;
}

std::vector<int> Origins(const EditorContents& contents) {
    std::vector<int> origins;
    for (const ChannelRow& row : contents.rows) {
        // std::stoi stops at the '.', so "401.00000" gives 401 and 401 - 400 = 1. Empty rows are
        // mapped to 0 before stoi is reached, so it never sees an empty string, which would throw.
        origins.push_back(IsEmptyChannel(row) ? 0 : std::stoi(row[0]) - 400);
    }
    return origins;
}

// The result is head, then consecutive values from firstValue until the size reaches filledTo,
// then zeros up to kRowCount. For example, Expect({0}, 32, 1) gives {0, 1, 2, ..., 31}. With
// filledTo 0 nothing is appended.
std::vector<int> Expect(std::initializer_list<int> head, std::size_t filledTo = 0,
                        int firstValue = 0) {
    std::vector<int> origins(head);
    for (int value = firstValue; origins.size() < filledTo; ++value) {
        origins.push_back(value);
    }
    origins.resize(kRowCount, 0);
    return origins;
}

TEST(ChannelList, InsertMovesTheChannelsBelowDown) {
    struct Case {
        std::size_t filled;
        std::size_t at;
        std::vector<int> expected;
    };
    // Inserting at 1 with 31 channels filled gives a blank row and then 1..31, so all 32 rows are
    // used. Inserting at 32 leaves 1..31 in place and a blank row at 32.
    const Case cases[] = {
        {3, 1, Expect({0, 1, 2, 3})}, {3, 2, Expect({1, 0, 2, 3})}, {3, 4, Expect({1, 2, 3, 0})},
        {31, 1, Expect({0}, 32, 1)},  {31, 32, Expect({}, 31, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled << " filled, insert at " << c.at);
        EditorContents contents = Numbered(c.filled);
        // std::nullopt means the insert was accepted; a refusal comes back as a message string.
        EXPECT_EQ(InsertChannel(contents, c.at), std::nullopt);
        EXPECT_EQ(Origins(contents), c.expected);
    }
}

TEST(ChannelList, InsertIsRefusedWhenTheLastChannelWouldBeLost) {
    // Both ends are tried with all 32 channels filled, since either insert would push channel 32
    // off the list.
    for (const std::size_t at : {std::size_t{1}, std::size_t{32}}) {
        EditorContents contents = Numbered(32);
        // The copy shows that a refused insert leaves the contents exactly as they were.
        const EditorContents before = contents;
        const auto refusal = InsertChannel(contents, at);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_NE(refusal->find("Channel 32 is not empty"), std::string::npos);
        EXPECT_EQ(contents, before);
    }
    // One non-blank cell is enough to keep the channel.
    EditorContents contents;
    // Channel 32 has no frequencies here, only a Step text. The insert is still refused, so the
    // check looks at every cell, not only the frequencies.
    contents.Cell(32, Column::Step) = "12.5kHz";
    EXPECT_TRUE(InsertChannel(contents, 1).has_value());
    // Positions 0 and 33, outside 1..32, also return a message here.
    EXPECT_TRUE(InsertChannel(contents, 0).has_value());
    EXPECT_TRUE(InsertChannel(contents, 33).has_value());
}

TEST(ChannelList, DeleteMovesTheChannelsBelowUp) {
    struct Case {
        std::size_t first, last;
        std::vector<int> expected;
    };
    // Deleting 2..4 leaves {1, 5, 6, ..., 32}, which is 29 values, followed by three empty rows.
    // Deleting 1..32 leaves every row empty.
    const Case cases[] = {
        {1, 1, Expect({}, 31, 2)}, {32, 32, Expect({}, 31, 1)}, {2, 4, Expect({1}, 29, 5)},
        {1, 32, Expect({})},       {5, 3, Expect({}, 32, 1)}, // a reversed range does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delete " << c.first << ".." << c.last);
        EditorContents contents = Numbered(32);
        DeleteChannels(contents, c.first, c.last);
        EXPECT_EQ(Origins(contents), c.expected);
    }
}

TEST(ChannelList, MoveShiftsABlockByOneAndStopsAtTheEdges) {
    struct Case {
        std::size_t first, last;
        bool up;
        bool moved;
        std::vector<int> expected;
    };
    // Swapping 31..32 upward returns true even though the affected rows are all empty, so Origins
    // does not change. Only moves that would cross the first or last channel return false, and
    // those leave the rows untouched.
    const Case cases[] = {
        {2, 2, true, true, Expect({2, 1, 3, 4})},     {1, 1, true, false, Expect({1, 2, 3, 4})},
        {1, 1, false, true, Expect({2, 1, 3, 4})},    {2, 3, false, true, Expect({1, 4, 2, 3})},
        {3, 4, true, true, Expect({1, 3, 4, 2})},     {4, 4, false, true, Expect({1, 2, 3, 0, 4})},
        {32, 32, false, false, Expect({1, 2, 3, 4})}, {31, 32, true, true, Expect({1, 2, 3, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << (c.up ? " up" : " down"));
        // Only channels 1..4 are filled; the rest are empty rows that moves can shift into.
        EditorContents contents = Numbered(4);
        EXPECT_EQ(MoveChannels(contents, c.first, c.last, c.up), c.moved);
        EXPECT_EQ(Origins(contents), c.expected);
    }
    // The last channel moves up past an empty one and back.
    EditorContents contents = Numbered(0);
    contents.rows[31] = test::Row("432.00000", "");
    EXPECT_TRUE(MoveChannels(contents, 32, 32, true));
    // rows[30] is channel 31, where the moved channel now sits.
    EXPECT_EQ(Origins(contents)[30], 32);
    EXPECT_TRUE(MoveChannels(contents, 31, 31, false));
    EXPECT_EQ(Origins(contents)[31], 32);
}

TEST(ChannelList, ClearEmptiesOnlyTheRange) {
    EditorContents contents = Numbered(3);
    // The range names channels 2..3 and columns Step..Power. Cells outside it keep their texts, as
    // the next checks on channel 1, BusyLock and RxFreq show.
    ClearCells(contents, {2, 3, Column::Step, Column::Power});
    EXPECT_EQ(contents.Cell(1, Column::Step), "12.5kHz");
    EXPECT_EQ(contents.Cell(2, Column::Step), "");
    EXPECT_EQ(contents.Cell(3, Column::Power), "");
    EXPECT_EQ(contents.Cell(3, Column::BusyLock), "Disable");
    EXPECT_EQ(contents.Cell(2, Column::RxFreq), "402.00000");
    const EditorContents before = contents;
    // A reversed channel range (3 before 2) clears nothing.
    ClearCells(contents, {3, 2, Column::RxFreq, Column::RxFreq}); // not a range
    EXPECT_EQ(contents, before);
}

} // namespace
} // namespace velmar
