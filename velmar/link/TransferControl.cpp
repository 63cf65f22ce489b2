/*
 * Runs the radio's read and write commands on worker threads while their state stays on the window
 * thread. A command takes a conversation ticket and starts a worker that handshakes and moves the
 * radio image block by block; workers report back only by posting messages or through RunAndWait,
 * and HandleMessage routes these to OnTransferResult, the status light, the probe timer and the
 * reaping of finished threads. The probe timer's tick reopens the port and starts a separate check
 * thread that handshakes. A failed write is repeated once after a fresh probe.
 */
#include "TransferControl.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

namespace velmar {

namespace {

constexpr std::uint16_t kReadStart = 0x0250;
constexpr std::uint16_t kReadLast = 0x03E8;
constexpr std::uint16_t kWriteStart = 0x0080;
constexpr std::uint16_t kWriteLast = 0x03E8;
// Transfer ids start at 1, so the check's id 0 never matches a transfer.
constexpr std::int64_t kCheckThread = 0;

} // namespace

std::string TransferResultText(std::int64_t code) {
    switch (code) {
    case kReadFailed:
        return "Read failed";
    case kWriteFailed:
        return "Write failed";
    case kHandshakeFailed:
        return "Handshaking failed";
    case kResetFailed:
        return "Reset failed";
    default:
        return {};
    }
}

// "115200 baud" gives 115200 and "abc" gives 0; as the value is at most 0xFFFFFFFF before each
// multiply, the 64-bit sum cannot overflow, and "4294967296" yields 0.
std::uint32_t LeadingNumber(const std::string& text) {
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) {
            return 0; // no rate is that large; treat it as no number
        }
    }
    return static_cast<std::uint32_t>(value);
}

CTransferControl::CTransferControl(CRadioProtocol& protocol, IWindowThread& window,
                                   IProgress& progress, ITransferHost& host)
    : protocol_(protocol), window_(window), progress_(progress), host_(host) {}

CTransferControl::~CTransferControl() {
    // Every wait of a worker is bounded, so these end once the window has served or refused
    // their requests.
    if (transfer_.joinable()) {
        transfer_.join();
    }
    if (check_.joinable()) {
        check_.join();
    }
}

void CTransferControl::PostResult(std::int64_t code) {
    window_.Post(WindowMessage{WM_TRANSFER_RESULT, code, nullptr});
}

void CTransferControl::PostEnded(std::int64_t id) {
    window_.Post(WindowMessage{WM_LINK_THREAD_ENDED, id, nullptr});
}

void CTransferControl::PostRestartTimer() {
    window_.Post(WindowMessage{WM_LINK_RESTART_TIMER, 0, nullptr});
}

void CTransferControl::RestartTimerIfStopped() {
    if (!host_.ProbeTimerRunning()) {
        host_.StartProbeTimer();
    }
}

bool CTransferControl::HandleMessage(WindowMessage& message) {
    switch (message.number) {
    case WM_PACKET_RECEIVED:
        protocol_.OnPacketReceived(std::move(message.frame));
        return true;
    case WM_TRANSFER_RESULT:
        OnTransferResult(message.param);
        return true;
    case WM_LINK_STATUS_LIGHT:
        host_.SetStatusLight(message.param != 0);
        return true;
    case WM_LINK_RESTART_TIMER:
        RestartTimerIfStopped();
        return true;
    case WM_LINK_THREAD_ENDED:
        // An ended message carrying an older id is ignored, since StartTransfer already joined
        // that thread.
        if (message.param == kCheckThread) {
            ReapCheck();
        } else if (message.param == transferId_) {
            ReapTransfer();
        }
        return true;
    default:
        return false;
    }
}

void CTransferControl::ReapTransfer() {
    if (transfer_.joinable()) {
        transfer_.join();
    }
    transferRunning_ = false;
}

void CTransferControl::ReapCheck() {
    if (check_.joinable()) {
        check_.join();
    }
    checkRunning_ = false;
}

