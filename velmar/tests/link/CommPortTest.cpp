/*
 * Tests CCommPort against a pseudo-terminal whose master side, PtyEnd, plays the radio by sending
 * and collecting raw bytes. The port is opened on the slave path and given receivers (an event
 * loop and a message number). After StartMonitoring, it posts each complete incoming frame to
 * every receiver. Messages arrive only while the test pumps CEventLoop::RunUntil, and Collect
 * records each frame and message number in a Received. The tests cover status codes and their
 * texts, port name mapping, the reasons kept for refused opens, line settings, frame splitting and
 * joining, hang-up, the exclusive mark and reopening.
 */
#include "link/CommPort.h"

#include "link/EventLoop.h"
#include "link/LineSpeed.h"
#include "link/RadioProtocol.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace velmar {
namespace {

using ByteList = std::vector<std::uint8_t>;

// The far end of a pseudo-terminal, for injecting and collecting raw bytes.
struct PtyEnd {
    // grantpt and unlockpt must succeed before the slave path from ptsname_r can be opened;
    // failures are only recorded, so a broken pty shows up as later failures.
    PtyEnd() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master, 0);
        EXPECT_EQ(::grantpt(master), 0);
        EXPECT_EQ(::unlockpt(master), 0);
        std::array<char, 128> name{};
        EXPECT_EQ(::ptsname_r(master, name.data(), name.size()), 0);
        path = name.data();
    }
    ~PtyEnd() { HangUp(); }
    void Send(const ByteList& bytes) const {
        // A short write fails the test; ASSERT here returns only from Send, not from the test.
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads exactly count bytes or fails after a generous limit.
    ByteList Receive(std::size_t count) const {
        ByteList out;
        while (out.size() < count) {
            pollfd in{master, POLLIN, 0};
            if (::poll(&in, 1, 5000) <= 0) {
                break;
            }
            std::array<std::uint8_t, 64> buffer{};
            const ssize_t got =
                ::read(master, buffer.data(), std::min(buffer.size(), count - out.size()));
            if (got <= 0) {
                break;
            }
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        }
        return out;
    }
    // Closing the master is how a vanished device is simulated; setting master to -1 keeps the
    // destructor from closing it twice.
    void HangUp() {
        if (master >= 0) {
            ::close(master);
            master = -1;
        }
    }
    int master = -1;
    std::string path;
};

// frames[i] arrived with numbers[i]; both are in delivery order.
struct Received {
    std::vector<ByteList> frames;
    std::vector<std::uint32_t> numbers;
};

// Only the first length bytes of the frame buffer are kept, so the comparisons see the frame
// exactly as received.
void Collect(CEventLoop& loop, Received& received) {
    loop.SetHandler([&](WindowMessage& message) {
        received.numbers.push_back(message.number);
        ASSERT_TRUE(message.frame);
        received.frames.emplace_back(message.frame->data.begin(),
                                     message.frame->data.begin() + message.frame->length);
    });
}

TEST(CommPort, StatusCodesAndTexts) {
    PtyEnd pty;
    CCommPort port;
    // An empty name is refused with status 4, whose text below is "Cannot get the serial port
    // name.".
    EXPECT_FALSE(port.Open("", 9600));
    EXPECT_EQ(port.GetStatus(), 4u);

    ASSERT_TRUE(port.Open(pty.path, 9600)) << port.SystemReason();
    EXPECT_EQ(port.GetStatus(), 0u);
    EXPECT_TRUE(port.IsOpen());
    // A second Open on an open port fails with status 3 but leaves the first connection open and
    // working, as the write below shows.
    EXPECT_FALSE(port.Open(pty.path, 9600));
    EXPECT_EQ(port.GetStatus(), 3u);
    EXPECT_TRUE(port.IsOpen());

    // Still working after the refused second open.
    const CommFrame hello = CRadioProtocol::ShortFrame(0x48);
    EXPECT_TRUE(port.Write(hello));
    EXPECT_EQ(pty.Receive(5), (ByteList{0x3E, 0x53, 0x48, 0x9B, 0x00}));

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    // After Close, Write and StartMonitoring both fail with status 2.
    EXPECT_FALSE(port.Write(hello));
    EXPECT_EQ(port.GetStatus(), 2u);
    EXPECT_FALSE(port.StartMonitoring(nullptr));
    EXPECT_EQ(port.GetStatus(), 2u);

    // Codes 5 and 7 share "System error.", so any code without its own text falls back to it.
    const std::pair<std::uint32_t, const char*> texts[] = {
        {0, "Operate successfully!"},
        {1, "The serial port didn't open or opened by other program."},
        {2, "Cannot get the serial port handle."},
        {3, "The serial port opened."},
        {4, "Cannot get the serial port name."},
        {5, "System error."},
        {7, "System error."},
    };
    for (const auto& [code, text] : texts) {
        EXPECT_EQ(port.GetStatusText(code), text) << code;
    }
}

