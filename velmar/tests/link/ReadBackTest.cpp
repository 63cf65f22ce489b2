// Reading a radio back after a write, and the verdict on it, against the simulated radio.
#include "link/ReadBack.h"

#include "LinkRig.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace velmar::test {
namespace {

using namespace std::chrono_literals;

// Short limits: a radio that never answers in full fails within a couple of seconds.
ReadBackTiming QuickTiming() {
    ReadBackTiming timing;
    timing.comeBackLimit = 2000ms;
    timing.restartPause = 20ms;
    timing.retryPause = 50ms;
    return timing;
}

// Runs the read back on a worker while this thread serves the rig's window thread.
ReadBackResult ReadBack(LinkRig& rig, const ReadBackTiming& timing = QuickTiming()) {
    const PortSettings settings = rig.host->GetPortSettings();
    std::atomic<bool> done{false};
    ReadBackResult result;
    std::thread worker([&] {
        result = WaitAndReadBack(rig.protocol, settings, timing);
        done = true;
        rig.loop.Wake();
    });
    rig.loop.RunUntil([&] { return done.load(); }, 60s);
    worker.join();
    return result;
}

struct ReadBackCase {
    const char* name;
    SimFaults faults;
    int changedAddress; // >= 0: the radio holds another byte here than was written
    bool ok;
    const char* text;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.name;
}

SimFaults ShortData() {
    SimFaults faults;
    faults.shortData = true;
    return faults;
}

class ReadBackVerdict : public testing::TestWithParam<ReadBackCase> {};

// Every byte a write sends is compared, the low copy and the bytes between the copies as well
// as the high copy; the read goes into the image that was just written, as the window's does,
// so nothing the radio fails to send may pass for what was written.
TEST_P(ReadBackVerdict, ComparesEveryByteWritten) {
    const ReadBackCase& c = GetParam();
    LinkRig rig(c.faults);
    const RadioImage written = PatternMemory();
    RadioImage held = written;
    if (c.changedAddress >= 0) {
        held[static_cast<std::size_t>(c.changedAddress)] ^= 0xFF;
    }
    rig.sim.SetMemory(held);
    rig.image = written;
    const ReadBackResult result = ReadBack(rig);
    const VerifyOutcome outcome = JudgeReadBack(result, written, rig.image);
    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_EQ(outcome.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Radios, ReadBackVerdict,
    testing::Values(
        ReadBackCase{"Same", {}, -1, true, "Verified: the radio holds what was written"},
        ReadBackCase{"LowCopyFirstByte",
                     {},
                     0x080,
                     false,
                     "Verify failed: first difference at address 0x0080 (wrote 83, read 7C)"},
        ReadBackCase{"BetweenTheCopies",
                     {},
                     0x24F,
                     false,
                     "Verify failed: first difference at address 0x024F (wrote 2C, read D3)"},
        ReadBackCase{"HighCopyLastByte",
                     {},
                     0x3EF,
                     false,
                     "Verify failed: first difference at address 0x03EF (wrote 8C, read 73)"},
        // Outside what a write sends: the radio's own bytes are not compared.
        ReadBackCase{"NotWritten", {}, 0x3F0, true, "Verified: the radio holds what was written"},
        ReadBackCase{"ShortDataReplies", ShortData(), -1, false,
                     "Verify failed: the radio stopped answering while it was read back"}),
    [](const auto& param) { return std::string(param.param.name); });

// Stopping the protocol (Ctrl-C on the command line) ends a read back at once, not at its
// limit, and it is not taken for a verdict on the radio.
TEST(ReadBack, AnAbortEndsItWithinAMoment) {
    SimFaults silent;
    silent.silent = true;
    LinkRig rig(silent);
    ReadBackTiming timing = QuickTiming();
    timing.comeBackLimit = 30s;
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        rig.protocol.Abort();
    });
    const auto start = std::chrono::steady_clock::now();
    const ReadBackResult result = ReadBack(rig, timing);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.complete);
    EXPECT_LT(took, 10s) << "the read back ran on after the abort";
    EXPECT_FALSE(JudgeReadBack(result, PatternMemory(), rig.image).ok);
}

// Counts since a write command: each failed transfer posted one result, a good one none.
TEST(ReadBack, FollowsOnlyAWriteThatWentThrough) {
    const struct {
        const char* name;
        std::size_t results;
        std::size_t transfers;
        bool through;
    } cases[] = {
        {"nothing sent", 0, 0, false},
        {"written", 0, 1, true},
        {"failed, repeat written", 1, 2, true},
        {"reset failed, repeat written", 1, 2, true},
        {"failed, no repeat (port closed)", 1, 1, false},
        {"failed twice", 2, 2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteWentThrough(c.results, c.transfers), c.through) << c.name;
    }
}

} // namespace
} // namespace velmar::test
