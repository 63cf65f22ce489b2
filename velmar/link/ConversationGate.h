#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace velmar {

// Lets the workers that talk to the radio do so one at a time, in the order the window
// started them: a transfer started while a probe's check runs waits for that check to end.
class CConversationGate {
  public:
    // Window thread, before starting the worker that will use the ticket.
    std::uint64_t TakeTicket() {
        std::lock_guard lock(mutex_);
        return nextTicket_++;
    }
    // Worker: blocks until every earlier ticket has left.
    void Enter(std::uint64_t ticket) {
        std::unique_lock lock(mutex_);
        turn_.wait(lock, [&] { return serving_ == ticket; });
    }
    void Leave() {
        {
            std::lock_guard lock(mutex_);
            Advance();
        }
        turn_.notify_all();
    }
    // For a ticket whose worker never started.
    void Abandon(std::uint64_t ticket) {
        {
            std::lock_guard lock(mutex_);
            if (ticket == serving_) {
                Advance();
            } else {
                abandoned_.insert(ticket);
            }
        }
        turn_.notify_all();
    }

    class Turn {
      public:
        Turn(CConversationGate& gate, std::uint64_t ticket) : gate_(gate) { gate_.Enter(ticket); }
        ~Turn() { gate_.Leave(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

      private:
        CConversationGate& gate_;
    };

  private:
    void Advance() {
        ++serving_;
        while (abandoned_.erase(serving_) > 0) {
            ++serving_;
        }
    }
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
    std::set<std::uint64_t> abandoned_;
};

} // namespace velmar
