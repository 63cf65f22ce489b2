/*
 * Starts the in-process simulated radio and talks to it with raw request frames over a serial port
 * on its pseudo-terminal, without the protocol class. RawLink routes each received frame through
 * its event loop into a list of replies. Ask writes one request and runs the loop until a new
 * reply arrives.
 */
#include "LinkRig.h"

#include <gtest/gtest.h>

namespace velmar::test {
namespace {

using ByteList = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Sends raw request frames to the simulator and collects what it answers.
struct RawLink {
    // The handler and the receiver are set before the port opens, so each frame the port delivers
    // is added to replies.
    explicit RawLink(const std::string& path) {
        loop.SetHandler([this](WindowMessage& message) {
            replies.emplace_back(message.frame->data.begin(),
                                 message.frame->data.begin() + message.frame->length);
        });
        port.AddReceiver(&loop, WM_PACKET_RECEIVED);
        EXPECT_TRUE(port.Open(path, 9600));
        EXPECT_TRUE(port.StartMonitoring(&port));
    }
    // Waits up to 5 s for a new reply and returns only the latest one, or an empty list if none
    // came.
    ByteList Ask(const ByteList& request) {
        CommFrame frame;
        std::copy(request.begin(), request.end(), frame.data.begin());
        frame.length = static_cast<std::uint32_t>(request.size());
        const std::size_t before = replies.size();
        EXPECT_TRUE(port.Write(frame));
        loop.RunUntil([&] { return replies.size() > before; }, 5s);
        return replies.size() > before ? replies.back() : ByteList{};
    }
    CEventLoop loop;
    CCommPort port;
    std::vector<ByteList> replies;
};

TEST(SimRadio, IgnoresRequestsWithABadChecksum) {
    CSimRadio sim;
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    sim.SetMemory(PatternMemory());
    RawLink link(sim.SlavePath());
    // A bad read request and a good handshake in one go: the sim answers strictly in order,
    // so once the handshake is answered the bad request has been judged.
    ByteList both = Bytes(CRadioProtocol::ReadFrame(0x0250));
    // Index 5 is the low byte of the checksum (0xAC for address 0x0250), so flipping its lowest
    // bit leaves a frame that is valid in every other byte.
    both[5] ^= 1;
    const ByteList hello = Bytes(CRadioProtocol::ShortFrame(0x48));
    both.insert(both.end(), hello.begin(), hello.end());
    EXPECT_EQ(link.Ask(both), (ByteList{0x3E, 0x53, 0x41, 0x94, 0x00}));
    // The bad request is counted but not recorded, so Requests holds only the handshake.
    EXPECT_EQ(sim.BadChecksums(), 1u);
    EXPECT_EQ(sim.Requests(), std::vector<ByteList>{Bytes(CRadioProtocol::ShortFrame(0x48))});

    const RadioImage memory = PatternMemory();
    // The expected reply is 0x3E and 0x57, then address 0x0258 low byte first, a count of 8, the
    // memory bytes, and finally the sum of every byte after 0x3E, low byte first.
    ByteList data{0x3E, 0x57, 0x58, 0x02, 0x08};
    data.insert(data.end(), memory.begin() + 0x258, memory.begin() + 0x260);
    unsigned sum = 0;
    for (std::size_t i = 1; i < data.size(); ++i) {
        sum += data[i];
    }
    data.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    data.push_back(static_cast<std::uint8_t>(sum >> 8));
    EXPECT_EQ(link.Ask(Bytes(CRadioProtocol::ReadFrame(0x0258))), data);

    // 0x3F8 is the last 8-byte block, so the written bytes must run to the end of the image.
    const std::array<std::uint8_t, 8> block{9, 8, 7, 6, 5, 4, 3, 2};
    EXPECT_EQ(link.Ask(Bytes(CRadioProtocol::WriteFrame(0x03F8, block))),
              (ByteList{0x3E, 0x53, 0x41, 0x94, 0x00}));
    const RadioImage written = sim.Memory();
    EXPECT_EQ(ByteList(written.begin() + 0x3F8, written.end()),
              ByteList(block.begin(), block.end()));
    // After one good read and one write, the count stands at 2.
    EXPECT_EQ(sim.BlocksAnswered(), 2u);
}

} // namespace
} // namespace velmar::test
