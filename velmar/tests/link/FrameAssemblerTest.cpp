/*
 * Feeds byte bursts into a CFrameAssembler and checks that exactly the complete frames come out,
 * in order, however the bytes are split. Noise, unknown types and partial frames must produce
 * nothing. Each parameterised case lists its bursts and the frames expected. A separate test
 * checks the dropped-frame count.
 */
#include "link/FrameAssembler.h"

#include <gtest/gtest.h>
#include <vector>

namespace velmar {
namespace {

using ByteList = std::vector<std::uint8_t>;

struct AssemblyCase {
    const char* name;
    std::vector<ByteList> bursts;
    std::vector<ByteList> frames;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const AssemblyCase& c, std::ostream* os) {
    *os << c.name;
}

const ByteList kAck = {0x3E, 0x53, 0x41, 0x94, 0x00};
const ByteList kData = {0x3E, 0x57, 0x50, 0x02, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0xCF, 0x00};

std::vector<AssemblyCase> Cases() {
    ByteList twoFrames = kAck;
    twoFrames.insert(twoFrames.end(), kData.begin(), kData.end());
    // Four bytes with an unrecognised type come before a whole kAck; only the kAck may come out.
    ByteList unknownThenAck = {0x3E, 0x52, 0x50, 0x02};
    unknownThenAck.insert(unknownThenAck.end(), kAck.begin(), kAck.end());
    // kAck's first byte repeated once in front of kAck.
    ByteList doubleStart = {0x3E};
    doubleStart.insert(doubleStart.end(), kAck.begin(), kAck.end());
    ByteList emptyData = {0x3E, 0x57, 0x00, 0x00, 0x00, 0x57, 0x00};
    return {
        {"StrayByteFirst", {{0x7F, 0x3E, 0x53, 0x41, 0x94, 0x00}}, {kAck}},
        {"WriteFrameSplitOverTwoBursts",
         {ByteList(kData.begin(), kData.begin() + 6), ByteList(kData.begin() + 6, kData.end())},
         {kData}},
        {"ByteByByte",
         [] {
             std::vector<ByteList> single;
             for (auto b : kData) {
                 single.push_back({b});
             }
             return single;
         }(),
         {kData}},
        {"TwoFramesInOneBurst", {twoFrames}, {kAck, kData}},
        {"UnknownTypeDroppedThenNextFrame", {unknownThenAck}, {kAck}},
        {"StartByteAsTypeStartsOver", {doubleStart}, {kAck}},
        {"NoiseOnly", {{0x00, 0xFF, 0x53, 0x41, 0x57}}, {}},
        {"WriteFrameWithNoData", {emptyData}, {emptyData}},
        {"IncompleteFrameWaits", {ByteList(kData.begin(), kData.end() - 1)}, {}},
    };
}

class FrameAssembly : public testing::TestWithParam<AssemblyCase> {};

TEST_P(FrameAssembly, DeliversExactlyTheCompleteFrames) {
    const AssemblyCase& c = GetParam();
    CFrameAssembler assembler;
    std::vector<std::unique_ptr<CommFrame>> out;
    for (const ByteList& burst : c.bursts) {
        // out collects across calls, so a frame split over bursts must appear once.
        assembler.Feed(burst, out);
    }
    ASSERT_EQ(out.size(), c.frames.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i]->length, c.frames[i].size());
        EXPECT_EQ(ByteList(out[i]->data.begin(), out[i]->data.begin() + out[i]->length),
                  c.frames[i]);
        // The rest of a received frame stays zero.
        EXPECT_TRUE(std::all_of(out[i]->data.begin() + out[i]->length, out[i]->data.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, FrameAssembly, testing::ValuesIn(Cases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FrameAssembly, UnknownTypeIsDroppedAndCounted) {
    CFrameAssembler assembler;
    std::vector<std::unique_ptr<CommFrame>> out;
    const ByteList stream = {0x3E, 0x52, 0x50, 0x02, 0x08, 0xAC, 0x00};
    assembler.Feed(stream, out);
    EXPECT_TRUE(out.empty());
    // The whole unknown frame counts as one drop, and the assembler still takes the next frame
    // afterwards.
    EXPECT_EQ(assembler.Dropped(), 1u);
    assembler.Feed(kAck, out);
    EXPECT_EQ(out.size(), 1u);
}

} // namespace
} // namespace velmar
