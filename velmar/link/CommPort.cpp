#include "CommPort.h"

#include "FrameAssembler.h"
#include "LineSpeed.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace velmar {

namespace {

// How long a request waits for the reader to take bytes that arrived before it.
constexpr std::chrono::milliseconds kHandOverLimit{500};

std::string SystemText(int error) {
    return std::strerror(error);
}

speed_t SpeedCode(std::uint32_t baud) {
    struct Rate {
        std::uint32_t baud;
        speed_t code;
    };
    static constexpr Rate kRates[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},
        {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
        {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const Rate& rate : kRates) {
        if (rate.baud == baud) {
            return rate.code;
        }
    }
    return B0;
}

void CloseQuietly(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

// Rates without a Bxxx constant are set as free rates; none beyond the fastest constant.
constexpr std::uint32_t kFastestBaud = 4'000'000;

// The device while Open configures it. Every way out but success closes it again and takes
// its exclusive mark off: the mark outlives our descriptor while anyone else holds the
// terminal, and left set it refuses the next open.
class OpeningDevice {
  public:
    explicit OpeningDevice(int fd) : fd_(fd) {}
    ~OpeningDevice() {
        if (fd_ >= 0 && exclusive_) {
            ::ioctl(fd_, TIOCNXCL);
        }
        CloseQuietly(fd_);
    }
    OpeningDevice(const OpeningDevice&) = delete;
    OpeningDevice& operator=(const OpeningDevice&) = delete;

    int Fd() const { return fd_; }
    bool MakeExclusive() {
        exclusive_ = ::ioctl(fd_, TIOCEXCL) == 0;
        return exclusive_;
    }
    // The device is configured and stays open.
    int Keep() { return std::exchange(fd_, -1); }

  private:
    int fd_;
    bool exclusive_ = false;
};

} // namespace

CCommPort::CCommPort() = default;

CCommPort::~CCommPort() {
    Close();
}

std::string CCommPort::DevicePath(std::string_view name) {
    if (name.size() == 4 && name.substr(0, 3) == "COM" && name[3] >= '1' && name[3] <= '4') {
        return "/dev/ttyS" + std::string(1, static_cast<char>(name[3] - 1));
    }
    if (!name.empty() && name.front() == '/' && name.size() < 4096 &&
        name.find('\0') == std::string_view::npos) {
        return std::string(name);
    }
    return {};
}

bool CCommPort::Fail(std::uint32_t status, std::string reason) {
    status_ = status;
    std::lock_guard lock(stateMutex_);
    reason_ = std::move(reason);
    return false;
}

std::string CCommPort::SystemReason() const {
    std::lock_guard lock(stateMutex_);
    return reason_;
}

bool CCommPort::Open(std::string_view name, std::uint32_t baud, std::uint32_t parity,
                     std::uint8_t dataBits, double stopBits) {
    status_ = kOk;
    if (name.empty()) {
        return Fail(kNoName, {});
    }
    std::lock_guard openLock(openMutex_);
    if (fd_.load() >= 0) {
        if (!lost_.load()) {
            status_ = kAlreadyOpen;
            return false;
        }
        CloseDevice(); // the old device vanished; start afresh
    }
    portName_ = std::string(name);
    baudRate_ = baud;
    parity_ = parity;
    dataBits_ = dataBits;
    stopBits_ = stopBits == 1.0 ? 0 : (stopBits == 1.5 ? 1 : 2);
    {
        std::lock_guard lock(stateMutex_);
        reason_.clear();
    }

    const std::string path = DevicePath(name);
    if (path.empty()) {
        return Fail(kOpenRefused, "not a serial port name: " + std::string(name));
    }
    const speed_t speed = SpeedCode(baud);
    if (baud == 0 || baud > kFastestBaud) {
        return Fail(kOpenRefused, "unsupported baud rate " + std::to_string(baud));
    }
    int opened = -1;
    do {
        opened = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        return Fail(kOpenRefused, SystemText(errno));
    }
    OpeningDevice device(opened);
    const int fd = device.Fd();
    if (!::isatty(fd)) {
        return Fail(kOpenRefused, "not a serial port: " + path);
    }
    if (!device.MakeExclusive()) {
        return Fail(kOpenRefused, SystemText(errno));
    }

    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        return Fail(kOpenRefused, SystemText(errno));
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    // A free rate goes on top of a standard one below. An input rate left by an earlier user
    // of the port (a free one, say) would outlive the standard rate: input follows output.
    settings.c_cflag &= ~static_cast<tcflag_t>(CIBAUD);
    ::cfsetispeed(&settings, speed == B0 ? B9600 : speed);
    ::cfsetospeed(&settings, speed == B0 ? B9600 : speed);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        return Fail(kOpenRefused, SystemText(errno));
    }
    if (speed == B0) {
        if (const int error = SetFreeLineSpeed(fd, baud); error != 0) {
            return Fail(kOpenRefused, SystemText(error));
        }
    }
    // Hold RTS on. Pseudo-terminals and some adapters have no modem lines at all.
    int rts = TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIS, &rts) != 0 && errno != ENOTTY && errno != EINVAL) {
        return Fail(kOpenRefused, SystemText(errno));
    }
    termios actual{};
    const tcflag_t checked = CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL | CREAD;
    const auto speeds = GetLineSpeeds(fd);
    if (::tcgetattr(fd, &actual) != 0 ||
        (actual.c_cflag & checked) != (settings.c_cflag & checked) ||
        (actual.c_iflag & (IXON | IXOFF)) != 0 || !speeds || speeds->input != baud ||
        speeds->output != baud) {
        return Fail(kOpenRefused, "the port did not take the line settings");
    }
    ::tcflush(fd, TCIOFLUSH);
    lost_ = false;
    fd_ = device.Keep();
    ++opens_;
    open_ = true;
    return true;
}

