/*
 * Writes one image to several radios at once, with one thread per port and one heap-allocated
 * Radio per port, each holding that port's port object, protocol and working image. WriteFleet
 * builds every Radio first, then starts a CRadioRun thread for each. It waits in 50 ms steps so
 * that a stop can be turned into an Abort of every protocol, then joins the threads and returns
 * the results in port order. Each run keeps a write backup, opens the port, and tries the write
 * and reset at least once. When verify is set, it then waits for the radio to restart and reads
 * the radio back for JudgeReadBack. The observer hears progress and endings from several threads.
 */
#include "FleetWrite.h"

#include "TransferControl.h"
#include "app/Backups.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace velmar {
namespace {

using Clock = std::chrono::steady_clock;

// Hands every frame of one radio's port straight to its protocol on the port's monitor
// thread: the radio's worker waits on the protocol, never on this thread.
class CDirectDelivery final : public IWindowThread {
  public:
    explicit CDirectDelivery(CRadioProtocol& protocol) : protocol_(protocol) {}
    // Only packet messages are passed on; any other message is dropped but still reported as
    // posted.
    bool Post(WindowMessage message) override {
        if (message.number == WM_PACKET_RECEIVED) {
            protocol_.OnPacketReceived(std::move(message.frame));
        }
        return true;
    }
    // Runs the work on the calling thread at once, as there is no window thread to hand it to.
    bool RunAndWait(std::function<void()> work) override {
        work();
        return true;
    }

  private:
    CRadioProtocol& protocol_;
};

// One radio's port, protocol and working image; they stay put while its thread runs, so
// that a stop can abort the protocol from the calling thread.
struct Radio {
    // Members are built in declaration order: port and work exist before protocol takes them, and
    // protocol exists before delivery. The receiver is added before any Open, so the monitor has
    // somewhere to deliver its first frame.
    Radio(const RadioImage& image, const ProtocolTiming& timing)
        : work(image), protocol(port, work, timing), delivery(protocol) {
        port.AddReceiver(&delivery, WM_PACKET_RECEIVED);
    }
    ~Radio() { port.Close(); } // the monitor ends before the delivery goes
    Radio(const Radio&) = delete;
    Radio& operator=(const Radio&) = delete;

    CCommPort port;
    RadioImage work;
    CRadioProtocol protocol;
    CDirectDelivery delivery;
    FleetRadioResult result;
};

// Sleeps in slices of at most 20 ms, so a stop is noticed within about that time. Returns true
// when the whole pause passed, and false as soon as stop is set, including when it was already
// set.
bool SleepUnlessStopped(Clock::duration pause, const std::atomic<bool>& stop) {
    const auto end = Clock::now() + pause;
    while (!stop.load()) {
        const auto now = Clock::now();
        if (now >= end) {
            return true;
        }
        std::this_thread::sleep_for(
            std::min<Clock::duration>(end - now, std::chrono::milliseconds(20)));
    }
    return false;
}

// Builds the disconnected text, then the port's status text, then the system reason in parentheses
// when there is one.
std::string PortFailure(CCommPort& port) {
    std::string text = std::string(kDisconnectedText) + " " + port.GetStatusText(port.GetStatus());
    const std::string reason = port.SystemReason();
    if (!reason.empty()) {
        text += " (" + reason + ")";
    }
    return text;
}

// Reuses a port that is open and monitored. Otherwise it closes the port, which also clears a lost
// line, and opens it afresh with the port itself as owner. A half-opened port is closed again so
// the next try starts clean.
bool PortReady(CCommPort& port, const std::string& name, std::uint32_t baud) {
    if (port.IsOpen() && port.IsMonitoring()) {
        return true;
    }
    port.Close();
    if (port.Open(name, baud) && port.StartMonitoring(&port)) {
        return true;
    }
    port.Close();
    return false;
}

class CRadioRun {
  public:
    CRadioRun(Radio& radio, std::size_t index, const RadioImage& image, const FleetOptions& options,
              IFleetObserver& observer, const std::atomic<bool>& stop)
        : radio_(radio), index_(index), image_(image), options_(options), observer_(observer),
          stop_(stop) {}

    void Run() {
        const auto start = Clock::now();
        Body();
        FleetRadioResult& result = radio_.result;
        // Whatever failed first, a stop turns an unfinished radio into Stopped with no failure
        // text; a radio that succeeded keeps its outcome.
        if (!result.Succeeded() && stop_.load()) {
            result.outcome = FleetOutcome::Stopped;
            result.failure.clear();
        }
        // The port is closed before the observer hears that this radio has ended.
        radio_.port.Close();
        result.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        observer_.OnProgress(index_, FleetPhase::Done, 100);
        observer_.OnFinished(index_, result);
    }

