#include "RadioProtocol.h"

#include <algorithm>
#include <array>
#include <thread>

namespace velmar {

CRadioProtocol::CRadioProtocol(CCommPort& port, RadioImage& image, ProtocolTiming timing)
    : port_(port), image_(image), timing_(timing) {}

std::uint16_t CRadioProtocol::Checksum(const std::uint8_t* frame, std::size_t length) {
    unsigned sum = 0;
    for (std::size_t i = 1; i + 2 < length; ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

void CRadioProtocol::Seal(CommFrame& frame) {
    const std::uint16_t sum = Checksum(frame.data.data(), frame.length);
    frame.data[frame.length - 2] = static_cast<std::uint8_t>(sum & 0xFF);
    frame.data[frame.length - 1] = static_cast<std::uint8_t>(sum >> 8);
}

CommFrame CRadioProtocol::ShortFrame(std::uint8_t letter) {
    CommFrame frame;
    frame.data[0] = kFrameStart;
    frame.data[1] = kFrameShort;
    frame.data[2] = letter;
    frame.length = 5;
    Seal(frame);
    return frame;
}

namespace {

// Start byte, type, address and byte count: the head of every block request.
CommFrame BlockRequest(std::uint8_t type, std::uint16_t address) {
    CommFrame frame;
    frame.data[0] = kFrameStart;
    frame.data[1] = type;
    frame.data[2] = static_cast<std::uint8_t>(address & 0xFF);
    frame.data[3] = static_cast<std::uint8_t>(address >> 8);
    frame.data[4] = kBlockSize;
    return frame;
}

} // namespace

CommFrame CRadioProtocol::ReadFrame(std::uint16_t address) {
    CommFrame frame = BlockRequest(kFrameRead, address);
    frame.length = 7;
    Seal(frame);
    return frame;
}

CommFrame CRadioProtocol::WriteFrame(std::uint16_t address,
                                     std::span<const std::uint8_t, 8> bytes) {
    CommFrame frame = BlockRequest(kFrameWrite, address);
    std::copy(bytes.begin(), bytes.end(), frame.data.begin() + 5);
    frame.length = 15;
    Seal(frame);
    return frame;
}

bool CRadioProtocol::Exchange(const CommFrame& request, CAutoResetEvent& reply) {
    for (int attempt = 0; attempt < timing_.attempts; ++attempt) {
        // A reply left over from an earlier request must not release this one.
        reply.Reset();
        // A request that cannot go out (closed port) still waits out its attempt.
        port_.Write(request);
        if (reply.Wait(timing_.replyWait)) {
            return true;
        }
    }
    return false;
}

bool CRadioProtocol::ShortExchange(std::uint8_t letter) {
    connected_ = false;
    Exchange(ShortFrame(letter), ackEvent_);
    std::this_thread::sleep_for(timing_.settlePause);
    return connected_.load();
}

bool CRadioProtocol::Handshake() {
    return ShortExchange(0x48);
}

bool CRadioProtocol::ResetRadio() {
    return ShortExchange(0x52);
}

bool CRadioProtocol::ReadBlock(std::uint16_t address) {
    if (std::size_t{address} + kBlockSize > kImageSize) {
        return false;
    }
    pendingRead_ = address;
    const bool answered = Exchange(ReadFrame(address), dataEvent_);
    pendingRead_ = kNoBlock;
    return answered;
}

bool CRadioProtocol::WriteBlock(std::uint16_t address) {
    if (std::size_t{address} + kBlockSize > kImageSize) {
        return false;
    }
    std::array<std::uint8_t, 8> bytes{};
    std::copy_n(image_.begin() + address, kBlockSize, bytes.begin());
    return Exchange(WriteFrame(address, bytes), ackEvent_);
}

void CRadioProtocol::OnPacketReceived(std::unique_ptr<CommFrame> frame) {
    if (!frame || frame->length < 5 || frame->length > kReplyBuffer) {
        ++dropped_;
        return;
    }
    std::array<std::uint8_t, kReplyBuffer> reply{};
    std::copy_n(frame->data.begin(), frame->length, reply.begin());
    frame.reset();

    const bool isAck = reply[1] == kFrameShort && reply[2] == 0x41;
    if (!connected_.load()) {
        if (isAck) {
            connected_ = true;
            ackEvent_.Set();
        }
        return;
    }
    if (isAck) {
        ackEvent_.Set();
        return;
    }
    if (reply[1] == kFrameWrite) {
        const std::size_t address = reply[2] | (std::size_t{reply[3]} << 8);
        const std::size_t count = reply[4];
        // Only the block being read is stored: a reply naming another block, or reaching past
        // the image, would leave the requested block unread while the read went on.
        if (count + 7 > kReplyBuffer || address + count > kImageSize ||
            static_cast<std::int32_t>(address) != pendingRead_.load()) {
            ++dropped_;
            return;
        }
        std::copy_n(reply.begin() + 5, count,
                    image_.begin() + static_cast<std::ptrdiff_t>(address));
        dataEvent_.Set();
    }
}

} // namespace velmar
