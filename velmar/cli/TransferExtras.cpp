#include "TransferExtras.h"

#include "CliCommands.h"
#include "data/ConfigDiff.h"
#include "link/CommPort.h"
#include "link/EventLoop.h"
#include "link/RadioProtocol.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

namespace velmar::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A radio restarts within a few seconds of its reset; this leaves it ample time.
constexpr auto kComeBackLimit = std::chrono::seconds(20);
// The radio acknowledges the reset before it restarts; a handshake sent at once could still
// reach the old run.
constexpr auto kRestartPause = std::chrono::milliseconds(500);
constexpr auto kReopenPause = std::chrono::milliseconds(250);

struct ReadBack {
    bool answered = false; // the radio answered a handshake within the limit
    bool complete = false; // and every block of the read
    RadioImage image{};
};

// Opens the port (again), handshakes until the radio answers, then reads the range a read
// fetches; a read cut short while the radio is still restarting is started over until the
// limit.
ReadBack WaitAndReadBack(const PortSettings& settings) {
    const auto deadline = Clock::now() + kComeBackLimit;
    std::this_thread::sleep_for(kRestartPause);
    CEventLoop loop;
    CCommPort port;
    ReadBack result;
    CRadioProtocol protocol(port, result.image);
    loop.SetHandler([&protocol](WindowMessage& message) {
        if (message.number == WM_PACKET_RECEIVED) {
            protocol.OnPacketReceived(std::move(message.frame));
        }
    });
    port.AddReceiver(&loop, WM_PACKET_RECEIVED);
    // A USB cable may be gone for a moment while the radio restarts.
    while (!(port.Open(settings.name, settings.baud) && port.StartMonitoring(&port))) {
        port.Close();
        if (Clock::now() >= deadline) {
            loop.Shutdown();
            return result;
        }
        std::this_thread::sleep_for(kReopenPause);
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!result.complete && Clock::now() < deadline) {
            if (!protocol.Handshake()) {
                std::this_thread::sleep_for(kReopenPause);
                continue;
            }
            result.answered = true;
            result.complete = true;
            for (std::size_t address = kReadFirst; address < kReadFirst + kReadBytes;
                 address += kBlockSize) {
                if (!protocol.ReadBlock(static_cast<std::uint16_t>(address))) {
                    result.complete = false;
                    break;
                }
            }
        }
        done = true;
        loop.Wake();
    });
    loop.RunUntil([&done] { return done.load(); });
    worker.join();
    port.Close();
    loop.Shutdown();
    return result;
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

} // namespace

void ReportBackup(const BackupResult& backup) {
    if (backup.Kept()) {
        std::cout << "Backup: " << backup.path.string() << '\n';
    } else {
        std::cerr << "velmar-cli: " << backup.error << '\n';
    }
}

int VerifyWrite(const PortSettings& settings, const RadioImage& written) {
    std::cout << "Verifying..." << std::endl;
    const ReadBack back = WaitAndReadBack(settings);
    if (!back.answered) {
        std::cerr << "velmar-cli: Verify failed: the radio did not answer after its reset\n";
        return kExitFailed;
    }
    if (!back.complete) {
        std::cerr << "velmar-cli: Verify failed: the radio stopped answering while it was read "
                     "back\n";
        return kExitFailed;
    }
    ReportBackup(KeepBackup(back.image, BackupKind::Read));
    if (const auto address = FirstDifference(written, back.image, kReadFirst, kReadBytes)) {
        std::cerr << "velmar-cli: Verify failed: first difference at address 0x"
                  << Hex(static_cast<unsigned>(*address), 4) << " (wrote "
                  << Hex(written[*address], 2) << ", read " << Hex(back.image[*address], 2)
                  << ")\n";
        return kExitFailed;
    }
    std::cout << "Verified: the radio holds what was written\n";
    return kExitOk;
}

} // namespace velmar::cli
