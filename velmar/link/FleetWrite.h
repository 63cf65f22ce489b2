#pragma once

#include "RadioProtocol.h"
#include "ReadBack.h"
#include "data/RadioImage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// Programming several radios with one image at the same time: each radio on its own port and
// thread, each with its own backup, read-back and result.
enum class FleetPhase { Waiting, Writing, Verifying, Done };

enum class FleetOutcome { Written, Verified, Failed, Stopped };

struct FleetRadioResult {
    std::string port;
    FleetOutcome outcome = FleetOutcome::Failed;
    // Why it failed: the transfer's own message ("Handshaking failed", "Write failed",
    // "Reset failed"), the port's ("The serial port is disconnected. ...") or the verdict of
    // the read-back ("Verify failed: ..."); empty otherwise.
    std::string failure;
    std::chrono::milliseconds elapsed{0};
    std::filesystem::path writeBackup; // empty when none was kept
    std::filesystem::path readBackup;  // the read-back's, with verify
    std::string backupError;           // why a backup was not kept
    bool Succeeded() const {
        return outcome == FleetOutcome::Written || outcome == FleetOutcome::Verified;
    }
};

// The result column of the table: "written", "verified", "stopped" or the failure.
std::string FleetResultText(const FleetRadioResult& result);

// A backup's label for a port: its path without "/dev/" ("/dev/pts/3" reads "pts-3", a
// by-id link its own name), in letters, digits, '.', '_' and '-', at most 64 characters.
std::string PortLabel(std::string_view port);

// Called from the radios' threads, several at once: every implementation locks for itself.
class IFleetObserver {
  public:
    virtual ~IFleetObserver() = default;
    // percent of the phase, 0-100.
    virtual void OnProgress(std::size_t radio, FleetPhase phase, int percent) = 0;
    virtual void OnFinished(std::size_t radio, const FleetRadioResult& result) = 0;
};

struct FleetOptions {
    bool verify = false;
    std::uint32_t baud = 9600;
    std::filesystem::path backupFolder; // empty: BackupFolder()
    ProtocolTiming protocol;
    ReadBackTiming readBack;
    // A failed write is tried once more, as the window does.
    int writeAttempts = 2;
};

// Writes image (already prepared for writing) to every port, each on its own thread, and
// returns one result per port in the order given. Setting stop ends every transfer at once;
// each radio that had not finished is then reported as stopped.
std::vector<FleetRadioResult> WriteFleet(const RadioImage& image,
                                         const std::vector<std::string>& ports,
                                         const FleetOptions& options, IFleetObserver& observer,
                                         const std::atomic<bool>& stop);

} // namespace velmar
