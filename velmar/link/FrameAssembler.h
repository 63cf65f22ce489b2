#pragma once

#include "CommFrame.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmar {

// Cuts the received byte stream into frames. State is kept across bursts, so a frame may
// arrive in pieces. Rules:
// - outside a frame every byte but the start byte 0x3E is discarded;
// - "S" frames end at 5 bytes, "W" frames at count byte + 7;
// - a frame whose type byte is anything else is dropped at once; if that byte is itself 0x3E
//   it starts the next frame, otherwise assembly waits for the next start byte;
// - a frame that would outgrow the 1024-byte data field is dropped the same way.
class CFrameAssembler {
  public:
    // Feeds bytes; each frame completed by them is appended to out in arrival order.
    void Feed(std::span<const std::uint8_t> bytes, std::vector<std::unique_ptr<CommFrame>>& out);
    void Reset();
    std::size_t Dropped() const { return dropped_; }

  private:
    void Start();
    std::unique_ptr<CommFrame> frame_;
    std::size_t count_ = 0;
    std::size_t dropped_ = 0;
};

} // namespace velmar
