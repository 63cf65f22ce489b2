/*
 * Runs the single-radio read and write commands in the terminal. Each parses an image path and an
 * optional port. RunTransfer then drives CTransferControl on an event loop on this thread, with
 * CCliHost in place of the window and the stop flag polled between messages. A read keeps a backup
 * of the radio's image and saves the decoded contents. A write loads and checks the file first,
 * keeps a backup of the prepared image and may verify afterwards; writes naming several ports go
 * to RunFleetWrite.
 */
#include "CliCommands.h"
#include "FleetCommands.h"
#include "StopSignals.h"
#include "TransferExtras.h"
#include "data/CopyCodec.h"
#include "data/ImageFile.h"
#include "data/Validation.h"
#include "link/CommPort.h"
#include "link/EventLoop.h"
#include "link/RadioProtocol.h"
#include "link/TerminalProgress.h"
#include "link/TransferControl.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>

namespace velmar::cli {
namespace {

// port stays empty when --port is not given, and ChoosePort then falls back to the saved serial
// settings.
struct TransferArgs {
    std::optional<std::string> port;
    std::string file;
};

// A later --port replaces an earlier one; the first argument not starting with "--" is the image
// path, and any further one is an error.
std::optional<TransferArgs> ParseTransferArgs(const Args& args, std::string& error) {
    TransferArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--port") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--port needs a device";
                return std::nullopt;
            }
            parsed.port = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            error = "unknown option '" + args[i] + "'";
            return std::nullopt;
        } else if (parsed.file.empty()) {
            parsed.file = args[i];
        } else {
            error = "too many arguments";
            return std::nullopt;
        }
    }
    if (parsed.file.empty()) {
        error = "missing image file";
        return std::nullopt;
    }
    return parsed;
}

// The port name plus the system's reason, if any; when that reason equals strerror's text for
// EACCES, a hint about group membership is added. The match is on message text, so it relies on
// SystemReason returning that same text.
std::string PortReason(const CCommPort& port) {
    std::string text = port.PortName();
    const std::string reason = port.SystemReason();
    if (!reason.empty()) {
        text += ": " + reason;
    }
    if (reason == std::strerror(EACCES)) {
        text += " (join the group that owns the device, usually dialout, and sign in again)";
    }
    return text;
}

// The window side of a transfer on the terminal: messages go to stderr, the editor is a
// plain EditorContents, and there is no probe timer.
class CCliHost final : public ITransferHost {
  public:
    // Contents and image are held by reference and changed in place by the transfer; the settings
    // are a copy.
    CCliHost(EditorContents& contents, RadioImage& image, PortSettings settings,
             const CCommPort& port)
        : contents_(contents), image_(image), settings_(std::move(settings)), port_(port) {}

    bool ValidateAll() override {
        // A failed validation is printed and marks the host as having complained, which makes
        // RunTransfer report failure.
        if (const auto failure = velmar::ValidateAll(contents_)) {
            Show(*failure);
            return false;
        }
        return true;
    }
    void PrepareForWrite() override { velmar::PrepareForWrite(contents_, image_); }
    void DecodeHighCopy() override {
        // decoded_ is how RunTransfer tells that a read got as far as decoding the radio's high
        // copy into the contents.
        DecodeCopy(image_, Copy::High, contents_);
        decoded_ = true;
    }
    void ShowNotify(const std::string& text) override { Show(text); }
    // The terminal has room for what the window cannot show: why the port is gone.
    void ShowDisconnected(const std::string& text) override {
        // The reason goes at the end of the first line, before any further lines: "Lost\nRetry"
        // becomes "Lost (PORT: reason)\nRetry". With no newline, find gives npos and min clamps it
        // to the length, so the reason is appended.
        const auto lineEnd = std::min(text.find('\n'), text.size());
        Show(text.substr(0, lineEnd) + " (" + PortReason(port_) + ")" + text.substr(lineEnd));
    }
    void ShowProgress() override {}
    void SetStatusLight(bool) override {}
    void StartProbeTimer() override {}
    void StopProbeTimer() override {}
    bool ProbeTimerRunning() const override { return true; } // there is none to restart
    PortSettings GetPortSettings() override { return settings_; }

