#include "LinkRig.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace velmar::test {
namespace {

using ByteList = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

EditorContents SampleContents() {
    RadioImage file{};
    EXPECT_FALSE(LoadImageFile(VELMAR_SAMPLE_BIN, file).has_value());
    EditorContents contents;
    DecodeCopy(file, Copy::Low, contents);
    return contents;
}

// The full transfers compare every request, so they keep the radio's own waits: a reply
// late under load must not turn into a repeated request. Answered waits end at the reply.
TEST(Transfer, FullReadFetchesTheHighCopyOnly) {
    LinkRig rig({}, ProtocolTiming{});
    const RadioImage memory = PatternMemory();
    rig.sim.SetMemory(memory);
    rig.image.fill(0xEE); // the read starts from a zeroed image
    rig.Read();

    RadioImage expected{};
    std::copy(memory.begin() + 0x250, memory.begin() + 0x3F0, expected.begin() + 0x250);
    EXPECT_EQ(rig.image, expected);
    EXPECT_TRUE(rig.control->Results().empty());
    EXPECT_TRUE(rig.host->messages.empty());
    EXPECT_EQ(rig.host->decodes, 1);
    EXPECT_EQ(rig.progress.titles, std::vector<std::string>{"Reading..."});
    ASSERT_EQ(rig.progress.positions.size(), 53u);
    EXPECT_EQ(rig.progress.positions.front(), 0);
    EXPECT_EQ(rig.progress.positions.back(), 98);
    EXPECT_EQ(rig.progress.closes, 1);
    EXPECT_TRUE(rig.host->timerRunning);

    std::vector<ByteList> expectedRequests{Bytes(CRadioProtocol::ShortFrame(0x48))};
    for (unsigned address = 0x250; address <= 0x3E8; address += 8) {
        expectedRequests.push_back(
            Bytes(CRadioProtocol::ReadFrame(static_cast<std::uint16_t>(address))));
    }
    EXPECT_EQ(rig.sim.Requests(), expectedRequests);
    EXPECT_EQ(rig.sim.BadChecksums(), 0u);
}

TEST(Transfer, FullWriteSendsBothCopiesAndResets) {
    LinkRig rig({}, ProtocolTiming{});
    rig.host->contents = SampleContents();
    rig.Write();

    RadioImage expected{};
    PrepareForWrite(rig.host->contents, expected);
    const RadioImage memory = rig.sim.Memory();
    EXPECT_TRUE(
        std::equal(memory.begin() + 0x080, memory.begin() + 0x3F0, expected.begin() + 0x080));
    EXPECT_EQ(ByteList(memory.begin() + 0x230, memory.begin() + 0x234),
              (ByteList{0xAA, 0x55, 0x01, 0x00}));
    EXPECT_TRUE(std::equal(memory.begin() + 0x080, memory.begin() + 0x220, memory.begin() + 0x250));
    EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + 0x80, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(memory.begin() + 0x3F0, memory.end(), [](auto b) { return b == 0; }));

    std::vector<ByteList> expectedRequests{Bytes(CRadioProtocol::ShortFrame(0x48))};
    for (unsigned address = 0x080; address <= 0x3E8; address += 8) {
        std::array<std::uint8_t, 8> block{};
        std::copy_n(expected.begin() + address, 8, block.begin());
        expectedRequests.push_back(
            Bytes(CRadioProtocol::WriteFrame(static_cast<std::uint16_t>(address), block)));
    }
    expectedRequests.push_back(Bytes(CRadioProtocol::ShortFrame(0x48)));
    expectedRequests.push_back(Bytes(CRadioProtocol::ShortFrame(0x52)));
    EXPECT_EQ(rig.sim.Requests(), expectedRequests);

    EXPECT_TRUE(rig.control->Results().empty());
    EXPECT_TRUE(rig.host->messages.empty());
    EXPECT_EQ(rig.host->prepares, 1);
    EXPECT_EQ(rig.control->TransfersStarted(), 1u);
    EXPECT_EQ(rig.progress.titles, std::vector<std::string>{"Writing..."});
    EXPECT_EQ(rig.progress.positions.back(), 99);
}

