/*
 * Turns SIGINT, SIGTERM and SIGHUP into flags for as long as a CStopSignals lives, through two
 * process-wide atomics set by one handler; the destructor puts back the handlers it replaced.
 */
#include "StopSignals.h"

namespace velmar::cli {
namespace {

// Lock-free atomics are safe to set from a signal handler.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
std::atomic<int> g_stopSignal{0};
std::atomic<bool> g_stopRequested{false};

void RecordStopSignal(int signal) {
    int none = 0;
    // Only the first signal is kept: the exchange succeeds only while the value is still 0.
    g_stopSignal.compare_exchange_strong(none, signal);
    g_stopRequested = true;
}

} // namespace

CStopSignals::CStopSignals() {
    g_stopSignal = 0;
    g_stopRequested = false;
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // A handler is installed only if the old one could be read and was not SIG_IGN; installed_
        // records this, so the destructor restores just those.
        installed_[i] = ::sigaction(kSignals[i], nullptr, &previous_[i]) == 0 &&
                        previous_[i].sa_handler != SIG_IGN &&
                        ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

CStopSignals::~CStopSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (installed_[i]) {
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
}

int CStopSignals::Caught() const {
    return g_stopSignal.load();
}

const std::atomic<bool>& CStopSignals::Requested() const {
    return g_stopRequested;
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

int StoppedExitCode(int signal) {
    // E.g. SIGINT, signal 2 on Linux, gives 130.
    return 128 + signal;
}

} // namespace velmar::cli