bool CTransferControl::StartTransfer(Job job) {
    // The previous transfer has posted its result and is about to end.
    ReapTransfer();
    const std::int64_t id = ++transferId_;
    lastJob_ = job;
    transferRunning_ = true;
    progress_.Begin();
    ++transfersStarted_;
    // The ticket is taken here on the window thread, so the gate serves workers in the order they
    // were started, not the order their threads begin running.
    const std::uint64_t ticket = protocol_.Conversation().TakeTicket();
    try {
        transfer_ = std::thread([this, id, job, ticket] {
            {
                CConversationGate::Turn talk(protocol_.Conversation(), ticket);
                if (job == Job::Read) {
                    ReadTransfer();
                } else if (WriteTransfer()) {
                    ResetFollowUp();
                }
            }
            PostEnded(id);
        });
    } catch (const std::system_error&) {
        protocol_.Conversation().Abandon(ticket);
        transferRunning_ = false;
        writeRetry_ = false;
        host_.ShowNotify("System error.");
        RestartTimerIfStopped();
        return false;
    }
    return true;
}

void CTransferControl::ReadCommand() {
    if (transferRunning_) {
        return;
    }
    writeRetry_ = false;
    if (!protocol_.Port().IsOpen()) {
        host_.ShowDisconnected(kDisconnectedText);
        return;
    }
    host_.StopProbeTimer();
    if (StartTransfer(Job::Read)) {
        ShowProgressThenResults();
    }
}

void CTransferControl::WriteCommand() {
    if (transferRunning_) {
        return;
    }
    // probeHasRun_ starts false and OnTimer clears it during its probe, so a write does nothing
    // until a tick has completed.
    if (probeHasRun_) {
        host_.StopProbeTimer();
        if (host_.ValidateAll()) {
            if (protocol_.Port().IsOpen()) {
                // The first failure of this write is then silent and repeated once by
                // OnTransferResult.
                writeRetry_ = true;
                if (StartTransfer(Job::Write)) {
                    ShowProgressThenResults();
                }
            } else {
                host_.ShowDisconnected(kDisconnectedText);
            }
        }
    }
    RestartTimerIfStopped();
}

void CTransferControl::ShowProgressThenResults() {
    progressShown_ = true;
    host_.ShowProgress();
    progressShown_ = false;
    std::vector<std::int64_t> deferred;
    // Swapping empties deferredResults_ before the codes are handled, so results of a repeat
    // started from here collect in a fresh list.
    deferred.swap(deferredResults_);
    for (const std::int64_t code : deferred) {
        OnTransferResult(code);
    }
}

void CTransferControl::OnTransferResult(std::int64_t code) {
    if (code == kNoRadio) {
        return;
    }
    if (progressShown_) {
        deferredResults_.push_back(code);
        return;
    }
    // results_ records every code but kNoRadio, including the silent first failure of a write.
    results_.push_back(code);
    if (!writeRetry_) {
        const std::string text = TransferResultText(code);
        if (!text.empty()) {
            host_.ShowNotify(WriteFailureText(text));
        }
    }
    // A trace: a write fails its handshake and posts kHandshakeFailed; with writeRetry_ set no
    // notice is shown, the flag is cleared, RunProbe (when it starts a check) takes its ticket
    // before the repeat's, and the repeat runs; if that fails too, "Handshaking failed" is shown,
    // with kPartlyWrittenText when a write stopped part-way.
    if (probeHasRun_ && writeRetry_) {
        writeRetry_ = false;
        RunProbe();
        host_.StopProbeTimer();
        if (host_.ValidateAll()) {
            if (protocol_.Port().IsOpen()) {
                if (StartTransfer(Job::Write)) {
                    ShowProgressThenResults();
                }
            } else {
                host_.ShowDisconnected(WriteFailureText(kDisconnectedText));
            }
        }
    }
    RestartTimerIfStopped();
}

std::string CTransferControl::WriteFailureText(std::string text) const {
    // partlyWritten_ stays set after a write stopped part-way, until a later write has all its
    // blocks answered.
    if (lastJob_ == Job::Write && partlyWritten_.load()) {
        text += "\n";
        text += kPartlyWrittenText;
    }
    return text;
}

void CTransferControl::OnTimer() {
    probeHasRun_ = false;
    RunProbe();
    probeHasRun_ = true;
}