TEST(CommPort, PortNames) {
    // COM1 to COM4 map to /dev/ttyS0 to /dev/ttyS3 (COMn to ttyS n−1). COM0, COM5, lowercase and
    // bare names give an empty path, and absolute paths pass through unchanged.
    const std::pair<const char*, const char*> names[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM4", "/dev/ttyS3"},
        {"COM5", ""},
        {"COM0", ""},
        {"ttyUSB0", ""},
        {"com1", ""},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-x", "/dev/serial/by-id/usb-x"},
    };
    for (const auto& [name, path] : names) {
        EXPECT_EQ(CCommPort::DevicePath(name), path) << name;
    }
}

TEST(CommPort, RefusedOpensKeepTheReason) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("commport-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto plain = dir / "plain.txt";
    std::ofstream(plain) << "not a port";
    PtyEnd pty;

    struct Case {
        std::string name;
        std::uint32_t baud;
        std::string reason;
    };
    // Every refusal gives status 1 and keeps a reason: the system's strerror text for filesystem
    // errors, or the port's own wording for a plain file, a bad name or an out-of-range rate such
    // as 0 or 4,000,001.
    const Case cases[] = {
        {(dir / "missing").string(), 9600, std::strerror(ENOENT)},
        {plain.string(), 9600, "not a serial port: " + plain.string()},
        {(plain / "below").string(), 9600, std::strerror(ENOTDIR)},
        {"ttyUSB0", 9600, "not a serial port name: ttyUSB0"},
        {pty.path, 0, "unsupported baud rate 0"},
        {pty.path, 4'000'001, "unsupported baud rate 4000001"},
    };
    for (const Case& c : cases) {
        CCommPort port;
        EXPECT_FALSE(port.Open(c.name, c.baud)) << c.name;
        EXPECT_EQ(port.GetStatus(), 1u) << c.name;
        EXPECT_EQ(port.SystemReason(), c.reason) << c.name;
        EXPECT_FALSE(port.IsOpen());
    }
    std::filesystem::remove_all(dir);
}

TEST(CommPort, ConfiguresTheLine) {
    PtyEnd pty;
    // The serial port dialog's six rates; 23000 and 56700 have no Bxxx constant. In this
    // order, an input rate left free by one open must not outlive the next standard rate.
    for (const std::uint32_t baud : {9600u, 19200u, 23000u, 38400u, 56700u, 115200u}) {
        CCommPort port;
        // Whatever the three extra arguments ask for, the checks below expect 8 data bits, no
        // parity, one stop bit and no flow control.
        ASSERT_TRUE(port.Open(pty.path, baud, 2, 7, 2.0)) << port.SystemReason();
        // Line settings belong to the terminal, so a second descriptor reads back what Open set.
        const int probe = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(probe, 0);
        termios settings{};
        ASSERT_EQ(::tcgetattr(probe, &settings), 0);
        // GetLineSpeeds reports the actual input and output rates, which termios Bxxx constants
        // cannot express for 23000 and 56700.
        const auto speeds = GetLineSpeeds(probe);
        ::close(probe);
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)); // always 8N1
        EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
        ASSERT_TRUE(speeds.has_value()) << baud;
        EXPECT_EQ(speeds->input, baud);
        EXPECT_EQ(speeds->output, baud);
        EXPECT_EQ(port.BaudRate(), baud);
    }
}

