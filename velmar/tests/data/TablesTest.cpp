/*
 * Tests the tone and DCS code tables. Each tone set numbers its tones first and the 83 DCS codes
 * after them: Tones50 has tones at 0 to 50 and codes at 51 to 133, and Tones38 has tones at 0 to
 * 38 and codes at 39 to 121. CodeText turns an index into text, and CodeIndexOf reverses it only
 * on an exact match of case, spacing and leading zeros. CodeListForCell builds the list shown in a
 * code cell from the same tables, and StepUnits reads the three step texts.
 */
#include "data/Tables.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

struct CodeCase {
    ToneSet toneSet;
    const char* text;
    // An index of -1 means CodeIndexOf must find nothing for this text.
    int index; // -1: not found
};

// The "-CTCSS-" and "-CDCSS-" headings appear in cell lists but are not codes, so they have no
// index.
TEST(Tables, CodeIndexOfTextInBothToneSets) {
    const CodeCase cases[] = {
        {ToneSet::Tones50, "0.0 Hz", 0},    {ToneSet::Tones38, "0.0 Hz", 0},
        {ToneSet::Tones50, "69.3 Hz", 2},   {ToneSet::Tones38, "69.3 Hz", -1},
        {ToneSet::Tones50, "233.6 Hz", 47}, {ToneSet::Tones38, "233.6 Hz", 36},
        {ToneSet::Tones50, "254.1 Hz", 50}, {ToneSet::Tones38, "250.3 Hz", 38},
        {ToneSet::Tones50, "023", 51},      {ToneSet::Tones38, "023", 39},
        {ToneSet::Tones50, "754", 133},     {ToneSet::Tones38, "754", 121},
        {ToneSet::Tones50, "-CTCSS-", -1},  {ToneSet::Tones38, "-CDCSS-", -1},
        {ToneSet::Tones50, "", -1},         {ToneSet::Tones50, "67.0 hz", -1},
        {ToneSet::Tones50, " 67.0 Hz", -1}, {ToneSet::Tones50, "23", -1},
    };
    for (const CodeCase& c : cases) {
        const auto index = CodeIndexOf(c.toneSet, c.text);
        if (c.index < 0) {
            EXPECT_FALSE(index) << c.text;
        } else {
            ASSERT_TRUE(index) << c.text;
            EXPECT_EQ(*index, c.index) << c.text;
            // Each found index must turn back into the same text.
            EXPECT_EQ(CodeText(c.toneSet, *index), c.text);
        }
    }
}

// Every index up to 255 is tried. Indexes past the last code give empty text.
TEST(Tables, EveryCodeIndexRoundTripsAndIndexesBeyondTheSetAreEmpty) {
    for (const auto& [toneSet, last] :
         {std::pair{ToneSet::Tones50, 133U}, {ToneSet::Tones38, 121U}}) {
        for (unsigned index = 0; index <= 255; ++index) {
            const auto text = CodeText(toneSet, index);
            if (index <= last) {
                ASSERT_FALSE(text.empty()) << index;
                EXPECT_EQ(CodeIndexOf(toneSet, text), index);
            } else {
                EXPECT_TRUE(text.empty()) << index;
            }
        }
    }
}

// The 38-tone set is the 50-tone set with these twelve tones removed, 51 - 12 = 39. The missing
// list follows the Tones50 order.
TEST(Tables, Tones38IsTones50WithoutTwelveTones) {
    ASSERT_EQ(Tones50().size(), 51U);
    ASSERT_EQ(Tones38().size(), 39U);
    ASSERT_EQ(DcsCodes().size(), 83U);
    std::vector<std::string_view> missing;
    for (const auto tone : Tones50()) {
        if (!CodeIndexOf(ToneSet::Tones38, tone)) {
            missing.push_back(tone);
        }
    }
    const std::vector<std::string_view> expected = {"69.3 Hz",  "159.8 Hz", "165.5 Hz", "171.3 Hz",
                                                    "177.3 Hz", "183.5 Hz", "189.9 Hz", "196.6 Hz",
                                                    "199.5 Hz", "206.5 Hz", "229.1 Hz", "254.1 Hz"};
    EXPECT_EQ(missing, expected);
}

// A list is "-CTCSS-", the tones, "-CDCSS-", then the 83 codes: 1 + 51 + 1 + 83 = 136 items, or
// 124 with 39 tones. Selection 0 picks the 38-tone set, while 1 or no selection gives the 50-tone
// list.
TEST(Tables, CodeListForCellFollowsTheToneSetSelection) {
    const struct {
        std::optional<int> selection;
        std::size_t size;
    } cases[] = {{std::nullopt, 136}, {0, 124}, {1, 136}};
    for (const auto& c : cases) {
        const auto list = CodeListForCell(c.selection);
        ASSERT_EQ(list.size(), c.size);
        EXPECT_EQ(list.front(), "-CTCSS-");
        EXPECT_EQ(list[1], "0.0 Hz");
        // 83 codes follow the heading, so it sits at size - 84. For example, 136 - 84 = 52, which
        // is 1 + 51.
        EXPECT_EQ(list[c.size - 84], "-CDCSS-");
        EXPECT_EQ(list.back(), "754");
    }
}

// Results are in hundredths of a kHz, so "12.5kHz" gives 1250. Any text other than the exact step
// texts, such as "25kHz", gives 0.
TEST(Tables, StepUnitsOfTheStepTexts) {
    EXPECT_EQ(StepUnits("12.5kHz"), 1250);
    EXPECT_EQ(StepUnits("20.0kHz"), 2000);
    EXPECT_EQ(StepUnits("25.0kHz"), 2500);
    EXPECT_EQ(StepUnits("25kHz"), 0);
    EXPECT_EQ(StepUnits(""), 0);
}

} // namespace
} // namespace velmar