bool CCommPort::StartMonitoring(const void* owner) {
    status_ = kOk;
    if (owner == nullptr) {
        status_ = kNoHandle;
        return false;
    }
    std::lock_guard openLock(openMutex_);
    if (monitoring_.load()) {
        return true;
    }
    const int fd = fd_.load();
    if (!open_.load() || fd < 0) {
        status_ = kNoHandle;
        return false;
    }
    StopMonitor(); // reap a monitor that ended by itself
    {
        std::lock_guard io(ioMutex_);
        assembler_.Reset();
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        return Fail(kNoMonitor, SystemText(errno));
    }
    monitoring_ = true;
    try {
        monitor_ = std::thread([this, fd, wake = wakeFd_] { Monitor(fd, wake); });
    } catch (const std::system_error& error) {
        monitoring_ = false;
        CloseQuietly(wakeFd_);
        wakeFd_ = -1;
        return Fail(kNoMonitor, error.what());
    }
    return true;
}

void CCommPort::Monitor(int fd, int wakeFd) {
    // Below normal priority so the window stays responsive; failure only costs responsiveness.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 5);
    std::vector<std::unique_ptr<CommFrame>> frames;
    std::array<std::uint8_t, 256> buffer{};
    std::array<pollfd, 2> fds{pollfd{fd, POLLIN, 0}, pollfd{wakeFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[1].revents != 0) {
            break; // Close wants us gone
        }
        const short events = fds[0].revents;
        if ((events & POLLIN) != 0) {
            ssize_t got = 0;
            int error = 0;
            {
                // Write empties the line and the half-built frame under the same lock, so no
                // byte read before a request goes out can join a frame after it.
                std::lock_guard io(ioMutex_);
                got = ::read(fd, buffer.data(), buffer.size());
                error = errno;
                if (got > 0) {
                    assembler_.Feed(std::span(buffer.data(), static_cast<std::size_t>(got)),
                                    frames);
                }
            }
            if (got > 0) {
                for (auto& frame : frames) {
                    Deliver(std::move(frame));
                }
                frames.clear();
                continue;
            }
            if (got < 0 && (error == EINTR || error == EAGAIN)) {
                continue;
            }
            MarkLost(got == 0 ? EIO : error);
            break;
        }
        if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            MarkLost(EIO);
            break;
        }
    }
    monitoring_ = false;
}