// bursts are written one after another with a pause between them; frames is exactly what the
// receivers must get, in order.
struct DeliveryCase {
    const char* name;
    std::vector<ByteList> bursts;
    std::vector<ByteList> frames;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) {
    *os << c.name;
}

class CommPortDelivery : public testing::TestWithParam<DeliveryCase> {};

TEST_P(CommPortDelivery, PostsEachCompleteFrame) {
    const DeliveryCase& c = GetParam();
    PtyEnd pty;
    CEventLoop loop;
    Received received;
    Collect(loop, received);
    CCommPort port;
    // A null receiver is not added and returns 0; a real one returns the new receiver count, 1.
    EXPECT_EQ(port.AddReceiver(nullptr, WM_PACKET_RECEIVED), 0u);
    EXPECT_EQ(port.AddReceiver(&loop, WM_PACKET_RECEIVED), 1u);
    ASSERT_TRUE(port.Open(pty.path, 9600));
    ASSERT_TRUE(port.StartMonitoring(&port));
    EXPECT_TRUE(port.StartMonitoring(&port)); // already running: no change
    for (const ByteList& burst : c.bursts) {
        pty.Send(burst);
        // Let the monitor take each burst separately.
        loop.RunUntil([] { return false; }, std::chrono::milliseconds(30));
    }
    loop.RunUntil([&] { return received.frames.size() >= c.frames.size(); },
                  std::chrono::seconds(5));
    // Nothing further trickles in.
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(received.frames, c.frames);
    for (const auto number : received.numbers) {
        EXPECT_EQ(number, WM_PACKET_RECEIVED);
    }
    // Close also stops the monitor, so no frame can be posted afterwards.
    port.Close();
    EXPECT_FALSE(port.IsMonitoring());
}

const ByteList kAck = {0x3E, 0x53, 0x41, 0x94, 0x00};
const ByteList kData = {0x3E, 0x57, 0x50, 0x02, 0x08, 0x11, 0x11, 0x11,
                        0x11, 0x11, 0x11, 0x11, 0x11, 0xD7, 0x00};

// A stray leading byte is skipped, a frame split across two bursts arrives whole, two frames in
// one burst arrive as two, and in the last case the first burst yields no frame while the ack
// after it still arrives.
INSTANTIATE_TEST_SUITE_P(
    Streams, CommPortDelivery,
    testing::Values(DeliveryCase{"StrayByte", {{0x7F, 0x3E, 0x53, 0x41, 0x94, 0x00}}, {kAck}},
                    DeliveryCase{"SplitFrame",
                                 {ByteList(kData.begin(), kData.begin() + 7),
                                  ByteList(kData.begin() + 7, kData.end())},
                                 {kData}},
                    DeliveryCase{"TwoFramesOneBurst",
                                 {[] {
                                     ByteList both = kData;
                                     both.insert(both.end(), kAck.begin(), kAck.end());
                                     return both;
                                 }()},
                                 {kData, kAck}},
                    DeliveryCase{"UnknownTypeDropped",
                                 {{0x3E, 0x52, 0x50, 0x02, 0x08, 0xAC, 0x00}, kAck},
                                 {kAck}}),
    [](const auto& param) { return std::string(param.param.name); });

// A reply that broke off is not finished by the answer to the next request: the bytes it
// left behind go when a request goes out.
TEST(CommPort, RequestDiscardsABrokenOffReply) {
    PtyEnd pty;
    CEventLoop loop;
    Received received;
    Collect(loop, received);
    CCommPort port;
    port.AddReceiver(&loop, WM_PACKET_RECEIVED);
    ASSERT_TRUE(port.Open(pty.path, 9600));
    ASSERT_TRUE(port.StartMonitoring(&port));
    // The first 7 bytes of a data frame, left in the port as an unfinished reply.
    pty.Send(ByteList(kData.begin(), kData.begin() + 7));
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(100)); // the monitor takes it
    const CommFrame request = CRadioProtocol::ReadFrame(0x0250);
    ASSERT_TRUE(port.Write(request));
    // The request reaching the far end shows Write completed; only its first 7 bytes are compared.
    EXPECT_EQ(pty.Receive(7), ByteList(request.data.begin(), request.data.begin() + 7));
    pty.Send(kData);
    loop.RunUntil([&] { return !received.frames.empty(); }, std::chrono::seconds(5));
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(50));
    // Exactly one kData frame: had the 7 leftover bytes been kept, they would have merged with the
    // new frame and spoiled it.
    EXPECT_EQ(received.frames, std::vector<ByteList>{kData});
}

