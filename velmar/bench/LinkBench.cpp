// Prints how long a read and a write take against the simulated radio paced at a real line
// rate, next to the time the bytes need on the wire, and the CPU the probe uses while no
// radio answers.
#include "SimRadio.h"
#include "data/CopyCodec.h"
#include "data/EditorContents.h"
#include "link/CommPort.h"
#include "link/EventLoop.h"
#include "link/RadioProtocol.h"
#include "link/TransferControl.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

using namespace velmar;
using Clock = std::chrono::steady_clock;

// Swallows progress so nothing is drawn during a transfer.
class NullProgress final : public IProgress {
  public:
    void SetTitle(const std::string&) override {}
    void SetPosition(int) override {}
    void Close() override {}
};

// A host that accepts every check; notify and disconnect texts are collected in messages, and a
// non-empty messages makes PrintTransfer mark the run FAILED.
class BenchHost final : public ITransferHost {
  public:
    BenchHost(RadioImage& image, std::string port) : image_(image), port_(std::move(port)) {}
    bool ValidateAll() override { return true; }
    // Works on the same image the protocol reads and writes, through the reference shared with
    // Rig.
    void PrepareForWrite() override { velmar::PrepareForWrite(contents_, image_); }
    void DecodeHighCopy() override { DecodeCopy(image_, Copy::High, contents_); }
    void ShowNotify(const std::string& text) override { messages += text + "; "; }
    void ShowDisconnected(const std::string& text) override { messages += text + "; "; }
    void ShowProgress() override {}
    void SetStatusLight(bool) override {}
    void StartProbeTimer() override {}
    void StopProbeTimer() override {}
    bool ProbeTimerRunning() const override { return true; }
    // The simulator's port at a fixed 9600, whatever --baud sets for the simulator's pacing.
    PortSettings GetPortSettings() override { return {port_, 9600}; }
    std::string messages;

  private:
    RadioImage& image_;
    std::string port_;
    EditorContents contents_;
};

