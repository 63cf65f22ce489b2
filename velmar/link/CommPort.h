#pragma once

#include "CommFrame.h"
#include "FrameAssembler.h"
#include "WindowThread.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmar {

// Exclusive access to one serial port: opens and configures it, runs a monitor thread that
// cuts the incoming bytes into frames and posts each to the registered receivers, and sends
// frames for any thread. A vanished device (EIO, hang-up) makes the port behave as closed.
class CCommPort {
  public:
    enum Status : std::uint32_t {
        kOk = 0,
        kOpenRefused = 1,
        kNoHandle = 2,
        kAlreadyOpen = 3,
        kNoName = 4,
        kNoMonitor = 5, // the monitor thread could not be started
    };

    CCommPort();
    ~CCommPort();
    CCommPort(const CCommPort&) = delete;
    CCommPort& operator=(const CCommPort&) = delete;

    // name: "COM1".."COM4" (/dev/ttyS0..3) or an absolute device path. The line is always
    // configured 8N1 at baud (1 to 4000000; rates without a Bxxx constant, such as 23000 and
    // 56700, as free rates); parity, dataBits and stopBits are recorded only.
    bool Open(std::string_view name, std::uint32_t baud, std::uint32_t parity = 0,
              std::uint8_t dataBits = 8, double stopBits = 1.0);
    // owner must be non-null. A running monitor is left as it is.
    bool StartMonitoring(const void* owner);
    // Purges both directions and drops a half-received frame, then sends the frame and waits
    // until it has left.
    bool Write(const CommFrame& frame);
    void Close();

    bool IsOpen() const { return open_.load(); }
    // How many times Open succeeded: tells one opening of the port from the next.
    std::uint64_t OpenCount() const { return opens_.load(); }
    bool IsMonitoring() const { return monitoring_.load(); }
    // True once the device vanished under an open port (until the next Open or Close).
    bool LineLost() const { return lost_.load(); }
    std::uint32_t GetStatus() const { return status_.load(); }
    std::string GetStatusText(std::uint32_t code);
    // The system's reason for the last refused open or lost line, empty when there is none.
    std::string SystemReason() const;
    const std::string& PortName() const { return portName_; }
    std::uint32_t BaudRate() const { return baudRate_; }

    // Registers a receiver of every complete frame; a null window is refused with 0.
    std::uint32_t AddReceiver(IWindowThread* window, std::uint32_t message);

    // The device path a port name stands for; empty when the name is not usable.
    static std::string DevicePath(std::string_view name);

  private:
    struct Receiver {
        std::uint32_t id;
        IWindowThread* window;
        std::uint32_t message;
    };
    void Monitor(int fd, int wakeFd);
    void Deliver(std::unique_ptr<CommFrame> frame);
    void MarkLost(int error);
    void StopMonitor();
    void CloseDevice();
    bool Fail(std::uint32_t status, std::string reason);

    std::string portName_ = "COM1";
    std::uint32_t baudRate_ = 9600;
    std::uint32_t parity_ = 0;
    std::uint8_t dataBits_ = 8;
    std::uint32_t stopBits_ = 0;

    std::atomic<int> fd_{-1};
    std::atomic<bool> open_{false};
    std::atomic<bool> lost_{false};
    std::atomic<bool> monitoring_{false};
    std::atomic<std::uint64_t> opens_{0};
    std::atomic<std::uint32_t> status_{kOk};
    std::string statusText_;
    std::string reason_;

    std::vector<Receiver> receivers_;
    std::uint32_t nextReceiverId_ = 1;

    std::thread monitor_;
    int wakeFd_ = -1;
    CFrameAssembler assembler_; // the monitor's frame in the making

    mutable std::mutex stateMutex_; // receivers, reason
    std::mutex writeMutex_;         // the descriptor while a frame goes out or the port closes
    std::mutex ioMutex_;            // each read with its assembly, against Write's purge
    std::recursive_mutex openMutex_;
};

} // namespace velmar