    bool Complained() const { return complained_; }
    bool Decoded() const { return decoded_; }

  private:
    // Every message counts as a complaint, notices included, so any message during a transfer
    // turns its result into failure.
    void Show(const std::string& text) {
        std::cerr << "velmar-cli: " << text << '\n';
        complained_ = true;
    }
    EditorContents& contents_;
    RadioImage& image_;
    PortSettings settings_;
    const CCommPort& port_;
    bool complained_ = false;
    bool decoded_ = false;
};

struct TransferEnd {
    bool ok = false;
    int signal = 0; // the signal that stopped the transfer; 0 when none did
};

// Runs one command of the transfer control to its end on this thread. ok when the transfer
// succeeded without a message.
TransferEnd RunTransfer(bool write, const PortSettings& settings, EditorContents& contents,
                        RadioImage& image, const CStopSignals& stop) {
    using namespace std::chrono_literals;
    // The port posts received packets to the loop as WM_PACKET_RECEIVED, and the loop's handler
    // passes every message to the control.
    CEventLoop loop;
    CCommPort port;
    CRadioProtocol protocol(port, image);
    CTerminalProgress progress;
    CCliHost host(contents, image, settings, port);
    CTransferControl control(protocol, loop, progress, host);
    loop.SetHandler([&](WindowMessage& message) { control.HandleMessage(message); });
    port.AddReceiver(&loop, WM_PACKET_RECEIVED);

    // A failed open still returns any caught signal, so the caller reports an interruption rather
    // than a plain failure.
    if (!port.Open(settings.name, settings.baud)) {
        std::cerr << "velmar-cli: " << kDisconnectedText << " "
                  << port.GetStatusText(port.GetStatus()) << " (" << PortReason(port) << ")\n";
        return {false, stop.Caught()};
    }
    if (!port.StartMonitoring(&port)) {
        std::cerr << "velmar-cli: " << port.GetStatusText(port.GetStatus()) << " ("
                  << PortReason(port) << ")\n";
        port.Close();
        return {false, stop.Caught()};
    }
    // Opening the port here stands in for the window's first probe.
    control.SetProbeHasRun(true);
    // If a signal came before the port was ready, no command is started and the wait below ends at
    // once.
    if (stop.Caught() == 0) {
        if (write) {
            control.WriteCommand();
        } else {
            control.ReadCommand();
        }
    }
    // A signal arrives without a message; look for one every few milliseconds.
    while (!loop.RunUntil([&] { return !control.Busy() || stop.Caught() != 0; }, 50ms)) {
    }
    if (const int signal = stop.Caught(); signal != 0) {
        // The workers fail at once and end; the port goes before we wait for them.
        protocol.Abort();
        port.Close();
        loop.Shutdown();
        return {false, signal};
    }
    const bool lost = port.LineLost();
    port.Close();
    loop.Shutdown();
    // Success needs no message from the host, at least one started transfer and, for a read, the
    // high copy decoded. A read that started but ended before decoding gives false even with no
    // message.
    const bool done =
        !host.Complained() && control.TransfersStarted() > 0 && (write || host.Decoded());
    if (lost) {
        // A line that went after the last block was read, or after the reset was
        // acknowledged, takes nothing away.
        if (done) {
            std::cerr << "velmar-cli: warning: the serial port went away after the transfer had "
                         "finished ("
                      << PortReason(port) << ")\n";
        } else {
            std::cerr << "velmar-cli: " << kDisconnectedText << " (" << PortReason(port) << ")\n";
        }
    }
    // signal is 0 here, since an interruption returned above.
    return {done, 0};
}

// An explicit --port always uses 9600 baud; otherwise both name and baud come from the saved
// settings.
PortSettings ChoosePort(const TransferArgs& args) {
    if (args.port) {
        return PortSettings{*args.port, 9600};
    }
    return ReadSerialPortSettings();
}

} // namespace

