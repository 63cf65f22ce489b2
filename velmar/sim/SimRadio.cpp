/*
 * Simulates a radio on a pseudo-terminal for tests. Start creates the terminal and runs Run on its
 * own thread, which frames requests read from the master side and lets Handle answer them from an
 * in-memory image. Every wait goes through Listen, which keeps appending incoming bytes to
 * received_ while it waits, so pacing and delays lose no input. SimFaults switch on silence,
 * delays, bad checksums, split or cut replies, corruption and hang-ups, and FirstTimeFault applies
 * per-request faults. Memory, SetMemory and Requests share state with the thread under mutex_.
 */
#include "SimRadio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace velmar {

namespace {

// The sum covers every byte after the first and before the two checksum bytes, modulo 0x10000: for
// {0x3E, 0x53, 0x48, lo, hi} it is 0x53 + 0x48 = 0x9B.
std::uint16_t Sum(const std::vector<std::uint8_t>& frame) {
    unsigned sum = 0;
    for (std::size_t i = 1; i + 2 < frame.size(); ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

void AppendSum(std::vector<std::uint8_t>& frame) {
    // Two zero slots go in first, so Sum's range, which leaves out the last two bytes, covers
    // exactly the frame; the sum is stored low byte first.
    frame.push_back(0);
    frame.push_back(0);
    const std::uint16_t sum = Sum(frame);
    frame[frame.size() - 2] = static_cast<std::uint8_t>(sum & 0xFF);
    frame[frame.size() - 1] = static_cast<std::uint8_t>(sum >> 8);
}

// How long a request of this type is; 0 while the count byte has not arrived.
std::size_t RequestLength(const std::vector<std::uint8_t>& partial) {
    switch (partial[1]) {
    case 0x53:
        return 5;
    case 0x52:
        return 7;
    case 0x57:
        // A 0x57 request's length waits for its count byte at index 4: a count of 16 gives 23
        // bytes.
        return partial.size() > 4 ? std::size_t{partial[4]} + 7 : 0;
    default:
        return 0;
    }
}

} // namespace

CSimRadio::CSimRadio(SimFaults faults) : faults_(faults) {}

CSimRadio::~CSimRadio() {
    Stop();
}

bool CSimRadio::Start(std::string& error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        // Stop closes only descriptors that are not negative, so it releases whatever was opened
        // before the failure.
        Stop();
        return false;
    }
    std::array<char, 128> name{};
    if (::ptsname_r(master_, name.data(), name.size()) != 0) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        Stop();
        return false;
    }
    slavePath_ = name.data();
    // Keeping the far end open means the terminal lives on when the program under test closes
    // it between probes; raw mode keeps the line discipline from echoing requests back.
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (slave_ < 0 || ::tcgetattr(slave_, &raw) != 0) {
        error = std::string("cannot open the pseudo-terminal: ") + std::strerror(errno);
        Stop();
        return false;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        error = std::string("cannot create an event: ") + std::strerror(errno);
        Stop();
        return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void CSimRadio::Stop() {
    if (thread_.joinable()) {
        // The eventfd write makes Listen see the wake descriptor ready, set stopping_ and return
        // false, which ends Run; joining before closing keeps the thread from polling closed
        // descriptors, and a second call finds nothing to join or close.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t put = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    for (int* fd : {&master_, &slave_, &wake_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

RadioImage CSimRadio::Memory() const {
    std::lock_guard lock(mutex_);
    return memory_;
}

void CSimRadio::SetMemory(const RadioImage& memory) {
    std::lock_guard lock(mutex_);
    memory_ = memory;
}

std::vector<std::vector<std::uint8_t>> CSimRadio::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void CSimRadio::Run() {
    std::vector<std::uint8_t> partial;
    // With nothing buffered, Run blocks in Listen until bytes arrive and ends when it returns
    // false; with bytes left over, it goes on while the terminal is not hung up.
    while (received_.empty() ? Listen({}, true) : !hungUp_.load()) {
        // Handle waits through Listen, which may append to received_, hang up or stop, so the
        // flags are checked again before each byte.
        while (!received_.empty() && !hungUp_.load() && !stopping_) {
            const std::uint8_t byte = received_.front();
            received_.pop_front();
            if (partial.empty()) {
                if (byte == 0x3E) {
                    partial.push_back(byte);
                }
                continue;
            }
            partial.push_back(byte);
            // An unknown type byte discards the frame, but a 0x3E in that place starts a new one,
            // so "0x3E 0x3E 0x52 ..." is still read.
            if (partial.size() == 2 && byte != 0x53 && byte != 0x52 && byte != 0x57) {
                partial.clear();
                if (byte == 0x3E) {
                    partial.push_back(byte);
                }
                continue;
            }
            const std::size_t length = RequestLength(partial);
            if (length != 0 && partial.size() == length) {
                Handle(partial);
                partial.clear();
            }
        }
        if (stopping_) {
            return;
        }
    }
}

// With untilData it waits without a timeout and returns true after the first read that got bytes;
// otherwise it keeps reading until the deadline and returns true then. It returns false once
// stopping or hung up.
bool CSimRadio::Listen(std::chrono::steady_clock::time_point until, bool untilData) {
    std::array<std::uint8_t, 256> buffer{};
    for (;;) {
        if (stopping_ || hungUp_.load()) {
            return false;
        }
        // A wait to the microsecond: at 9600 baud a byte takes 1.04 ms, and a wait rounded up
        // to whole milliseconds would slow the simulated wire by a few per cent.
        timespec timeout{};
        if (!untilData) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                return true;
            }
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        }
        std::array<pollfd, 2> fds{pollfd{master_, POLLIN, 0}, pollfd{wake_, POLLIN, 0}};
        const int ready = ::ppoll(fds.data(), fds.size(), untilData ? nullptr : &timeout, nullptr);
        if (ready < 0 && errno != EINTR) {
            stopping_ = true;
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        if (fds[1].revents != 0) {
            stopping_ = true;
            return false;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            // Nobody but us has the terminal open.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const ssize_t got = ::read(master_, buffer.data(), buffer.size());
        if (got > 0) {
            received_.insert(received_.end(), buffer.begin(), buffer.begin() + got);
            if (untilData) {
                return true;
            }
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EIO)) {
            continue;
        }
        stopping_ = true;
        return false;
    }
}

// Idle waits by listening, so bytes sent meanwhile are kept.
void CSimRadio::Idle(std::chrono::steady_clock::duration time) {
    if (time > std::chrono::steady_clock::duration::zero()) {
        Listen(std::chrono::steady_clock::now() + time, false);
    }
}

void CSimRadio::Pace(std::size_t bytes) {
    if (faults_.baud > 0) {
        // Ten bits per byte: 7 bytes at 9600 baud give 7 * 10,000,000 / 9600 = 7291 µs.
        Idle(std::chrono::microseconds(bytes * 10'000'000ull / faults_.baud));
    }
}

void CSimRadio::Handle(const std::vector<std::uint8_t>& request) {
    const std::uint16_t stored = static_cast<std::uint16_t>(request[request.size() - 2] |
                                                            (request[request.size() - 1] << 8));
    // A request whose checksum does not match is counted and dropped before pacing and before it
    // is recorded.
    if (stored != Sum(request)) {
        ++badChecksums_;
        return;
    }
    Pace(request.size()); // the request's own time on the wire
    // A dropped first request is not recorded either; requests kept unanswered by silent or
    // stopAfterBlocks are recorded.
    const FirstRequestFault fault = FirstTimeFault(request);
    if (fault.drop) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const bool stopped =
        faults_.stopAfterBlocks >= 0 &&
        blocksAnswered_.load() >= static_cast<std::size_t>(faults_.stopAfterBlocks);
    if (faults_.silent || stopped) {
        return;
    }
    const std::uint8_t type = request[1];
    // Only subtypes 0x52 and 0x48 of a 0x53 request are acknowledged; 0x52 is counted in resets_
    // even when noResetAck leaves it unanswered, and hangUpAfterReset hangs up after the
    // acknowledgement is sent.
    if (type == 0x53) {
        if (request[2] == 0x52) {
            ++resets_;
            if (faults_.noResetAck) {
                return;
            }
        } else if (request[2] != 0x48) {
            return;
        }
        Reply({0x3E, 0x53, 0x41});
        if (request[2] == 0x52 && faults_.hangUpAfterReset) {
            HangUp();
        }
        return;
    }
    const std::size_t address = request[2] | (std::size_t{request[3]} << 8);
    const std::size_t count = request[4];
    if (address + count > kImageSize) {
        return; // outside the memory: a real radio stays silent
    }
    if (type == 0x57) {
        {
            std::lock_guard lock(mutex_);
            // The data starts at byte 5; a 0x57 request is count + 7 bytes long, so the count
            // bytes always lie between header and checksum.
            std::copy_n(request.begin() + 5, count, memory_.begin() + static_cast<long>(address));
            const auto corrupt = static_cast<std::size_t>(faults_.corruptAddress);
            // The >= 0 test comes first, so a negative corruptAddress, made huge by the cast, is
            // never used.
            if (faults_.corruptAddress >= 0 && corrupt >= address && corrupt < address + count) {
                memory_[corrupt] ^= 0xFF; // acknowledged all the same, as a failing cell would be
            }
        }
        ++blocksAnswered_;
        Reply({0x3E, 0x53, 0x41}, fault);
    } else {
        std::size_t replyAddress = address;
        if (faults_.wrongAddress) {
            // The modulo keeps the shifted block inside the image: with count 16 the reply address
            // lies in 0 to kImageSize - 16.
            replyAddress = (address + 8) % (kImageSize - count + 1);
        }
        if (faults_.pastEnd) {
            // With a count above 4 this block runs past the end, and the bytes beyond it are sent
            // as 0.
            replyAddress = kImageSize - 4;
        }
        // The count byte carries the shortened length, so the reply is consistent but holds half
        // the data.
        const std::size_t carried = faults_.shortData ? count / 2 : count;
        std::vector<std::uint8_t> reply{0x3E, 0x57, static_cast<std::uint8_t>(replyAddress & 0xFF),
                                        static_cast<std::uint8_t>(replyAddress >> 8),
                                        static_cast<std::uint8_t>(carried)};
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < carried; ++i) {
                const std::size_t at = replyAddress + i;
                reply.push_back(at < kImageSize ? memory_[at] : 0);
            }
        }
        ++blocksAnswered_;
        Reply(std::move(reply), fault);
    }
    // Reads and writes both count as answered blocks; the hang-up follows the reply that reached
    // the limit.
    if (faults_.hangUpAfterBlocks >= 0 &&
        blocksAnswered_.load() >= static_cast<std::size_t>(faults_.hangUpAfterBlocks)) {
        HangUp();
    }
}

FirstRequestFault CSimRadio::FirstTimeFault(const std::vector<std::uint8_t>& request) {
    if (request[1] != 0x52 && request[1] != 0x57) {
        return {};
    }
    const auto address = static_cast<std::uint16_t>(request[2] | (request[3] << 8));
    // seen_ records each read or write address once, so a listed fault hits only the first such
    // request and a repeat of it is answered normally.
    if (!seen_.insert({request[1], address}).second) {
        return {};
    }
    for (const FirstRequestFault& fault : faults_.firstRequests) {
        if (fault.type == request[1] && fault.address == address) {
            return fault;
        }
    }
    return {};
}

void CSimRadio::Reply(std::vector<std::uint8_t> reply, const FirstRequestFault& fault) {
    // The checksum is computed before it is spoiled and before any cut, so cutAfter counts bytes
    // of the whole frame, checksum included.
    AppendSum(reply);
    if (faults_.badChecksum) {
        reply[reply.size() - 2] ^= 0x5A;
        reply[reply.size() - 1] ^= 0xA5;
    }
    Idle(faults_.replyDelay + fault.delay);
    if (fault.cutAfter >= 0) {
        reply.resize(std::min(reply.size(), static_cast<std::size_t>(fault.cutAfter)));
    }
    if (faults_.noise) {
        std::array<std::uint8_t, 4> noise{};
        for (std::uint8_t& byte : noise) {
            noiseSeed_ = noiseSeed_ * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(noiseSeed_ >> 16);
            // No noise byte equals 0x3E, the first byte of every reply.
            if (byte == 0x3E) {
                byte = 0x00;
            }
        }
        Send(noise.data(), noise.size());
    }
    if (faults_.splitReplies) {
        const std::size_t first = reply.size() / 2;
        Send(reply.data(), first);
        // Long enough for the reader to take the first half as a burst of its own.
        Idle(std::chrono::milliseconds(20));
        Send(reply.data() + first, reply.size() - first);
    } else {
        Send(reply.data(), reply.size());
    }
}

void CSimRadio::Send(const std::uint8_t* bytes, std::size_t count) {
    const auto start = std::chrono::steady_clock::now();
    const auto perByte =
        std::chrono::nanoseconds(faults_.baud > 0 ? 10'000'000'000ull / faults_.baud : 0);
    for (std::size_t sent = 0; sent < count;) {
        // Paced: one byte per slot; unpaced: everything at once.
        const std::size_t chunk = faults_.baud > 0 ? 1 : count - sent;
        const ssize_t put = ::write(master_, bytes + sent, chunk);
        if (put < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return;
        }
        sent += static_cast<std::size_t>(put);
        if (faults_.baud > 0) {
            // At 9600 baud a slot is 1,041,666 ns; each byte waits for an absolute deadline from
            // start, so time lost in one slot is made up in the next rather than adding up, and
            // incoming bytes are still collected.
            Listen(start + perByte * static_cast<long>(sent), false);
        }
    }
}

void CSimRadio::HangUp() {
    Idle(faults_.hangUpDelay);
    // hungUp_ is set before the descriptors close so Run and Listen stop; Stop later finds them at
    // -1.
    hungUp_ = true;
    // Closing every descriptor of the terminal's far side hangs it up for the port.
    ::close(master_);
    master_ = -1;
    ::close(slave_);
    slave_ = -1;
}

} // namespace velmar
