#pragma once

#include "CommPort.h"
#include "Progress.h"
#include "RadioProtocol.h"
#include "WindowThread.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace velmar {

// Result codes a transfer or check thread posts as WM_TRANSFER_RESULT.
enum TransferResult : std::int64_t {
    kReadFailed = 0,
    kWriteFailed = 1,
    kHandshakeFailed = 2,
    kResetFailed = 3,
    kNoRadio = 4,
};
// The text shown for a result code; empty for kNoRadio and unknown codes.
std::string TransferResultText(std::int64_t code);

inline constexpr const char* kDisconnectedText = "The serial port is disconnected.";
// The second line of a write's failure once blocks of it went out but not all of them.
inline constexpr const char* kPartlyWrittenText =
    "The radio may now hold part of the new data; write it again.";

// Private messages of the link, routed to CTransferControl::HandleMessage with the others.
inline constexpr std::uint32_t WM_LINK_STATUS_LIGHT = 1726;  // param 1 connected, 0 not
inline constexpr std::uint32_t WM_LINK_RESTART_TIMER = 1727; // a transfer ended

struct PortSettings {
    std::string name = "COM1";
    std::uint32_t baud = 9600;
};
// "ComPort" and "Baud Rate" of "SerialPort.dll", with the program's defaults.
PortSettings ReadSerialPortSettings();
// The leading decimal digits of text as a number; 0 when there are none.
std::uint32_t LeadingNumber(const std::string& text);

// What the window provides to the transfers. Every call is made on the window thread.
class ITransferHost {
  public:
    virtual ~ITransferHost() = default;
    virtual bool ValidateAll() = 0; // shows its own messages
    virtual void PrepareForWrite() = 0;
    virtual void DecodeHighCopy() = 0;
    virtual void ShowNotify(const std::string& text) = 0;       // caption "Notify"
    virtual void ShowDisconnected(const std::string& text) = 0; // application title as caption
    // Shows the progress window modally until a transfer closes it (may return at once).
    virtual void ShowProgress() = 0;
    virtual void SetStatusLight(bool connected) = 0;
    virtual void StartProbeTimer() = 0;
    virtual void StopProbeTimer() = 0;
    virtual bool ProbeTimerRunning() const = 0;
    virtual PortSettings GetPortSettings() = 0;
    virtual void SyncControls() {}
};

// The read and write commands, their transfer threads, the automatic repeat of a failed write
// and the connection probe. Lives on the window thread; the window routes every message of
// the link to HandleMessage. Only one worker converses with the radio at a time, in the order
// they were started: each passes the protocol's conversation gate for its whole run.
class CTransferControl {
  public:
    CTransferControl(CRadioProtocol& protocol, IWindowThread& window, IProgress& progress,
                     ITransferHost& host);
    ~CTransferControl();
    CTransferControl(const CTransferControl&) = delete;
    CTransferControl& operator=(const CTransferControl&) = delete;

    void ReadCommand();
    void WriteCommand();
    void OnTransferResult(std::int64_t code);
    void RunProbe();
    // The probe timer's tick: RunProbe with the probe-has-run flag around it.
    void OnTimer();
    // True when the message was one of the link's.
    bool HandleMessage(WindowMessage& message);

    bool Busy() const { return transferRunning_ || checkRunning_; }
    // A read or write (with its repeat and reset) is under way; the probe's check is not one.
    bool TransferRunning() const { return transferRunning_; }
    bool ProbeHasRun() const { return probeHasRun_; }
    void SetProbeHasRun(bool value) { probeHasRun_ = value; }
    bool WriteRetryPending() const { return writeRetry_; }
    // The result codes posted so far, in order (for the command line's outcome).
    const std::vector<std::int64_t>& Results() const { return results_; }
    std::size_t TransfersStarted() const { return transfersStarted_; }

  private:
    enum class Job { Read, Write };
    bool StartTransfer(Job job);
    // Shows the progress window until the transfer closes it, then handles the results that
    // arrived meanwhile: a repeat must not show its window from inside the first one's loop.
    void ShowProgressThenResults();
    void ReapTransfer();
    void ReapCheck();
    void RestartTimerIfStopped();
    // Worker bodies; each runs on its own thread.
    void ReadTransfer();
    bool WriteTransfer();
    void ResetFollowUp();
    void ConnectionCheck();
    void PostResult(std::int64_t code);
    void PostEnded(std::int64_t id);
    void PostRestartTimer();
    // text, with kPartlyWrittenText on a second line when a write stopped part-way.
    std::string WriteFailureText(std::string text) const;

    CRadioProtocol& protocol_;
    IWindowThread& window_;
    IProgress& progress_;
    ITransferHost& host_;

    bool probeHasRun_ = false;
    bool writeRetry_ = false;
    bool transferRunning_ = false;
    bool checkRunning_ = false;
    bool progressShown_ = false;
    std::vector<std::int64_t> deferredResults_;
    std::int64_t transferId_ = 0;
    std::size_t transfersStarted_ = 0;
    std::thread transfer_;
    std::thread check_;
    std::vector<std::int64_t> results_;
    Job lastJob_ = Job::Read;
    // Set by the write worker from its first block until its last was answered.
    std::atomic<bool> partlyWritten_{false};
};

} // namespace velmar
