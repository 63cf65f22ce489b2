/*
 * Checks a write by waiting for the radio to return after its reset, reading the written range
 * back and judging it against what was sent. WaitAndReadBack loops over handshakes and block reads
 * on the worker thread. JudgeReadBack turns the result flags and the first differing byte into
 * text. WriteWentThrough decides from transfer counters alone.
 */
#include "ReadBack.h"

#include "data/ConfigDiff.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace velmar {
namespace {

using Clock = std::chrono::steady_clock;

// A port that is open and monitored is reused. Anything else is closed first and reopened from the
// stored settings, and a failed open or monitor start leaves the port closed.
bool PortReady(CCommPort& port, const PortSettings& settings) {
    if (port.IsOpen() && port.IsMonitoring()) {
        return true;
    }
    port.Close();
    if (port.Open(settings.name, settings.baud) && port.StartMonitoring(&port)) {
        return true;
    }
    port.Close();
    return false;
}

// Gives upper-case hex padded with zeros to digits places: 0x263 with 4 digits gives 0263.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

} // namespace

ReadBackResult WaitAndReadBack(CRadioProtocol& protocol, const PortSettings& settings,
                               const ReadBackTiming& timing) {
    const auto deadline = Clock::now() + timing.comeBackLimit;
    ReadBackResult result;
    // A stopped transfer must end within a moment, not at the limit.
    const auto pause = [&](std::chrono::milliseconds time) {
        // Sleeps in steps of at most 20 ms and checks the abort flag between steps.
        const auto until = Clock::now() + time;
        while (!protocol.Aborted() && Clock::now() < until) {
            std::this_thread::sleep_for(
                std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20)));
        }
    };
    pause(timing.restartPause);
    // Each pass needs a ready port and a handshake. A failure waits retryPause and tries again
    // until the deadline, so a 20 s limit with 250 ms pauses allows many attempts.
    while (!result.complete && Clock::now() < deadline && !protocol.Aborted()) {
        if (!PortReady(protocol.Port(), settings) || !protocol.Handshake()) {
            pause(timing.retryPause);
            continue;
        }
        result.answered = true;
        result.complete = true;
        // Every byte written is read back into a cleared image: a block the radio does not
        // answer cannot pass for one holding what was sent.
        protocol.Image().fill(0);
        // Reads from kWriteFirst in steps of kBlockSize. One failed block ends the pass with
        // complete false, and the outer loop then starts the whole read over.
        for (std::size_t address = kWriteFirst; address < kWriteFirst + kWriteBytes;
             address += kBlockSize) {
            if (!protocol.ReadBlock(static_cast<std::uint16_t>(address))) {
                result.complete = false;
                break;
            }
        }
    }
    // Taken from the protocol rather than the loop, so an abort at any point is reported as
    // stopped. JudgeReadBack puts that verdict before every other.
    result.stopped = protocol.Aborted();
    return result;
}

VerifyOutcome JudgeReadBack(const ReadBackResult& back, const RadioImage& written,
                            const RadioImage& read) {
    if (back.stopped) {
        return {false, "Verify stopped"};
    }
    if (!back.answered) {
        return {false, "Verify failed: the radio did not answer after its reset"};
    }
    if (!back.complete) {
        return {false, "Verify failed: the radio stopped answering while it was read back"};
    }
    if (const auto address = FirstDifference(written, read, kWriteFirst, kWriteBytes)) {
        return {false, "Verify failed: first difference at address 0x" +
                           Hex(static_cast<unsigned>(*address), 4) + " (wrote " +
                           Hex(written[*address], 2) + ", read " + Hex(read[*address], 2) + ")"};
    }
    return {true, "Verified: the radio holds what was written"};
}

// With two transfers started and one result posted, one transfer went through. With two results
// for two transfers, both failed.
bool WriteWentThrough(std::size_t resultsPosted, std::size_t transfersStarted) {
    return resultsPosted < transfersStarted;
}

} // namespace velmar
