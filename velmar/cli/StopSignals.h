#pragma once

#include <array>
#include <atomic>
#include <csignal>

namespace velmar::cli {

// For as long as it lives, SIGINT, SIGTERM and SIGHUP stop the transfer instead of ending the
// program on the spot: the port must be closed on the way out, or its exclusive mark stays on
// the terminal while anyone else holds it (a USB adapter, the simulator) and every later open
// by a normal user fails as busy. A signal the caller ignores (nohup) stays ignored.
class CStopSignals {
  public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // The first signal caught, 0 while none was.
    int Caught() const;
    // Set once a signal was caught; for workers that watch a flag.
    const std::atomic<bool>& Requested() const;

  private:
    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> previous_{};
    std::array<bool, 3> installed_{};
};

const char* SignalName(int signal);

// The shell's convention for a program ended by a signal.
int StoppedExitCode(int signal);

} // namespace velmar::cli