  private:
    // An empty backupFolder means the default folder. On failure the path stays as it was, and
    // only the first backup error is kept.
    void Keep(BackupKind kind, const RadioImage& image, std::filesystem::path& path) {
        const BackupResult backup = KeepBackupIn(
            options_.backupFolder.empty() ? BackupFolder() : options_.backupFolder, image, kind,
            std::chrono::system_clock::now(), kBackupsKept, PortLabel(radio_.result.port));
        if (backup.Kept()) {
            path = backup.path;
        } else if (radio_.result.backupError.empty()) {
            radio_.result.backupError = backup.error;
        }
    }

    void Fail(std::string text) {
        radio_.result.outcome = FleetOutcome::Failed;
        radio_.result.failure = std::move(text);
    }

    void Body() {
        FleetRadioResult& result = radio_.result;
        // The write backup is tried before any stop check, so it is attempted even for a radio
        // stopped at once.
        Keep(BackupKind::Write, image_, result.writeBackup);
        if (stop_.load()) {
            return;
        }
        if (!PortReady(radio_.port, result.port, options_.baud)) {
            Fail(PortFailure(radio_.port));
            return;
        }
        std::int64_t code = kWriteFailed;
        // At least one attempt runs even when writeAttempts is zero or negative. A later attempt
        // is skipped on a stop or when the port cannot be reopened, and then the previous
        // attempt's code stands.
        for (int attempt = 0; attempt < std::max(1, options_.writeAttempts); ++attempt) {
            if (attempt > 0 &&
                (stop_.load() || !PortReady(radio_.port, result.port, options_.baud))) {
                break;
            }
            code = WriteOnce();
            if (code == kNoRadio) {
                break;
            }
        }
        // A lost line is reported as disconnected rather than with the protocol's code.
        if (code != kNoRadio) {
            Fail(radio_.port.LineLost() ? std::string(kDisconnectedText)
                                        : TransferResultText(code));
            return;
        }
        if (!options_.verify) {
            result.outcome = FleetOutcome::Written;
            return;
        }
        const ReadBackResult back = ReadBack();
        // The read image is backed up only when every block came back, but an incomplete read
        // still goes to JudgeReadBack.
        if (back.complete) {
            Keep(BackupKind::Read, radio_.work, result.readBackup);
        }
        const VerifyOutcome verdict = JudgeReadBack(back, image_, radio_.work);
        if (verdict.ok) {
            result.outcome = FleetOutcome::Verified;
        } else {
            Fail(verdict.text);
        }
    }

    // The window's write and its reset follow-up; kNoRadio stands for success.
    std::int64_t WriteOnce() {
        // Percent counts finished blocks; the last block reports exactly 100 only when kWriteBytes
        // is a whole number of blocks.
        CRadioProtocol& protocol = radio_.protocol;
        observer_.OnProgress(index_, FleetPhase::Writing, 0);
        if (!protocol.Handshake()) {
            return kHandshakeFailed;
        }
        // Each attempt starts from a fresh copy of the image in work, which is the image the
        // protocol was built on.
        radio_.work = image_;
        for (std::size_t address = kWriteFirst; address < kWriteFirst + kWriteBytes;
             address += kBlockSize) {
            if (!protocol.WriteBlock(static_cast<std::uint16_t>(address))) {
                return kWriteFailed;
            }
            observer_.OnProgress(
                index_, FleetPhase::Writing,
                static_cast<int>((address + kBlockSize - kWriteFirst) * 100 / kWriteBytes));
        }
        // A stop during the settle pause counts as a failed write.
        if (!SleepUnlessStopped(protocol.Timing().settlePause, stop_)) {
            return kWriteFailed;
        }
        if (!protocol.Handshake()) {
            return kHandshakeFailed;
        }
        // Success is reported as kNoRadio, the code Body treats as done.
        return protocol.ResetRadio() ? kNoRadio : kResetFailed;
    }

    // Waits for the radio to come back from its reset and reads what a read fetches; a read
    // cut short while it restarts is started over until the limit. A stop ends it at once.
    ReadBackResult ReadBack() {
        CRadioProtocol& protocol = radio_.protocol;
        const ReadBackTiming& timing = options_.readBack;
        observer_.OnProgress(index_, FleetPhase::Verifying, 0);
        // Clears the read range, so bytes left from the write cannot pass for bytes read back.
        std::fill(radio_.work.begin() + kReadFirst, radio_.work.begin() + kReadFirst + kReadBytes,
                  0);
        // The deadline is counted from before the restart pause, so the pause uses part of
        // comeBackLimit.
        const auto deadline = Clock::now() + timing.comeBackLimit;
        ReadBackResult result;
        // A stop during the pause returns with neither answered nor complete set.
        if (!SleepUnlessStopped(timing.restartPause, stop_)) {
            return result;
        }
        // Each pass either fails to reach the radio and waits retryPause, or reads the whole range
        // from the first block. A failed block sends the loop round again while time remains.
        while (!result.complete && Clock::now() < deadline && !stop_.load()) {
            if (!PortReady(radio_.port, radio_.result.port, options_.baud) ||
                !protocol.Handshake()) {
                SleepUnlessStopped(timing.retryPause, stop_);
                continue;
            }
            // answered stays true once any handshake succeeded. complete holds only if no block
            // fails.
            result.answered = true;
            result.complete = true;
            for (std::size_t address = kReadFirst; address < kReadFirst + kReadBytes;
                 address += kBlockSize) {
                if (!protocol.ReadBlock(static_cast<std::uint16_t>(address))) {
                    result.complete = false;
                    break;
                }
                observer_.OnProgress(
                    index_, FleetPhase::Verifying,
                    static_cast<int>((address + kBlockSize - kReadFirst) * 100 / kReadBytes));
            }
        }
        return result;
    }

