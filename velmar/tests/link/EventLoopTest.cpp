/*
 * Tests CEventLoop with the calling thread serving it. Posts from another thread reach the handler
 * in order, and RunAndWait work runs on the serving thread. After Shutdown, a waiting caller is
 * released, and later posts and work are refused.
 */
#include "link/EventLoop.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace velmar {
namespace {

using namespace std::chrono_literals;

TEST(EventLoop, ServesPostsInOrderAndRunsWorkOnItsThread) {
    CEventLoop loop;
    std::vector<std::int64_t> seen;
    loop.SetHandler([&](WindowMessage& message) { seen.push_back(message.param); });
    std::thread::id ranOn;
    std::atomic<bool> workerDone{false};
    // The worker only posts and waits; every handler call and the RunAndWait work happen inside
    // RunUntil on this thread.
    std::thread worker([&] {
        for (std::int64_t i = 0; i < 100; ++i) {
            EXPECT_TRUE(loop.Post(WindowMessage{1, i, nullptr}));
        }
        EXPECT_TRUE(loop.RunAndWait([&] { ranOn = std::this_thread::get_id(); }));
        workerDone = true;
        // Wakes the loop so RunUntil checks its predicate again after workerDone is set.
        loop.Wake();
    });
    EXPECT_TRUE(loop.RunUntil([&] { return workerDone.load(); }, 30s));
    worker.join();
    ASSERT_EQ(seen.size(), 100u);
    for (std::int64_t i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // Asked from the loop's own thread, the work runs at once instead of waiting for itself.
    bool inline_ = false;
    EXPECT_TRUE(loop.RunAndWait([&] { inline_ = true; }));
    EXPECT_TRUE(inline_);
}

TEST(EventLoop, ShutdownReleasesWaitingWorkers) {
    CEventLoop loop;
    std::atomic<bool> ran{false};
    auto waiting =
        std::async(std::launch::async, [&] { return loop.RunAndWait([&] { ran = true; }); });
    // Nobody serves the loop; shutting it down must still let the worker go.
    while (waiting.wait_for(10ms) != std::future_status::ready) {
        // Called repeatedly because the async task may not have begun waiting at the first
        // Shutdown; the loop ends once the task has returned.
        loop.Shutdown();
    }
    EXPECT_FALSE(waiting.get());
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(loop.Post(WindowMessage{1, 0, nullptr}));
    EXPECT_FALSE(std::async(std::launch::async, [&] { return loop.RunAndWait([] {}); }).get());
}

} // namespace
} // namespace velmar