struct FaultCase {
    const char* name;
    SimFaults faults;
    bool write;
    std::vector<std::int64_t> results;
    std::vector<std::string> messages;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

SimFaults With(void (*set)(SimFaults&)) {
    SimFaults faults;
    set(faults);
    return faults;
}

std::vector<FaultCase> FaultCases() {
    return {
        {"SilentRead",
         With([](SimFaults& f) { f.silent = true; }),
         false,
         {2},
         {"Handshaking failed"}},
        {"SilentWrite",
         With([](SimFaults& f) { f.silent = true; }),
         true,
         {2, 2},
         {"Handshaking failed"}},
        {"NoResetAck",
         With([](SimFaults& f) { f.noResetAck = true; }),
         true,
         {3, 3},
         {"Reset failed"}},
        {"StopAfterBlocksRead",
         With([](SimFaults& f) { f.stopAfterBlocks = 10; }),
         false,
         {0},
         {"Read failed"}},
        // Ten blocks went out: the message says the radio holds part of the new data.
        {"StopAfterBlocksWrite",
         With([](SimFaults& f) { f.stopAfterBlocks = 10; }),
         true,
         {1, 2},
         {std::string("Handshaking failed\n") + kPartlyWrittenText}},
        {"NoiseRead", With([](SimFaults& f) { f.noise = true; }), false, {}, {}},
        {"NoiseWrite", With([](SimFaults& f) { f.noise = true; }), true, {}, {}},
        {"SplitRead", With([](SimFaults& f) { f.splitReplies = true; }), false, {}, {}},
        {"BadChecksumsAccepted", With([](SimFaults& f) { f.badChecksum = true; }), false, {}, {}},
        {"NoiseSplitBadChecksumsWrite",
         With([](SimFaults& f) { f.noise = f.splitReplies = f.badChecksum = true; }),
         true,
         {},
         {}},
        {"WrongAddressRead",
         With([](SimFaults& f) { f.wrongAddress = true; }),
         false,
         {0},
         {"Read failed"}},
        {"PastEndRead", With([](SimFaults& f) { f.pastEnd = true; }), false, {0}, {"Read failed"}},
        // Half a block is no answer: the read must not report zeros as the radio's bytes.
        {"ShortDataRead",
         With([](SimFaults& f) { f.shortData = true; }),
         false,
         {0},
         {"Read failed"}},
        {"ShortDelayRead", With([](SimFaults& f) { f.replyDelay = 40ms; }), false, {}, {}},
        // Well past the three short waits, so a busy machine cannot stretch them to the reply.
        {"LongDelayRead",
         With([](SimFaults& f) { f.replyDelay = 1000ms; }),
         false,
         {2},
         {"Handshaking failed"}},
        // The retry's reply must not be glued onto the broken-off first one.
        {"BrokenOffReplyRead",
         With([](SimFaults& f) {
             f.firstRequests = {{.type = 0x52, .address = 0x300, .cutAfter = 7}};
         }),
         false,
         {},
         {}},
        {"PacedRead", With([](SimFaults& f) { f.baud = 38400; }), false, {}, {}},
        {"PacedNoisySplitWrite",
         With([](SimFaults& f) {
             f.baud = 38400;
             f.noise = f.splitReplies = true;
         }),
         true,
         {},
         {}},
        {"HangUpRead",
         With([](SimFaults& f) { f.hangUpAfterBlocks = 5; }),
         false,
         {0},
         {"Read failed"}},
        {"HangUpWrite",
         With([](SimFaults& f) { f.hangUpAfterBlocks = 5; }),
         true,
         {1},
         {std::string("The serial port is disconnected.\n") + kPartlyWrittenText}},
    };
}

class TransferFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(TransferFaults, EndInTheRightResult) {
    const FaultCase& c = GetParam();
    LinkRig rig(c.faults);
    rig.sim.SetMemory(PatternMemory());
    if (c.write) {
        rig.host->contents = SampleContents();
        rig.Write();
    } else {
        rig.Read();
    }
    EXPECT_EQ(rig.control->Results(), c.results);
    EXPECT_EQ(rig.host->messages, c.messages);
    if (c.write && !c.results.empty()) {
        EXPECT_FALSE(rig.control->WriteRetryPending()); // the repeat was used
    }
    EXPECT_TRUE(rig.host->timerRunning);
    if (!c.write && c.results.empty()) {
        EXPECT_TRUE(std::equal(rig.image.begin() + 0x250, rig.image.begin() + 0x3F0,
                               PatternMemory().begin() + 0x250));
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, TransferFaults, testing::ValuesIn(FaultCases()),
                         [](const auto& param) { return std::string(param.param.name); });

// Acknowledges carry no identity. One that comes after its wait has ended must not release
// a later request: a block counts as written only on the answer to one of its own requests.
struct LateAckCase {
    const char* name;
    SimFaults faults;
    std::vector<std::int64_t> results;
    std::vector<std::string> messages;
};

void PrintTo(const LateAckCase& c, std::ostream* os) {
    *os << c.name;
}

class LateAcknowledges : public testing::TestWithParam<LateAckCase> {};

TEST_P(LateAcknowledges, ReleaseOnlyTheirOwnExchange) {
    const LateAckCase& c = GetParam();
    LinkRig rig(c.faults); // waits of 150 ms
    // Unlike anything the write sends, so every block that is not stored shows.
    RadioImage before{};
    before.fill(0x5A);
    rig.sim.SetMemory(before);
    rig.host->contents = SampleContents();
    rig.Write();
    EXPECT_EQ(rig.control->Results(), c.results);
    EXPECT_EQ(rig.host->messages, c.messages);
    RadioImage expected{};
    PrepareForWrite(rig.host->contents, expected);
    const RadioImage memory = rig.sim.Memory();
    for (unsigned address = 0x080; address < 0x3F0; address += 8) {
        EXPECT_TRUE(std::equal(memory.begin() + address, memory.begin() + address + 8,
                               expected.begin() + address))
            << "block 0x" << std::hex << address << " was not stored";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Radios, LateAcknowledges,
    testing::Values(
        // Block 0x100 is answered after its first wait; the first write of 0x200 is lost.
        LateAckCase{"LostRequestAfterALateOne",
                    With([](SimFaults& f) {
                        f.replyDelay = 20ms;
                        f.firstRequests = {{.type = 0x57, .address = 0x100, .delay = 250ms},
                                           {.type = 0x57, .address = 0x200, .drop = true}};
                    }),
                    {},
                    {}},
        // The last block answered late: its second acknowledge must not pass for the
        // follow-up's handshake, nor the handshake's for the reset the radio ignores.
        LateAckCase{"UnacknowledgedResetAfterALateOne",
                    With([](SimFaults& f) {
                        f.replyDelay = 60ms;
                        f.noResetAck = true;
                        f.firstRequests = {{.type = 0x57, .address = 0x3E8, .delay = 250ms}};
                    }),
                    {3, 3},
                    {"Reset failed"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Transfer, SilentWriteIsRepeatedExactlyOnce) {
    SimFaults faults;
    faults.silent = true;
    LinkRig rig(faults);
    rig.Write();
    EXPECT_EQ(rig.control->TransfersStarted(), 2u);
    EXPECT_EQ(rig.host->messages, std::vector<std::string>{"Handshaking failed"});
    EXPECT_EQ(rig.host->prepares, 0);
    // The first handshake and the probe before the repeat try three times each; the probe
    // closes the port, so the repeat's handshake never reaches the radio.
    const auto requests = rig.sim.Requests();
    EXPECT_EQ(requests.size(), 6u);
    for (const auto& request : requests) {
        EXPECT_EQ(request, Bytes(CRadioProtocol::ShortFrame(0x48)));
    }
}

// A good write leaves its repeat unused. The next transfer that fails is a read, whose own
// message is shown; nothing is written again.
TEST(Transfer, AFailedReadAfterAGoodWriteIsToldAndRepeatsNoWrite) {
    SimFaults faults;
    faults.shortData = true; // acknowledges come whole, data replies do not
    LinkRig rig(faults);
    rig.host->contents = SampleContents();
    rig.Write();
    ASSERT_TRUE(rig.control->Results().empty());
    ASSERT_EQ(rig.host->prepares, 1);
    rig.control->ReadCommand(); // the port stays open from the write
    rig.Settle();
    EXPECT_EQ(rig.control->Results(), std::vector<std::int64_t>{kReadFailed});
    EXPECT_EQ(rig.host->messages, std::vector<std::string>{"Read failed"});
    EXPECT_EQ(rig.control->TransfersStarted(), 2u);
    EXPECT_EQ(rig.host->prepares, 1);
    EXPECT_FALSE(rig.control->WriteRetryPending());
}

TEST(Transfer, CommandsOnAClosedPortSendNothing) {
    LinkRig rig;
    rig.control->SetProbeHasRun(true);
    rig.control->ReadCommand();
    rig.control->WriteCommand();
    rig.Settle();
    EXPECT_EQ(rig.host->messages, (std::vector<std::string>{"The serial port is disconnected.",
                                                            "The serial port is disconnected."}));
    EXPECT_TRUE(rig.sim.Requests().empty());
    EXPECT_TRUE(rig.host->timerRunning);
}

TEST(Transfer, WriteBeforeTheFirstProbeDoesNothing) {
    LinkRig rig;
    ASSERT_TRUE(rig.OpenPort());
    rig.host->timerRunning = false;
    rig.control->WriteCommand();
    rig.Settle();
    EXPECT_EQ(rig.control->TransfersStarted(), 0u);
    EXPECT_TRUE(rig.host->timerRunning);
    EXPECT_TRUE(rig.sim.Requests().empty());
}

TEST(Transfer, InvalidEditorSendsNothing) {
    LinkRig rig;
    rig.host->valid = false;
    ASSERT_TRUE(rig.OpenPort());
    rig.control->SetProbeHasRun(true);
    rig.control->WriteCommand();
    rig.Settle();
    EXPECT_EQ(rig.control->TransfersStarted(), 0u);
    EXPECT_TRUE(rig.sim.Requests().empty());
}

TEST(Probe, AnsweringRadioKeepsThePortOpen) {
    LinkRig rig({}, ProtocolTiming{}); // counts the requests, like the full transfers
    rig.control->OnTimer();
    rig.Settle();
    EXPECT_TRUE(rig.control->ProbeHasRun());
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.host->lights, std::vector<bool>{true});
    rig.control->OnTimer(); // the open port stays as it is
    rig.Settle();
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.sim.Requests().size(), 2u);
}

TEST(Probe, SilentRadioClosesThePort) {
    SimFaults faults;
    faults.silent = true;
    LinkRig rig(faults);
    rig.control->OnTimer();
    rig.control->OnTimer(); // a check is still running: nothing happens
    rig.Settle();
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_EQ(rig.host->lights, std::vector<bool>{false});
    EXPECT_TRUE(rig.host->messages.empty());
    EXPECT_TRUE(rig.control->Results().empty()); // code 4 shows nothing
    EXPECT_EQ(rig.sim.Requests().size(), 3u);
}

// The radio answered, then the line went (device unplugged): the next probe finds no port
// and the light must stop showing a connected radio.
TEST(Probe, LostLineTurnsTheLightOff) {
    SimFaults faults;
    faults.hangUpAfterBlocks = 1;
    LinkRig rig(faults);
    rig.control->OnTimer();
    rig.Settle();
    ASSERT_EQ(rig.host->lights, std::vector<bool>{true});
    rig.control->ReadCommand();
    rig.Settle();
    EXPECT_EQ(rig.host->messages, std::vector<std::string>{"Read failed"});
    rig.control->OnTimer();
    rig.Settle();
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_EQ(rig.host->lights, (std::vector<bool>{true, false}));
}

// The serial port dialog offers 23000 and 56700, which have no Bxxx constant.
TEST(Probe, OpensAtEveryRateTheDialogOffers) {
    for (const std::uint32_t baud : {23000u, 56700u}) {
        LinkRig rig;
        rig.host->baud = baud;
        rig.control->OnTimer();
        rig.Settle();
        EXPECT_TRUE(rig.port.IsOpen()) << baud << ": " << rig.port.SystemReason();
        EXPECT_EQ(rig.host->lights, std::vector<bool>{true}) << baud;
    }
}

TEST(Probe, MissingPortStaysQuiet) {
    LinkRig rig;
    rig.host->portName = "/dev/velmar-no-such-port";
    rig.control->OnTimer();
    rig.Settle();
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_TRUE(rig.host->messages.empty());
    EXPECT_EQ(rig.port.SystemReason(), std::strerror(ENOENT));
}

} // namespace
} // namespace velmar::test