    Radio& radio_;
    std::size_t index_;
    const RadioImage& image_;
    const FleetOptions& options_;
    IFleetObserver& observer_;
    const std::atomic<bool>& stop_;
};

// Allows ASCII letters, digits, dot, dash and underscore.
bool LabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

} // namespace

std::string FleetResultText(const FleetRadioResult& result) {
    switch (result.outcome) {
    case FleetOutcome::Written:
        return "written";
    case FleetOutcome::Verified:
        return "verified";
    case FleetOutcome::Stopped:
        return "stopped";
    case FleetOutcome::Failed:
        break;
    }
    return result.failure.empty() ? std::string("failed") : result.failure;
}

// Only the first matching folder is cut, and only when something follows it. For example,
// "/dev/ttyUSB0" gives "ttyUSB0", while "/dev/" alone gives "-dev-". At most 64 characters are
// kept.
std::string PortLabel(std::string_view port) {
    constexpr std::size_t kMaxLabel = 64;
    for (std::string_view folder : {"/dev/serial/by-id/", "/dev/serial/by-path/", "/dev/"}) {
        if (port.starts_with(folder) && port.size() > folder.size()) {
            port.remove_prefix(folder.size());
            break;
        }
    }
    std::string label;
    for (const char c : port) {
        if (label.size() == kMaxLabel) {
            break;
        }
        // A slash becomes '-' and any other character outside the label set becomes '_', so
        // "usb:1" gives "usb_1".
        label += c == '/' ? '-' : LabelCharacter(c) ? c : '_';
    }
    // Leading dots would hide the file or name a folder.
    for (char& c : label) {
        if (c != '.') {
            break;
        }
        c = '_';
    }
    // An empty port name becomes "port".
    return label.empty() ? std::string("port") : label;
}

std::vector<FleetRadioResult> WriteFleet(const RadioImage& image,
                                         const std::vector<std::string>& ports,
                                         const FleetOptions& options, IFleetObserver& observer,
                                         const std::atomic<bool>& stop) {
    // Each Radio stays at one heap address for the whole call, since threads and its own delivery
    // refer to it.
    std::vector<std::unique_ptr<Radio>> radios;
    for (const std::string& port : ports) {
        radios.push_back(std::make_unique<Radio>(image, options.protocol));
        radios.back()->result.port = port;
    }
    std::mutex mutex;
    std::condition_variable ended;
    // Counts threads not yet ended. It is raised before a thread starts, so that thread's
    // decrement can never come first.
    std::size_t running = 0;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < radios.size(); ++i) {
        observer.OnProgress(i, FleetPhase::Waiting, 0);
        {
            std::lock_guard lock(mutex);
            ++running;
        }
        // When a thread cannot be started, that radio alone is reported with a system error and
        // the others carry on.
        try {
            // Captures the locals by reference; every thread is joined before WriteFleet returns.
            threads.emplace_back([&, i] {
                CRadioRun(*radios[i], i, image, options, observer, stop).Run();
                std::lock_guard lock(mutex);
                --running;
                ended.notify_all();
            });
        } catch (const std::system_error&) {
            {
                std::lock_guard lock(mutex);
                --running;
            }
            radios[i]->result.failure = "System error.";
            observer.OnFinished(i, radios[i]->result);
        }
    }
    {
        std::unique_lock lock(mutex);
        bool aborted = false;
        // Waits with a timeout because a stop arrives as a flag, not as a notification; the Abort
        // pass runs once.
        while (running > 0) {
            ended.wait_for(lock, std::chrono::milliseconds(50));
            if (!aborted && stop.load()) {
                // Every exchange under way fails at once; each radio then ends as stopped.
                for (const auto& radio : radios) {
                    radio->protocol.Abort();
                }
                aborted = true;
            }
        }
    }
    // Joined only after running reaches zero, when each thread has already left its run.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Results follow the order of ports, including radios whose thread never started.
    std::vector<FleetRadioResult> results;
    for (const auto& radio : radios) {
        results.push_back(radio->result);
    }
    return results;
}

} // namespace velmar