int RunRead(const Args& args) {
    std::string error;
    const auto parsed = ParseTransferArgs(args, error);
    if (!parsed) {
        return UsageError(error);
    }
    const CStopSignals stop;
    EditorContents contents;
    RadioImage image{};
    const TransferEnd end = RunTransfer(false, ChoosePort(*parsed), contents, image, stop);
    if (end.signal != 0) {
        std::cerr << "velmar-cli: interrupted (" << SignalName(end.signal)
                  << "); nothing was saved\n";
        return StoppedExitCode(end.signal);
    }
    if (!end.ok) {
        return kExitFailed;
    }
    // The backup is of the raw image read from the radio and is kept before the file is saved, so
    // it exists even if saving fails.
    ReportBackup(KeepBackup(image, BackupKind::Read));
    RadioImage file{};
    // The file is built from the contents decoded from the radio's high copy, encoded as the low
    // copy into a fresh zeroed image.
    EncodeCopy(contents, Copy::Low, file);
    if (const auto failure = SaveImageFile(parsed->file, file)) {
        std::cerr << "velmar-cli: " << *failure << '\n';
        return kExitUsage;
    }
    std::cout << "Read the radio into " << parsed->file << '\n';
    return kExitOk;
}

// Returns nothing on success, else the exit status: kExitUsage when the file cannot be loaded,
// kExitFailed when its contents fail validation. image stays as loaded; prepared starts as a copy
// of it and is then made ready for writing.
std::optional<int> LoadImageToWrite(const std::string& path, RadioImage& image,
                                    EditorContents& contents, RadioImage& prepared) {
    if (const auto failure = LoadImageFile(path, image)) {
        std::cerr << "velmar-cli: " << *failure << '\n';
        return kExitUsage;
    }
    DecodeCopy(image, Copy::Low, contents);
    if (const auto failure = ValidateAll(contents)) {
        std::cerr << "velmar-cli: " << *failure << '\n';
        return kExitFailed;
    }
    prepared = image;
    PrepareForWrite(contents, prepared);
    return std::nullopt;
}

int RunWrite(const Args& args) {
    if (IsFleetWrite(args)) {
        return RunFleetWrite(args);
    }
    // --verify: read the radio back after the write and compare.
    Args rest;
    // Every --verify is removed wherever it stands, and verify is set when any was: "--verify
    // IN.bin --verify" leaves just IN.bin.
    for (const std::string& arg : args) {
        if (arg != "--verify") {
            rest.push_back(arg);
        }
    }
    const bool verify = rest.size() != args.size();
    std::string error;
    const auto parsed = ParseTransferArgs(rest, error);
    if (!parsed) {
        return UsageError(error);
    }
    RadioImage image{};
    EditorContents contents;
    RadioImage written{};
    if (const auto status = LoadImageToWrite(parsed->file, image, contents, written)) {
        return *status;
    }
    // The backup is of the prepared image, taken before the radio is touched.
    ReportBackup(KeepBackup(written, BackupKind::Write));
    const CStopSignals stop;
    // The loaded image and contents go to the transfer, whose host prepares them when the control
    // asks; written stays untouched for the comparison afterwards.
    const TransferEnd end = RunTransfer(true, ChoosePort(*parsed), contents, image, stop);
    if (end.signal != 0) {
        std::cerr << "velmar-cli: interrupted (" << SignalName(end.signal)
                  << "); the radio may be partly written\n";
        return StoppedExitCode(end.signal);
    }
    if (!end.ok) {
        return kExitFailed;
    }
    std::cout << "Wrote " << parsed->file << " to the radio\n";
    if (!verify) {
        return kExitOk;
    }
    int signal = 0;
    // The port is chosen again the same way and the same stop signals are polled; the verify
    // result becomes the exit status.
    const int verified = VerifyWrite(
        ChoosePort(*parsed), written, [&stop] { return stop.Caught(); }, signal);
    if (signal != 0) {
        std::cerr << "velmar-cli: interrupted (" << SignalName(signal)
                  << "); the write was not verified\n";
        return StoppedExitCode(signal);
    }
    return verified;
}

} // namespace velmar::cli