void CCommPort::Deliver(std::unique_ptr<CommFrame> frame) {
    std::lock_guard lock(stateMutex_);
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        const Receiver& receiver = receivers_[i];
        auto copy =
            i + 1 == receivers_.size() ? std::move(frame) : std::make_unique<CommFrame>(*frame);
        receiver.window->Post(WindowMessage{receiver.message, 0, std::move(copy)});
    }
}

void CCommPort::MarkLost(int error) {
    {
        std::lock_guard lock(stateMutex_);
        reason_ = SystemText(error);
    }
    lost_ = true;
    open_ = false;
}

bool CCommPort::Write(const CommFrame& frame) {
    status_ = kOk;
    std::lock_guard lock(writeMutex_);
    const int fd = fd_.load();
    if (!open_.load() || fd < 0) {
        status_ = kNoHandle;
        return false;
    }
    // The purge below is for what is stale. A reply that reached the port in time, but that
    // the reader (below normal priority) has not yet taken because the machine is busy, is
    // handed over first: purging it turned answers that came in time into lost attempts, and
    // on a loaded desktop three of them into "Handshaking failed". An idle line costs nothing.
    const auto handOverUntil = std::chrono::steady_clock::now() + kHandOverLimit;
    for (int waiting = 0; monitoring_.load() && ::ioctl(fd, FIONREAD, &waiting) == 0 &&
                          waiting > 0 && std::chrono::steady_clock::now() < handOverUntil;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    {
        // Every frame goes into an emptied port, and a reply that broke off is not finished
        // by the answer to this request.
        std::lock_guard io(ioMutex_);
        ::tcflush(fd, TCIOFLUSH);
        assembler_.Reset();
    }
    const std::size_t length = std::min<std::size_t>(frame.length, frame.data.size());
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t put = ::write(fd, frame.data.data() + sent, length - sent);
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            const int ready = ::poll(&out, 1, 2000);
            if (ready > 0 && (out.revents & POLLOUT) != 0) {
                continue;
            }
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready == 0) {
                return false; // the line does not drain; give up on this frame
            }
        }
        MarkLost(put < 0 ? errno : EIO);
        status_ = kNoHandle;
        return false;
    }
    while (::tcdrain(fd) != 0) {
        if (errno != EINTR) {
            if (errno == EIO) {
                MarkLost(EIO);
                status_ = kNoHandle;
            }
            return false;
        }
    }
    return true;
}

void CCommPort::StopMonitor() {
    if (monitor_.joinable()) {
        if (wakeFd_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t put = ::write(wakeFd_, &one, sizeof one);
        }
        monitor_.join();
    }
    CloseQuietly(wakeFd_);
    wakeFd_ = -1;
    monitoring_ = false;
}

void CCommPort::CloseDevice() {
    StopMonitor();
    std::lock_guard lock(writeMutex_);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        // The exclusive mark outlives our descriptor while anyone else holds the terminal
        // (a simulator keeps its far side open); left set, it refuses the next open.
        ::ioctl(fd, TIOCNXCL);
    }
    CloseQuietly(fd);
    open_ = false;
    lost_ = false;
}

void CCommPort::Close() {
    std::lock_guard openLock(openMutex_);
    CloseDevice();
}

std::string CCommPort::GetStatusText(std::uint32_t code) {
    switch (code) {
    case kOk:
        statusText_ = "Operate successfully!";
        break;
    case kOpenRefused:
        statusText_ = "The serial port didn't open or opened by other program.";
        break;
    case kNoHandle:
        statusText_ = "Cannot get the serial port handle.";
        break;
    case kAlreadyOpen:
        statusText_ = "The serial port opened.";
        break;
    case kNoName:
        statusText_ = "Cannot get the serial port name.";
        break;
    default:
        statusText_ = "System error.";
        break;
    }
    return statusText_;
}

std::uint32_t CCommPort::AddReceiver(IWindowThread* window, std::uint32_t message) {
    if (window == nullptr) {
        return 0;
    }
    std::lock_guard lock(stateMutex_);
    const std::uint32_t id = nextReceiverId_++;
    receivers_.push_back(Receiver{id, window, message});
    return id;
}

} // namespace velmar
