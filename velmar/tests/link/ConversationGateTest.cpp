/*
 * Checks that CConversationGate lets ticket holders through in the order TakeTicket handed the
 * tickets out, whatever order their threads start in. It also checks that an abandoned ticket is
 * skipped rather than waited for.
 */
#include "link/ConversationGate.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace velmar {
namespace {

// Workers started in reverse still talk in ticket order; an abandoned ticket holds no one up.
TEST(ConversationGate, WorkersTalkInTheOrderTheyWereStarted) {
    CConversationGate gate;
    std::vector<std::uint64_t> tickets;
    for (int i = 0; i < 6; ++i) {
        tickets.push_back(gate.TakeTicket());
    }
    // Abandoned before any worker exists, so the fourth ticket is never presented and the fifth
    // must not wait for it.
    gate.Abandon(tickets[3]);
    std::mutex mutex;
    std::vector<std::uint64_t> order;
    std::vector<std::thread> workers;
    for (auto it = tickets.rbegin(); it != tickets.rend(); ++it) {
        if (*it == tickets[3]) {
            continue;
        }
        workers.emplace_back([&, ticket = *it] {
            CConversationGate::Turn turn(gate, ticket);
            std::lock_guard lock(mutex);
            order.push_back(ticket);
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(order, (std::vector<std::uint64_t>{tickets[0], tickets[1], tickets[2], tickets[4],
                                                 tickets[5]}));
}

} // namespace
} // namespace velmar
