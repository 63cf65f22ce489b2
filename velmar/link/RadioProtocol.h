#pragma once

#include "CommFrame.h"
#include "CommPort.h"
#include "ConversationGate.h"
#include "data/RadioImage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>

namespace velmar {

// How long an exchange waits for its reply and how often it tries.
struct ProtocolTiming {
    std::chrono::milliseconds replyWait{750};
    int attempts = 3;
    std::chrono::milliseconds settlePause{100}; // after a handshake or reset
};

// The radio's request/reply exchanges. The exchanges block a worker thread; the replies are
// handled by OnPacketReceived on the window thread, which wakes the worker.
//
// Acknowledges carry no identity, and the radio answers its requests one after another. So
// every request that awaits an acknowledge is queued, and each acknowledge answers the oldest
// one still waiting; an acknowledge that answers a request of an earlier exchange releases
// nothing. A request counts as lost once it has waited as long as a whole exchange may
// (attempts x reply wait), or once the port it went out on has closed; before an exchange that
// awaits an acknowledge sends anything, the requests of earlier exchanges have been answered or
// lost, so the counting starts afresh after a request was lost on the line. Data replies are
// matched by their block address.
class CRadioProtocol {
  public:
    CRadioProtocol(CCommPort& port, RadioImage& image, ProtocolTiming timing = {});

    // Both return the connected flag: true when the radio acknowledged.
    bool Handshake();
    bool ResetRadio();
    // address must leave room for a whole block inside the image.
    bool ReadBlock(std::uint16_t address);
    bool WriteBlock(std::uint16_t address);

    // Window thread: handles one received frame and releases it.
    void OnPacketReceived(std::unique_ptr<CommFrame> frame);

    // Any thread: every running and later exchange fails at once (the user stops a transfer).
    void Abort();
    bool Aborted();

    bool IsConnected() const { return connected_.load(); }
    // Every worker passes it for as long as it converses with the radio.
    CConversationGate& Conversation() { return conversation_; }
    // Replies dropped because they did not fit, named no pending block, reached past the
    // image, or acknowledged a request of an earlier exchange.
    std::size_t DroppedReplies() const { return dropped_.load(); }
    // Requests never answered within a whole exchange's time or before their port closed.
    std::size_t LostRequests() const { return lost_.load(); }
    CCommPort& Port() { return port_; }
    RadioImage& Image() { return image_; }
    const ProtocolTiming& Timing() const { return timing_; }

    static CommFrame ShortFrame(std::uint8_t letter);
    static CommFrame ReadFrame(std::uint16_t address);
    static CommFrame WriteFrame(std::uint16_t address, std::span<const std::uint8_t, 8> bytes);
    // Sum of bytes 1..length-3 as stored in the last two bytes.
    static std::uint16_t Checksum(const std::uint8_t* frame, std::size_t length);
    static void Seal(CommFrame& frame);

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kReplyBuffer = 16;
    static constexpr std::int32_t kNoBlock = -1;
    struct SentRequest {
        std::uint64_t exchange;
        Clock::time_point sentAt;
        std::uint64_t portOpening; // the port's OpenCount when it went out
    };
    // readAddress: the block a read exchange waits for; kNoBlock for an acknowledge.
    bool Exchange(const CommFrame& request, std::int32_t readAddress);
    bool ShortExchange(std::uint8_t letter);
    // With replyMutex_ held: waits until no earlier request awaits an acknowledge.
    void AwaitEarlierRequests(std::unique_lock<std::mutex>& lock);
    void ForgetLost(Clock::time_point now);
    Clock::duration WholeExchange() const;

    CCommPort& port_;
    RadioImage& image_;
    ProtocolTiming timing_;
    std::atomic<bool> connected_{false};
    std::atomic<std::size_t> dropped_{0};
    std::atomic<std::size_t> lost_{0};
    CConversationGate conversation_;

    std::mutex replyMutex_; // everything below
    std::condition_variable replied_;
    std::deque<SentRequest> unanswered_; // requests awaiting an acknowledge, oldest first
    std::uint64_t exchange_ = 0;         // the latest exchange
    std::int32_t pendingRead_ = kNoBlock;
    bool answered_ = false; // the latest exchange got its reply
    bool aborted_ = false;
};

} // namespace velmar
