/*
 * Checks the radio protocol's request framing and its handling of replies, first with direct calls
 * and then over a pseudo-terminal whose master side the test drives as the radio. The pty fixture
 * opens the port on the slave and routes each received packet through the event loop to the
 * protocol. Every blocking exchange runs on a worker through Async, while the test thread reads
 * the requests, writes the replies and then pumps the loop in Finish. Tests must build the
 * protocol with MakeProtocol before the loop runs, and call Connect before reading or writing
 * blocks, because data replies are ignored until the protocol is connected.
 */
#include "link/RadioProtocol.h"

#include "link/CommPort.h"
#include "link/EventLoop.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace velmar {
namespace {

using ByteList = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Copies only the first length bytes of the fixed data buffer, so comparisons ignore whatever
// follows the frame.
ByteList Bytes(const CommFrame& frame) {
    return {frame.data.begin(), frame.data.begin() + frame.length};
}

// Builds a heap frame the way the port delivers one; the copy is not bounded, so the bytes must
// fit in the data buffer.
std::unique_ptr<CommFrame> Frame(const ByteList& bytes) {
    auto frame = std::make_unique<CommFrame>();
    std::copy(bytes.begin(), bytes.end(), frame->data.begin());
    frame->length = static_cast<std::uint32_t>(bytes.size());
    return frame;
}

// Each request is 0x3E, a command byte and its arguments, then the 16-bit sum of every byte after
// 0x3E, low byte first. For ReadFrame(0x03E8) the sum is 0x52 + 0xE8 + 0x03 + 0x08 = 0x145, sent
// as 0x45 0x01. Addresses are also sent low byte first, and block reads and writes carry a count
// of 8.
TEST(RadioProtocol, RequestFramesAreExact) {
    const std::array<std::uint8_t, 8> counting{0, 1, 2, 3, 4, 5, 6, 7};
    const std::pair<CommFrame, ByteList> cases[] = {
        {CRadioProtocol::ShortFrame(0x48), {0x3E, 0x53, 0x48, 0x9B, 0x00}},
        {CRadioProtocol::ShortFrame(0x52), {0x3E, 0x53, 0x52, 0xA5, 0x00}},
        {CRadioProtocol::ReadFrame(0x0250), {0x3E, 0x52, 0x50, 0x02, 0x08, 0xAC, 0x00}},
        {CRadioProtocol::ReadFrame(0x03E8), {0x3E, 0x52, 0xE8, 0x03, 0x08, 0x45, 0x01}},
        {CRadioProtocol::WriteFrame(0x0080, counting),
         {0x3E, 0x57, 0x80, 0x00, 0x08, 0, 1, 2, 3, 4, 5, 6, 7, 0xFB, 0x00}},
    };
    for (const auto& [frame, bytes] : cases) {
        EXPECT_EQ(Bytes(frame), bytes);
    }
}

// Here the connected flag is set by a reply with 0x41 as its third byte and not by one with 0x42.
// Data replies before connecting, or with no read waiting, must leave the image as it was.
TEST(RadioProtocol, ConnectedFlagFollowsAcknowledges) {
    CCommPort port;
    RadioImage image{};
    CRadioProtocol protocol(port, image);
    const ByteList ack = {0x3E, 0x53, 0x41, 0x00, 0x00};
    const ByteList data = {0x3E, 0x57, 0x50, 0x02, 0x08, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0};

    protocol.OnPacketReceived(Frame(data)); // not connected: ignored
    EXPECT_FALSE(protocol.IsConnected());
    protocol.OnPacketReceived(Frame({0x3E, 0x53, 0x42, 0x00, 0x00})); // not an acknowledge
    EXPECT_FALSE(protocol.IsConnected());
    protocol.OnPacketReceived(Frame(ack));
    EXPECT_TRUE(protocol.IsConnected());
    // A second acknowledge while connected keeps the flag set rather than toggling it.
    protocol.OnPacketReceived(Frame(ack));
    EXPECT_TRUE(protocol.IsConnected());
    protocol.OnPacketReceived(Frame(data)); // no block is being read: dropped
    // A null frame must be tolerated without touching the image.
    protocol.OnPacketReceived(nullptr);
    EXPECT_EQ(image, RadioImage{});
}

// A far end of a pseudo-terminal that plays the radio by hand.
class ProtocolOverPty : public testing::Test {
  protected:
    // The message handler dereferences protocol_, which only MakeProtocol creates, so each test
    // calls MakeProtocol before anything runs the loop. The handler and the receiver are in place
    // before the port is opened.
    void SetUp() override {
        // O_NOCTTY keeps the master from becoming the test process's controlling terminal; grantpt
        // and unlockpt must succeed before the slave can be opened by name.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        std::array<char, 128> name{};
        // ptsname_r gives the slave's path, which the port opens at 9600 baud as if it were the
        // radio's serial line.
        ASSERT_EQ(::ptsname_r(master_, name.data(), name.size()), 0);
        loop_.SetHandler(
            [this](WindowMessage& m) { protocol_->OnPacketReceived(std::move(m.frame)); });
        port_.AddReceiver(&loop_, WM_PACKET_RECEIVED);
        ASSERT_TRUE(port_.Open(name.data(), 9600));
        ASSERT_TRUE(port_.StartMonitoring(&port_));
    }
    // The port is closed before the master descriptor, so its side of the pty is released first.
    void TearDown() override {
        port_.Close();
        ::close(master_);
    }
    // Replaces any earlier protocol; the timing decides how long each exchange waits for a reply
    // and how long it pauses.
    void MakeProtocol(ProtocolTiming timing) {
        protocol_ = std::make_unique<CRadioProtocol>(port_, image_, timing);
    }
    // Short waits let tests that expect failed or repeated exchanges finish quickly.
    static ProtocolTiming Fast() {
        ProtocolTiming timing;
        timing.replyWait = 100ms;
        timing.settlePause = 10ms;
        return timing;
    }
    // Reads from the master until count bytes have arrived, and gives up after 5 s of silence or
    // at end of input, so a short result means the protocol sent less. Each read asks only for the
    // bytes still missing, which leaves any later frame in the pty for the next call.
    ByteList Receive(std::size_t count) {
        ByteList out;
        while (out.size() < count) {
            pollfd in{master_, POLLIN, 0};
            if (::poll(&in, 1, 5000) <= 0) {
                break;
            }
            std::array<std::uint8_t, 64> buffer{};
            const ssize_t got =
                ::read(master_, buffer.data(), std::min(buffer.size(), count - out.size()));
            if (got <= 0) {
                break;
            }
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        }
        return out;
    }
    // A short write fails the test at once rather than handing the protocol half a reply.
    void Send(const ByteList& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Runs an exchange on a worker, as a transfer thread would, and wakes the loop when done.
    template <typename F> auto Async(F work) {
        // Cleared before the worker starts so that Finish cannot see the previous exchange's flag
        // and return early.
        workDone_ = false;
        return std::async(std::launch::async, [this, work] {
            const auto result = work();
            // The flag is set before Wake, so the loop's predicate sees it when the loop wakes.
            workDone_ = true;
            loop_.Wake();
            return result;
        });
    }
    // Runs the loop on the test thread so that queued replies reach the protocol while the worker
    // waits for them. It stops once the worker is done or after 30 s, and get() then blocks until
    // the worker finishes.
    template <typename T> T Finish(std::future<T>& result) {
        loop_.RunUntil([&] { return workDone_.load(); }, 30s);
        return result.get();
    }
    // Handshakes by hand so that data replies are taken.
    void Connect() {
        // The request is ShortFrame(0x48). The answer 0x3E 0x53 0x41 0x94 0x00 is an acknowledge
        // whose sum is correct: 0x53 + 0x41 = 0x94.
        auto connected = Async([this] { return protocol_->Handshake(); });
        EXPECT_EQ(Receive(5), (ByteList{0x3E, 0x53, 0x48, 0x9B, 0x00}));
        Send({0x3E, 0x53, 0x41, 0x94, 0x00});
        ASSERT_TRUE(Finish(connected));
        // On a busy machine the acknowledge may be handled after a repeated request went out;
        // the next exchange must find only its own request.
        for (pollfd in{master_, POLLIN, 0}; ::poll(&in, 1, 0) > 0; in.revents = 0) {
            std::array<std::uint8_t, 64> buffer{};
            if (::read(master_, buffer.data(), buffer.size()) <= 0) {
                break;
            }
        }
    }

    // Master side of the pty; -1 until SetUp opens it.
    int master_ = -1;
    // Atomic because the worker sets it while the loop's predicate reads it on the test thread.
    std::atomic<bool> workDone_{false};
    CEventLoop loop_;
    CCommPort port_;
    RadioImage image_{};
    // Declared last, so it is destroyed before the port, the image and the loop it was built with.
    std::unique_ptr<CRadioProtocol> protocol_;
};

// With default timing and no reply, Handshake sends its request three times and then gives up. The
// time bounds allow for three reply waits and one pause, and all three identical requests must
// arrive at the pty.
TEST_F(ProtocolOverPty, SilentRadioHandshakeTakesThreeWaitsAndAPause) {
    MakeProtocol(ProtocolTiming{});
    const auto start = std::chrono::steady_clock::now();
    auto connected = Async([this] { return protocol_->Handshake(); });
    EXPECT_FALSE(Finish(connected));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 2200ms);
    EXPECT_LE(took, 4000ms);
    EXPECT_FALSE(protocol_->IsConnected());
    const ByteList once = {0x3E, 0x53, 0x48, 0x9B, 0x00};
    ByteList thrice;
    for (int i = 0; i < 3; ++i) {
        thrice.insert(thrice.end(), once.begin(), once.end());
    }
    // Receive(15) collects exactly three 5-byte frames, so a fourth request or a missing one shows
    // up as a mismatch.
    EXPECT_EQ(Receive(15), thrice);
}

// ResetRadio sends ShortFrame(0x52). A reply with 0x4E in the command place must be skipped, and
// the acknowledge that follows in the same write must still end the exchange successfully.
TEST_F(ProtocolOverPty, IgnoredReplyThenAcknowledge) {
    MakeProtocol(Fast());
    auto connected = Async([this] { return protocol_->ResetRadio(); });
    EXPECT_EQ(Receive(5), (ByteList{0x3E, 0x53, 0x52, 0xA5, 0x00}));
    Send({0x3E, 0x53, 0x4E, 0x00, 0x00, 0x3E, 0x53, 0x41, 0x00, 0x00});
    EXPECT_TRUE(Finish(connected));
}

// The stray 0x01 before the 0x3E start byte must be skipped. The eight 0x11 bytes then land at
// 0x250 to 0x257, and no other image byte may change.
TEST_F(ProtocolOverPty, DataReplyFillsTheImageAndReleasesTheRead) {
    MakeProtocol(Fast());
    Connect();
    auto answered = Async([this] { return protocol_->ReadBlock(0x0250); });
    EXPECT_EQ(Receive(7), (ByteList{0x3E, 0x52, 0x50, 0x02, 0x08, 0xAC, 0x00}));
    Send({0x01, 0x3E, 0x57, 0x50, 0x02, 0x08, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x12,
          0x34});
    EXPECT_TRUE(Finish(answered));
    RadioImage expected{};
    std::fill_n(expected.begin() + 0x250, 8, 0x11);
    EXPECT_EQ(image_, expected);
}

// WriteBlock takes its 8 data bytes from the image at the given address, here 0 to 7 at 0x80, so
// the frame must equal WriteFrame(0x0080, counting) from the framing test; an acknowledge
// completes the exchange.
TEST_F(ProtocolOverPty, WriteBlockSendsTheImageBytes) {
    MakeProtocol(Fast());
    Connect();
    for (std::size_t i = 0; i < 8; ++i) {
        image_[0x80 + i] = static_cast<std::uint8_t>(i);
    }
    auto answered = Async([this] { return protocol_->WriteBlock(0x0080); });
    EXPECT_EQ(Receive(15),
              (ByteList{0x3E, 0x57, 0x80, 0x00, 0x08, 0, 1, 2, 3, 4, 5, 6, 7, 0xFB, 0x00}));
    Send({0x3E, 0x53, 0x41, 0x94, 0x00});
    EXPECT_TRUE(Finish(answered));
}

// A named bad data reply; the name labels the generated test case.
struct BadReply {
    const char* name;
    ByteList reply;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const BadReply& c, std::ostream* os) {
    *os << c.name;
}

class ProtocolDrops : public ProtocolOverPty, public testing::WithParamInterface<BadReply> {};

// Each reply answers the read of 0x0250 with something it must refuse. These are a block past the
// image end (0x3FC + 8 = 0x404, beyond the 0x400-byte image), the wrong address 0x258, or a count
// other than 8. The read must fail, the image must stay zero and the drop must be counted.
TEST_P(ProtocolDrops, ReplyLeavesTheImageAndTheReadFails) {
    MakeProtocol(Fast());
    Connect();
    auto answered = Async([this] { return protocol_->ReadBlock(0x0250); });
    // Only the length is checked here; the bytes of the read frame are checked in the data reply
    // test.
    EXPECT_EQ(Receive(7).size(), 7u);
    Send(GetParam().reply);
    EXPECT_FALSE(Finish(answered));
    EXPECT_EQ(image_, RadioImage{});
    EXPECT_GE(protocol_->DroppedReplies(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ProtocolDrops,
    testing::Values(
        BadReply{"PastTheImage", {0x3E, 0x57, 0xFC, 0x03, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
        BadReply{"CountBeyondReplyBuffer",
                 {0x3E, 0x57, 0x50, 0x02, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}},
        BadReply{"AnotherBlock", {0x3E, 0x57, 0x58, 0x02, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
        // Fewer bytes than the block: the rest of it would keep what the image held.
        BadReply{"HalfABlock", {0x3E, 0x57, 0x50, 0x02, 0x04, 1, 2, 3, 4, 0, 0}},
        BadReply{"NoBytes", {0x3E, 0x57, 0x50, 0x02, 0x00, 0, 0}},
        // More than the block: the extra byte would land in the next one.
        BadReply{"OneByteMore", {0x3E, 0x57, 0x50, 0x02, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace velmar
