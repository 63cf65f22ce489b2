#pragma once

#include "AutoResetEvent.h"
#include "CommFrame.h"
#include "CommPort.h"
#include "ConversationGate.h"
#include "data/RadioImage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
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
// handled by OnPacketReceived on the window thread, which wakes the worker through two
// auto-reset events.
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

    bool IsConnected() const { return connected_.load(); }
    // Every worker passes it for as long as it converses with the radio.
    CConversationGate& Conversation() { return conversation_; }
    // Replies dropped because they did not fit, named no pending block, or reached past the image.
    std::size_t DroppedReplies() const { return dropped_.load(); }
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
    static constexpr std::size_t kReplyBuffer = 16;
    static constexpr std::int32_t kNoBlock = -1;
    bool Exchange(const CommFrame& request, CAutoResetEvent& reply);
    bool ShortExchange(std::uint8_t letter);

    CCommPort& port_;
    RadioImage& image_;
    ProtocolTiming timing_;
    std::atomic<bool> connected_{false};
    std::atomic<std::int32_t> pendingRead_{kNoBlock};
    std::atomic<std::size_t> dropped_{0};
    CAutoResetEvent ackEvent_;
    CAutoResetEvent dataEvent_;
    CConversationGate conversation_;
};

} // namespace velmar