struct Rig {
    // Members are built in declaration order, so sim, loop, port and image exist before protocol
    // takes port and image. Host and control are made in the body because they need the started
    // simulator's path.
    explicit Rig(SimFaults faults) : sim(faults), protocol(port, image) {
        std::string error;
        if (!sim.Start(error)) {
            std::fprintf(stderr, "velmar-link-bench: %s\n", error.c_str());
            std::exit(1);
        }
        host = std::make_unique<BenchHost>(image, sim.SlavePath());
        control = std::make_unique<CTransferControl>(protocol, loop, progress, *host);
        loop.SetHandler([this](WindowMessage& m) { control->HandleMessage(m); });
        // Received packets reach the loop as WM_PACKET_RECEIVED, and the handler above passes each
        // message to control.
        port.AddReceiver(&loop, WM_PACKET_RECEIVED);
    }
    ~Rig() {
        // Waits up to 60 s for a transfer still in progress, then closes the port before the loop
        // shuts down.
        loop.RunUntil([this] { return !control->Busy(); }, std::chrono::seconds(60));
        port.Close();
        loop.Shutdown();
    }
    double Run(bool write) {
        // The port is opened on the first run and reused by the next, so opening is never part of
        // a timed figure.
        if (!port.IsOpen() && (!port.Open(sim.SlavePath(), 9600) || !port.StartMonitoring(&port))) {
            std::fprintf(stderr, "velmar-link-bench: cannot open %s\n", sim.SlavePath().c_str());
            std::exit(1);
        }
        control->SetProbeHasRun(true);
        const auto start = Clock::now();
        write ? control->WriteCommand() : control->ReadCommand();
        // No time limit: returns only when control is no longer busy.
        loop.RunUntil([this] { return !control->Busy(); });
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    CSimRadio sim;
    CEventLoop loop;
    CCommPort port;
    RadioImage image{};
    CRadioProtocol protocol;
    NullProgress progress;
    std::unique_ptr<BenchHost> host;
    std::unique_ptr<CTransferControl> control;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PrintTransfer(const char* name, double took, std::size_t wireBytes, int pauses,
                   std::uint32_t baud, const std::string& messages) {
    // Ten bits per byte on the wire plus 100 ms per pause. A read at 9600 baud gives 1154 × 10 /
    // 9600 ≈ 1.202 s + 0.2 s ≈ 1.402 s, and a write gives 2230 bytes ≈ 2.323 s + 0.4 s ≈ 2.723 s.
    const double limit = static_cast<double>(wireBytes) * 10.0 / baud + 0.1 * pauses;
    std::printf("%-6s %8.3f s   wire-time limit %6.3f s (%zu bytes at %u baud + %d x 100 ms)   "
                "ratio %.2f%s%s\n",
                name, took, limit, wireBytes, baud, pauses, took / limit,
                messages.empty() ? "" : "   FAILED: ", messages.c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::uint32_t baud = 9600;
    double probeSeconds = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--baud" && i + 1 < argc) {
            baud = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--probe-seconds" && i + 1 < argc) {
            probeSeconds = std::strtod(argv[++i], nullptr);
        } else {
            std::fprintf(stderr, "Usage: velmar-link-bench [--baud N] [--probe-seconds S]\n");
            return 2;
        }
    }
    // The negated range test also rejects a NaN probe time, for which both comparisons are false.
    if (baud == 0 || baud > 4'000'000 || !(probeSeconds >= 0 && probeSeconds <= 3600)) {
        std::fprintf(stderr, "velmar-link-bench: baud 1-4000000, probe seconds 0-3600\n");
        return 2;
    }

    {
        // The paced rig lives in its own block, so its destructor finishes before the probe rig
        // starts.
        SimFaults paced;
        paced.baud = baud;
        Rig rig(paced);
        // Read: handshake (5 out, 5 back), 52 blocks (7 out, 15 back); pauses after the
        // handshake and after the last block.
        const double read = rig.Run(false);
        PrintTransfer("read", read, 10 + 52 * 22, 2, baud, rig.host->messages);
        // Write: handshake, 110 blocks (15 out, 5 back), handshake, reset; pauses after each
        // handshake, after the last block and after the reset.
        rig.host->messages.clear();
        // Same rig and open port as the read, with messages emptied, so a failure shown belongs to
        // the write.
        const double write = rig.Run(true);
        PrintTransfer("write", write, 10 + 110 * 20 + 10 + 10, 4, baud, rig.host->messages);
    }

    if (probeSeconds > 0) {
        SimFaults silent;
        // A radio that never answers, so only the probe's own CPU is measured.
        silent.silent = true;
        Rig rig(silent);
        const double cpuBefore = CpuSeconds();
        const auto start = Clock::now();
        const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(probeSeconds));
        auto tick = start;
        int ticks = 0;
        // Calls OnTimer once per wall-clock second and runs the loop until the next tick or the
        // end. With 2.5 s this gives three ticks, at 0, 1 and 2 s, with the last wait ending at
        // 2.5 s.
        while (tick < end) {
            rig.control->OnTimer();
            ++ticks;
            tick += std::chrono::seconds(1);
            // The predicate is always false, so RunUntil returns only when the wait runs out.
            rig.loop.RunUntil([] { return false; }, std::min(tick, end) - Clock::now());
        }
        // Lets a probe still in flight finish before the CPU is read.
        rig.loop.RunUntil([&] { return !rig.control->Busy(); }, std::chrono::seconds(10));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = CpuSeconds() - cpuBefore;
        // The simulator runs in this process, so its CPU is part of the figure.
        std::printf("probe  %8.3f s CPU over %.1f s with no radio answering (%d ticks, %.3f%% "
                    "of one core, simulator included)\n",
                    cpu, wall, ticks, 100.0 * cpu / wall);
    }
    return 0;
}
