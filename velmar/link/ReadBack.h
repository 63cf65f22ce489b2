#pragma once

#include "RadioProtocol.h"
#include "TransferControl.h"
#include "data/RadioImage.h"

#include <chrono>
#include <string>

namespace velmar {

// Checking a write: after the radio's reset, wait for it to answer again, read what a read
// fetches and compare it with what was written.
struct ReadBackTiming {
    // A radio restarts within a few seconds of its reset; this leaves it ample time.
    std::chrono::milliseconds comeBackLimit{20000};
    // The radio acknowledges the reset before it restarts; a handshake sent at once could
    // still reach the old run.
    std::chrono::milliseconds restartPause{500};
    std::chrono::milliseconds retryPause{250};
};

struct ReadBackResult {
    bool answered = false; // the radio answered a handshake within the limit
    bool complete = false; // and every block written was read back
    bool stopped = false;  // the protocol was aborted (the user stopped it)
};

// Runs on a worker thread that has the protocol's conversation to itself. Opens the port
// again when it is closed (a USB cable may be gone for a moment while the radio restarts),
// handshakes until the radio answers, then reads every block a write sends into the protocol's
// image, cleared first; a read cut short while the radio is still restarting is started over
// until the limit. Aborting the protocol ends it within a moment.
ReadBackResult WaitAndReadBack(CRadioProtocol& protocol, const PortSettings& settings,
                               const ReadBackTiming& timing = {});

struct VerifyOutcome {
    bool ok = false;
    // "Verified: the radio holds what was written", or why not ("Verify failed: first
    // difference at address 0x0263 (wrote 41, read BE)").
    std::string text;
};

// The verdict on a read back: written is the image as it was sent, read what came back.
VerifyOutcome JudgeReadBack(const ReadBackResult& back, const RadioImage& written,
                            const RadioImage& read);

// Whether a write and its automatic repeat left the radio written, from what the transfer
// control counted since the write command: a failed transfer posts one result and a successful
// one none, so some transfer went through when fewer results than transfers were posted.
bool WriteWentThrough(std::size_t resultsPosted, std::size_t transfersStarted);

} // namespace velmar