void CTransferControl::RunProbe() {
    if (checkRunning_) {
        return;
    }
    host_.SyncControls();
    const PortSettings settings = host_.GetPortSettings();
    CCommPort& port = protocol_.Port();
    port.Open(settings.name, settings.baud, 0, 8, 1.0); // an open port stays as it is
    // Monitoring is started once per opened port; when it cannot start, the port is closed and its
    // status text shown.
    if (port.IsOpen() && !port.IsMonitoring() && !port.StartMonitoring(&port)) {
        const std::string text = port.GetStatusText(port.GetStatus());
        port.Close();
        host_.SetStatusLight(false);
        host_.ShowDisconnected(text);
        return;
    }
    std::this_thread::sleep_for(protocol_.Timing().settlePause);
    // Assigning to a std::thread that is still joinable calls std::terminate, so the last check is
    // joined first.
    ReapCheck();
    checkRunning_ = true;
    const std::uint64_t ticket = protocol_.Conversation().TakeTicket();
    try {
        check_ = std::thread([this, ticket] {
            {
                CConversationGate::Turn talk(protocol_.Conversation(), ticket);
                ConnectionCheck();
            }
            PostEnded(kCheckThread);
        });
    } catch (const std::system_error&) {
        protocol_.Conversation().Abandon(ticket);
        checkRunning_ = false; // the next tick tries again
    }
}

void CTransferControl::ConnectionCheck() {
    // Runs on the check thread, so the light is posted rather than set through the host, whose
    // calls belong to the window thread.
    if (protocol_.Handshake()) {
        window_.Post(WindowMessage{WM_LINK_STATUS_LIGHT, 1, nullptr});
        return;
    }
    // A port whose device vanished was closed by the probe's reopen, yet its light may still
    // show the radio that answered before; a closed port always means the not-connected look.
    if (protocol_.Port().IsOpen()) {
        protocol_.Port().Close();
    }
    window_.Post(WindowMessage{WM_LINK_STATUS_LIGHT, 0, nullptr});
    PostResult(kNoRadio);
}

void CTransferControl::ReadTransfer() {
    RadioImage& image = protocol_.Image();
    // Zeroing first means a failed read leaves zeros in every block not yet read, never data of an
    // earlier read.
    image.fill(0);
    if (!protocol_.Handshake()) {
        progress_.Close();
        PostResult(kHandshakeFailed);
        PostRestartTimer();
        return;
    }
    progress_.SetPosition(0);
    progress_.SetTitle("Reading...");
    for (unsigned address = kReadStart; address <= kReadLast; address += kBlockSize) {
        const bool answered = protocol_.ReadBlock(static_cast<std::uint16_t>(address));
        progress_.SetPosition(static_cast<int>((address - kReadStart) * 100 / kReadBytes));
        if (!answered) {
            progress_.Close();
            PostResult(kReadFailed);
            return;
        }
    }
    std::this_thread::sleep_for(protocol_.Timing().settlePause);
    progress_.Close();
    // DecodeHighCopy goes through RunAndWait because host calls belong to the window thread; the
    // timer restart is posted only after it has run.
    window_.RunAndWait([this] { host_.DecodeHighCopy(); });
    PostRestartTimer();
}

bool CTransferControl::WriteTransfer() {
    if (!protocol_.Handshake()) {
        PostRestartTimer();
        progress_.Close();
        PostResult(kHandshakeFailed);
        return false;
    }
    if (!window_.RunAndWait([this] { host_.PrepareForWrite(); })) {
        // Without the window the image would go out unprepared.
        PostRestartTimer();
        progress_.Close();
        PostResult(kWriteFailed);
        return false;
    }
    progress_.SetPosition(0);
    progress_.SetTitle("Writing...");
    // Set before the first block, so a failure at any block, the first included, adds
    // kPartlyWrittenText.
    partlyWritten_ = true;
    for (unsigned address = kWriteStart; address <= kWriteLast; address += kBlockSize) {
        const bool answered = protocol_.WriteBlock(static_cast<std::uint16_t>(address));
        progress_.SetPosition(static_cast<int>((address - kWriteStart) * 100 / kWriteBytes));
        if (!answered) {
            PostRestartTimer();
            progress_.Close();
            PostResult(kWriteFailed);
            return false;
        }
    }
    partlyWritten_ = false;
    std::this_thread::sleep_for(protocol_.Timing().settlePause);
    progress_.Close();
    return true;
}

// The reset gets a handshake of its own; a failed one posts its code without a timer restart,
// which OnTransferResult then does.
void CTransferControl::ResetFollowUp() {
    if (!protocol_.Handshake()) {
        PostResult(kHandshakeFailed);
        return;
    }
    const bool acknowledged = protocol_.ResetRadio();
    PostRestartTimer();
    if (!acknowledged) {
        PostResult(kResetFailed);
    }
}

} // namespace velmar
