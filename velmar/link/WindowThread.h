#pragma once

#include "CommFrame.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velmar {

// Message numbers the link posts to the window thread.
inline constexpr std::uint32_t WM_PACKET_RECEIVED = 1723;
inline constexpr std::uint32_t WM_TRANSFER_RESULT = 1224;
// Posted by a transfer or check thread as its last act, so the window can reap it.
inline constexpr std::uint32_t WM_LINK_THREAD_ENDED = 1725;

// A posted message. A received frame travels in `frame` and belongs to the handler.
struct WindowMessage {
    std::uint32_t number = 0;
    std::int64_t param = 0;
    std::unique_ptr<CommFrame> frame;
};

// The thread that owns the window: workers reach it only through these two calls.
class IWindowThread {
  public:
    virtual ~IWindowThread() = default;
    // Queues the message; false when the window no longer takes messages.
    virtual bool Post(WindowMessage message) = 0;
    // Runs work on the window thread and returns once it has run; false when it could not run.
    virtual bool RunAndWait(std::function<void()> work) = 0;
};

} // namespace velmar