TEST(CommPort, EveryReceiverGetsEachFrame) {
    PtyEnd pty;
    CEventLoop loop;
    std::vector<std::uint32_t> numbers;
    loop.SetHandler([&](WindowMessage& message) {
        ASSERT_TRUE(message.frame);
        EXPECT_EQ(message.frame->length, 5u);
        numbers.push_back(message.number);
    });
    CCommPort port;
    // Two receivers on the same loop with numbers 100 and 200; each frame goes to both, in the
    // order they were added.
    EXPECT_EQ(port.AddReceiver(&loop, 100), 1u);
    EXPECT_EQ(port.AddReceiver(&loop, 200), 2u);
    ASSERT_TRUE(port.Open(pty.path, 9600));
    ASSERT_TRUE(port.StartMonitoring(&port));
    pty.Send(kAck);
    loop.RunUntil([&] { return numbers.size() >= 2; }, std::chrono::seconds(5));
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{100, 200}));
}

TEST(CommPort, HangUpMakesThePortBehaveClosed) {
    PtyEnd pty;
    CEventLoop loop;
    CCommPort port;
    port.AddReceiver(&loop, WM_PACKET_RECEIVED);
    ASSERT_TRUE(port.Open(pty.path, 9600));
    ASSERT_TRUE(port.StartMonitoring(&port));
    pty.HangUp();
    // The loss arrives without a message; look again every few milliseconds.
    for (int i = 0; i < 500 && !port.LineLost(); ++i) {
        loop.RunUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(port.LineLost());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.SystemReason().empty());
    EXPECT_FALSE(port.Write(CRadioProtocol::ShortFrame(0x48)));
    EXPECT_EQ(port.GetStatus(), 2u);
    // The vanished device is not "already open": a new Open tries the device again.
    EXPECT_FALSE(port.Open(pty.path, 9600));
    EXPECT_EQ(port.GetStatus(), 1u);
}

// Someone else keeps the terminal open (as the simulator does): the exclusive mark must go
// with our descriptor, or every later open by a normal user is refused as busy.
TEST(CommPort, ExclusiveOnlyWhileOpen) {
    PtyEnd pty;
    // Opened before the port sets its exclusive mark, so this descriptor is not refused and can
    // read the flag throughout.
    const int other = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    const auto exclusive = [other] {
        int state = -1;
        EXPECT_EQ(::ioctl(other, TIOCGEXCL, &state), 0);
        return state;
    };
    CCommPort port;
    ASSERT_TRUE(port.Open(pty.path, 9600)) << port.SystemReason();
    EXPECT_EQ(exclusive(), 1);
    port.Close();
    EXPECT_EQ(exclusive(), 0);
    ::close(other);
}

TEST(CommPort, ReopensAfterClose) {
    PtyEnd pty;
    CEventLoop loop;
    Received received;
    Collect(loop, received);
    CCommPort port;
    port.AddReceiver(&loop, WM_PACKET_RECEIVED);
    // Twenty open, monitor and close rounds, then one more: the single kAck expected below shows
    // no earlier round's monitor still delivers frames.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(port.Open(pty.path, 9600)) << port.SystemReason();
        ASSERT_TRUE(port.StartMonitoring(&port));
        port.Close();
    }
    ASSERT_TRUE(port.Open(pty.path, 9600));
    ASSERT_TRUE(port.StartMonitoring(&port));
    pty.Send(kAck);
    loop.RunUntil([&] { return !received.frames.empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(received.frames, std::vector<ByteList>{kAck});
}

} // namespace
} // namespace velmar
