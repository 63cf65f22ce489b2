/*
 * Prints backup outcomes and verifies a write by reading the radio back. A worker thread runs the
 * read-back conversation while this thread pumps the event loop that hands received frames to the
 * protocol and polls for a stop signal. On a stop the protocol is aborted, and the loop keeps
 * running until the worker has ended before the port is closed.
 */
#include "TransferExtras.h"

#include "CliCommands.h"
#include "link/CommPort.h"
#include "link/EventLoop.h"
#include "link/RadioProtocol.h"
#include "link/ReadBack.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace velmar::cli {

void ReportBackup(const BackupResult& backup) {
    if (backup.Kept()) {
        std::cout << "Backup: " << backup.path.string() << '\n';
    } else {
        std::cerr << "velmar-cli: " << backup.error << '\n';
    }
}

int VerifyWrite(const PortSettings& settings, const RadioImage& written,
                const std::function<int()>& stopSignal, int& stoppedBy) {
    using namespace std::chrono_literals;
    // Cleared first, so the caller sees 0 unless this call was stopped.
    stoppedBy = 0;
    std::cout << "Verifying..." << std::endl;
    CEventLoop loop;
    CCommPort port;
    RadioImage back{};
    CRadioProtocol protocol(port, back);
    loop.SetHandler([&protocol](WindowMessage& message) {
        if (message.number == WM_PACKET_RECEIVED) {
            protocol.OnPacketReceived(std::move(message.frame));
        }
    });
    port.AddReceiver(&loop, WM_PACKET_RECEIVED);
    // The conversation runs on a worker; this thread delivers the radio's frames to it.
    std::atomic<bool> done{false};
    ReadBackResult result;
    std::thread worker([&] {
        result = WaitAndReadBack(protocol, settings);
        done = true;
        loop.Wake();
    });
    // A signal arrives without a message; look for one every few milliseconds.
    while (!loop.RunUntil([&] { return done.load() || stopSignal() != 0; }, 50ms)) {
    }
    if (!done.load()) {
        stoppedBy = stopSignal();
        protocol.Abort(); // the worker's exchanges and pauses end at once
        // Keeps the loop running until the worker reports done, so the join below never waits on a
        // worker still mid-exchange.
        loop.RunUntil([&done] { return done.load(); });
    }
    worker.join();
    port.Close();
    loop.Shutdown();
    if (stoppedBy != 0) {
        return kExitFailed;
    }

    const VerifyOutcome outcome = JudgeReadBack(result, written, back);
    // A backup is kept only for a complete read, even when the comparison then fails.
    if (result.complete) {
        ReportBackup(KeepBackup(back, BackupKind::Read));
    }
    if (!outcome.ok) {
        std::cerr << "velmar-cli: " << outcome.text << '\n';
        return kExitFailed;
    }
    std::cout << outcome.text << '\n';
    return kExitOk;
}

} // namespace velmar::cli
