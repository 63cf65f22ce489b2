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

CRadioProtocol::Clock::duration CRadioProtocol::WholeExchange() const {
    return timing_.replyWait * std::max(timing_.attempts, 1);
}

void CRadioProtocol::ForgetLost(Clock::time_point now) {
    // Nothing answers through a port that has closed since (a silent radio's probe closes it).
    const std::uint64_t opening = port_.IsOpen() ? port_.OpenCount() : 0;
    const auto lost = [&](const SentRequest& request) {
        return request.portOpening != opening || request.sentAt + WholeExchange() <= now;
    };
    lost_ += static_cast<std::size_t>(std::count_if(unanswered_.begin(), unanswered_.end(), lost));
    std::erase_if(unanswered_, lost);
}

void CRadioProtocol::AwaitEarlierRequests(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        ForgetLost(Clock::now());
        if (aborted_ || unanswered_.empty()) {
            return;
        }
        replied_.wait_until(lock, unanswered_.front().sentAt + WholeExchange());
    }
}

bool CRadioProtocol::Aborted() {
    std::lock_guard lock(replyMutex_);
    return aborted_;
}

void CRadioProtocol::Abort() {
    {
        std::lock_guard lock(replyMutex_);
        aborted_ = true;
    }
    replied_.notify_all();
}

bool CRadioProtocol::Exchange(const CommFrame& request, std::int32_t readAddress) {
    const bool awaitsAck = readAddress == kNoBlock;
    std::unique_lock lock(replyMutex_);
    if (awaitsAck) {
        AwaitEarlierRequests(lock);
    }
    const std::uint64_t exchange = ++exchange_;
    answered_ = false;
    pendingRead_ = readAddress;
    for (int attempt = 0; attempt < timing_.attempts && !answered_ && !aborted_; ++attempt) {
        if (awaitsAck) {
            unanswered_.push_back(SentRequest{exchange, Clock::now(), port_.OpenCount()});
        }
        lock.unlock();
        // A request that cannot go out (closed port) still waits out its attempt.
        const bool sent = port_.Write(request);
        lock.lock();
        if (!sent && awaitsAck) {
            // Nothing went out, so nothing will answer it.
            const auto ours = std::find_if(unanswered_.rbegin(), unanswered_.rend(),
                                           [&](const auto& r) { return r.exchange == exchange; });
            if (ours != unanswered_.rend()) {
                unanswered_.erase(std::next(ours).base());
            }
        }
        replied_.wait_for(lock, timing_.replyWait, [&] { return answered_ || aborted_; });
    }
    pendingRead_ = kNoBlock;
    return answered_ && !aborted_;
}

bool CRadioProtocol::ShortExchange(std::uint8_t letter) {
    connected_ = false;
    Exchange(ShortFrame(letter), kNoBlock);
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
    return Exchange(ReadFrame(address), address);
}

bool CRadioProtocol::WriteBlock(std::uint16_t address) {
    if (std::size_t{address} + kBlockSize > kImageSize) {
        return false;
    }
    std::array<std::uint8_t, 8> bytes{};
    std::copy_n(image_.begin() + address, kBlockSize, bytes.begin());
    return Exchange(WriteFrame(address, bytes), kNoBlock);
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
    if (isAck) {
        {
            std::lock_guard lock(replyMutex_);
            ForgetLost(Clock::now());
            if (unanswered_.empty()) {
                // Nothing awaits it: the radio is there, but no exchange counts it as its own.
                connected_ = true;
                return;
            }
            const SentRequest answers = unanswered_.front();
            unanswered_.pop_front();
            if (answers.exchange != exchange_) {
                ++dropped_; // the late answer to an earlier exchange
                return;
            }
            connected_ = true;
            answered_ = true;
        }
        replied_.notify_all();
        return;
    }
    if (!connected_.load() || reply[1] != kFrameWrite) {
        return;
    }
    const std::size_t address = reply[2] | (std::size_t{reply[3]} << 8);
    const std::size_t count = reply[4];
    {
        std::lock_guard lock(replyMutex_);
        // Only the block being read is stored: a reply naming another block, or reaching past
        // the image, would leave the requested block unread while the read went on.
        // A reply carrying fewer bytes than the block would leave the rest of it as it was:
        // it counts as no answer, so the read tries again and then fails.
        if (count != kBlockSize || address + count > kImageSize ||
            static_cast<std::int32_t>(address) != pendingRead_) {
            ++dropped_;
            return;
        }
        std::copy_n(reply.begin() + 5, count,
                    image_.begin() + static_cast<std::ptrdiff_t>(address));
        answered_ = true;
    }
    replied_.notify_all();
}

} // namespace velmar
