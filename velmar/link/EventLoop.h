#pragma once

#include "WindowThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmar {

// The window thread of the command line and the tests: a queue of messages and work items,
// served by whichever thread calls Run/RunUntil (that thread is "the window thread").
class CEventLoop final : public IWindowThread {
  public:
    using Handler = std::function<void(WindowMessage&)>;

    CEventLoop() = default;
    ~CEventLoop() override;
    CEventLoop(const CEventLoop&) = delete;
    CEventLoop& operator=(const CEventLoop&) = delete;

    void SetHandler(Handler handler);

    bool Post(WindowMessage message) override;
    bool RunAndWait(std::function<void()> work) override;

    // Serves messages and work on the calling thread until done() is true (checked after every
    // item) or the deadline passes. Returns done().
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::steady_clock::duration limit = std::chrono::hours(24));
    // Makes a waiting RunUntil check its condition again; for conditions that change without
    // a message (a worker's future, a flag).
    void Wake();
    // Serves whatever is queued now, without waiting.
    void RunPending();
    // Refuses further posts and releases every waiting RunAndWait with false.
    void Shutdown();

  private:
    struct Work;
    struct Item {
        WindowMessage message;
        std::shared_ptr<Work> work; // set for RunAndWait items
    };
    bool Serve(Item& item);
    bool OnLoopThread() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    Handler handler_;
    bool closed_ = false;
    bool woken_ = false;
    std::thread::id loopThread_;
};

} // namespace velmar
