/*
 * Runs a single-consumer queue in which Post adds a message for the handler, and RunAndWait adds a
 * shared work item and blocks its caller until that item is served or dropped. RunUntil and
 * RunPending record the calling thread as the loop thread. They pop one item at a time under
 * mutex_ and serve it after releasing the lock, so a handler can itself Post or RunAndWait without
 * locking mutex_ twice. Shutdown closes the queue, so later posts fail, and releases every queued
 * waiter with ran left false.
 */
#include "EventLoop.h"

namespace velmar {

// Shared by the waiting caller and the queue; finished releases the waiter, and ran tells it
// whether run executed, which Shutdown never sets.
struct CEventLoop::Work {
    std::function<void()> run;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
};

CEventLoop::~CEventLoop() {
    Shutdown();
}

void CEventLoop::SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

bool CEventLoop::Post(WindowMessage message) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        queue_.push_back(Item{std::move(message), nullptr});
    }
    wake_.notify_all();
    return true;
}

bool CEventLoop::OnLoopThread() const {
    std::lock_guard lock(mutex_);
    return loopThread_ == std::this_thread::get_id();
}

bool CEventLoop::RunAndWait(std::function<void()> work) {
    // loopThread_ is set only by RunUntil or RunPending, so until one of them has run, every
    // caller queues and waits.
    if (OnLoopThread()) {
        work(); // waiting for ourselves would never end
        return true;
    }
    // Held both by the queue item and by the waiter, so Shutdown's dropped deque can release it
    // while the waiter still reads it.
    auto item = std::make_shared<Work>();
    item->run = std::move(work);
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return false;
        }
        queue_.push_back(Item{WindowMessage{}, item});
    }
    wake_.notify_all();
    // The waiter sleeps on the item's own mutex rather than mutex_, so finishing the item never
    // needs the queue lock.
    std::unique_lock lock(item->mutex);
    item->done.wait(lock, [&] { return item->finished; });
    return item->ran;
}

bool CEventLoop::Serve(Item& item) {
    if (item.work) {
        item.work->run();
        {
            std::lock_guard lock(item.work->mutex);
            item.work->ran = true;
            item.work->finished = true;
        }
        item.work->done.notify_all();
        return true;
    }
    // The handler is copied under the lock, so a concurrent SetHandler cannot replace the function
    // while it is being called.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    if (handler) {
        handler(item.message);
    }
    return true;
}

bool CEventLoop::RunUntil(const std::function<bool()>& done,
                          std::chrono::steady_clock::duration limit) {
    // The deadline is fixed once, so serving items never extends the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    {
        std::lock_guard lock(mutex_);
        loopThread_ = std::this_thread::get_id();
    }
    while (!done()) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            // The wait fails only when the deadline passes with an empty queue and no Wake; the
            // loop then stops and reports done().
            if (!wake_.wait_until(lock, deadline, [&] { return !queue_.empty() || woken_; })) {
                break;
            }
            // A Wake with nothing queued only clears the flag and lets the loop test done() again.
            if (queue_.empty()) {
                woken_ = false;
                continue;
            }
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        Serve(item);
    }
    // Tested again, so a condition that became true just as the deadline passed still reports
    // success.
    return done();
}

void CEventLoop::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void CEventLoop::RunPending() {
    {
        std::lock_guard lock(mutex_);
        loopThread_ = std::this_thread::get_id();
    }
    for (;;) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                return;
            }
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        Serve(item);
    }
}

void CEventLoop::Shutdown() {
    std::deque<Item> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Swapping empties the queue under the lock; the dropped waiters are released after it.
        dropped.swap(queue_);
    }
    for (Item& item : dropped) {
        // Dropped messages are never handled; dropped work gets finished but not ran, so its
        // RunAndWait returns false.
        if (item.work) {
            {
                std::lock_guard lock(item.work->mutex);
                item.work->finished = true;
            }
            item.work->done.notify_all();
        }
    }
}

} // namespace velmar
