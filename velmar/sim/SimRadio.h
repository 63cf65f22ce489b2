#pragma once

#include "data/RadioImage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmar {

// A fault on the first request of one kind for one block: the first write of 0x100, say.
struct FirstRequestFault {
    std::uint8_t type = 0x57; // 0x52 block read, 0x57 block write
    std::uint16_t address = 0;
    std::chrono::milliseconds delay{0}; // the reply comes this much later than the others
    bool drop = false;                  // the request is lost on the line: no trace, no reply
    int cutAfter = -1;                  // >= 0: the reply breaks off after this many bytes
};

// Misbehaviours of the simulated radio; any combination may be switched on.
struct SimFaults {
    bool silent = false;       // answers nothing
    bool noResetAck = false;   // takes a reset but does not acknowledge it
    int stopAfterBlocks = -1;  // answers nothing once this many blocks were answered
    bool noise = false;        // stray bytes before every reply
    bool splitReplies = false; // every reply goes out in two writes
    bool badChecksum = false;  // reply checksums are wrong
    bool wrongAddress = false; // data replies name the next block instead
    bool pastEnd = false;      // data replies name a block reaching past the memory
    bool shortData = false;    // data replies carry only the first half of the block
    std::chrono::milliseconds replyDelay{0};
    std::uint32_t baud = 0;        // > 0: both directions take 10 bits per byte at this rate
    int hangUpAfterBlocks = -1;    // closes the terminal once this many blocks were answered
    bool hangUpAfterReset = false; // closes the terminal once the reset is answered
    std::chrono::milliseconds hangUpDelay{0}; // how long after its reply the hang-up comes
    std::vector<FirstRequestFault> firstRequests;
    int corruptAddress = -1; // a byte written at this address is stored inverted
};

// A radio on a pseudo-terminal: the program under test opens SlavePath() as its serial port.
// It answers handshake, reset, block read and block write from a 1024-byte memory and
// ignores requests whose checksum is wrong.
class CSimRadio {
  public:
    explicit CSimRadio(SimFaults faults = {});
    ~CSimRadio();
    CSimRadio(const CSimRadio&) = delete;
    CSimRadio& operator=(const CSimRadio&) = delete;

    // Creates the terminal and starts answering; on failure returns false and sets error.
    bool Start(std::string& error);
    void Stop();
    const std::string& SlavePath() const { return slavePath_; }

    RadioImage Memory() const;
    void SetMemory(const RadioImage& memory);
    // Every well-formed request with a good checksum, as received, in order.
    std::vector<std::vector<std::uint8_t>> Requests() const;
    std::size_t BadChecksums() const { return badChecksums_.load(); }
    std::size_t BlocksAnswered() const { return blocksAnswered_.load(); }
    std::size_t Resets() const { return resets_.load(); }
    bool HungUp() const { return hungUp_.load(); }

  private:
    void Run();
    // Takes what arrives on the line into received_, as a radio's receive buffer would while
    // it is busy: until the time is up, or with untilData until something arrived. False once
    // the radio must stop.
    bool Listen(std::chrono::steady_clock::time_point until, bool untilData);
    void Idle(std::chrono::steady_clock::duration time);
    void Handle(const std::vector<std::uint8_t>& request);
    // The fault for this block request when it is the first of its kind, else none.
    FirstRequestFault FirstTimeFault(const std::vector<std::uint8_t>& request);
    void Reply(std::vector<std::uint8_t> reply, const FirstRequestFault& fault = {});
    void Send(const std::uint8_t* bytes, std::size_t count);
    void Pace(std::size_t bytes);
    void HangUp();

    SimFaults faults_;
    int master_ = -1;
    int slave_ = -1;
    int wake_ = -1;
    std::string slavePath_;
    std::thread thread_;
    mutable std::mutex mutex_;
    RadioImage memory_{};
    std::vector<std::vector<std::uint8_t>> requests_;
    std::atomic<std::size_t> badChecksums_{0};
    std::atomic<std::size_t> blocksAnswered_{0};
    std::atomic<std::size_t> resets_{0};
    std::atomic<bool> hungUp_{false};
    std::uint32_t noiseSeed_ = 12345;
    std::set<std::pair<std::uint8_t, std::uint16_t>> seen_; // block requests met so far
    std::deque<std::uint8_t> received_;                     // taken off the line, not yet handled
    bool stopping_ = false;
};

} // namespace velmar
