/*
 * Joins a simulated radio on a pseudo-terminal to the real port, protocol and transfer control,
 * with a progress window and host that record what they are told. The calling thread serves the
 * event loop. Read and Write open the port, start a command and serve the loop until the transfer
 * ends. PatternMemory and Bytes give tests known memory contents and a frame's used bytes.
 */
#pragma once

#include "SimRadio.h"
#include "data/CopyCodec.h"
#include "data/ImageFile.h"
#include "link/CommPort.h"
#include "link/EventLoop.h"
#include "link/RadioProtocol.h"
#include "link/TransferControl.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmar::test {

// Records what a transfer shows, as a window would show it.
class RecordingProgress final : public IProgress {
  public:
    void SetTitle(const std::string& title) override {
        std::lock_guard lock(mutex_);
        titles.push_back(title);
    }
    void SetPosition(int percent) override {
        std::lock_guard lock(mutex_);
        positions.push_back(percent);
    }
    void Close() override {
        std::lock_guard lock(mutex_);
        ++closes;
    }
    std::mutex mutex_;
    std::vector<std::string> titles;
    std::vector<int> positions;
    int closes = 0;
};

class RecordingHost final : public ITransferHost {
  public:
    RecordingHost(RadioImage& image, std::string port) : portName(std::move(port)), image_(image) {}
    bool ValidateAll() override { return valid; }
    // Encodes contents into the shared image and counts the call.
    void PrepareForWrite() override {
        ++prepares;
        velmar::PrepareForWrite(contents, image_);
    }
    // Decodes the image's high copy back into contents.
    void DecodeHighCopy() override {
        ++decodes;
        DecodeCopy(image_, Copy::High, contents);
    }
    void ShowNotify(const std::string& text) override { messages.push_back(text); }
    void ShowDisconnected(const std::string& text) override { messages.push_back(text); }
    void ShowProgress() override { ++progressShown; }
    void SetStatusLight(bool connected) override { lights.push_back(connected); }
    void StartProbeTimer() override { timerRunning = true; }
    void StopProbeTimer() override { timerRunning = false; }
    bool ProbeTimerRunning() const override { return timerRunning; }
    PortSettings GetPortSettings() override { return PortSettings{portName, baud}; }

    std::string portName;
    std::uint32_t baud = 9600;
    EditorContents contents;
    bool valid = true;
    int prepares = 0;
    int decodes = 0;
    int progressShown = 0;
    // Starts true, as if the probe timer were already running when the rig is built.
    bool timerRunning = true;
    std::vector<std::string> messages;
    std::vector<bool> lights;

  private:
    RadioImage& image_;
};

// A simulated radio on a pseudo-terminal and the whole window side that talks to it.
struct LinkRig {
    // Members are built in declaration order, so port and image already exist when protocol takes
    // them. The host and control are made later because the host needs the simulator's slave path,
    // known only after Start.
    explicit LinkRig(SimFaults faults = {}, ProtocolTiming timing = FastTiming())
        : sim(faults), protocol(port, image, timing) {
        std::string error;
        started = sim.Start(error);
        EXPECT_TRUE(started) << error;
        host = std::make_unique<RecordingHost>(image, sim.SlavePath());
        control = std::make_unique<CTransferControl>(protocol, loop, progress, *host);
        // Routes every loop message to the transfer control; received packets reach the loop
        // through the receiver added next.
        loop.SetHandler([this](WindowMessage& message) { control->HandleMessage(message); });
        port.AddReceiver(&loop, WM_PACKET_RECEIVED);
    }
    ~LinkRig() {
        // Lets any transfer still running finish for up to 60 s before the port closes under it,
        // then shuts the loop down.
        loop.RunUntil([this] { return !control->Busy(); }, std::chrono::seconds(60));
        port.Close();
        loop.Shutdown();
    }

    // Shorter waits keep the fault cases quick; the protocol's own timing is tested apart.
    static ProtocolTiming FastTiming() {
        ProtocolTiming timing;
        timing.replyWait = std::chrono::milliseconds(150);
        timing.settlePause = std::chrono::milliseconds(20);
        return timing;
    }

    // Both steps must succeed; monitoring is started only if the open worked.
    bool OpenPort() { return port.Open(sim.SlavePath(), 9600) && port.StartMonitoring(&port); }
    // Serves the window thread until every worker has finished.
    void Settle() {
        // Returns once the control is no longer busy; 90 s without that fails the test.
        ASSERT_TRUE(loop.RunUntil([this] { return !control->Busy(); }, std::chrono::seconds(90)))
            << "the transfer did not end";
    }
    void Read() {
        ASSERT_TRUE(OpenPort());
        control->SetProbeHasRun(true);
        control->ReadCommand();
        Settle();
    }
    void Write() {
        ASSERT_TRUE(OpenPort());
        control->SetProbeHasRun(true);
        control->WriteCommand();
        Settle();
    }

    bool started = false;
    CSimRadio sim;
    CEventLoop loop;
    CCommPort port;
    RadioImage image{};
    CRadioProtocol protocol;
    RecordingProgress progress;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<CTransferControl> control;
};

inline RadioImage PatternMemory() {
    RadioImage memory{};
    for (std::size_t i = 0; i < memory.size(); ++i) {
        // Byte i is (i * 7 + 3) mod 256: byte 0 is 3, byte 1 is 10, byte 37 is 262 mod 256 = 6.
        memory[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    }
    return memory;
}

inline std::vector<std::uint8_t> Bytes(const CommFrame& frame) {
    // Only the first length bytes of the frame buffer.
    return {frame.data.begin(), frame.data.begin() + frame.length};
}

} // namespace velmar::test
