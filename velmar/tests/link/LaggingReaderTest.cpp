// On a busy machine the port's reader can lag the line: a reply may sit in the port, arrived in
// time, while the next request is about to go out. That request must hand the reply over, not
// purge it with the stale bytes.
#include "link/CommPort.h"
#include "link/RadioProtocol.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmar {
namespace {

using namespace std::chrono_literals;

// A window thread that is slow to take the first frame: the reader stays in its hand-over for
// as long as the test holds it, as a reader that the machine does not schedule would.
class SlowWindow final : public IWindowThread {
  public:
    bool Post(WindowMessage message) override {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        if (message.frame) {
            frames_.emplace_back(message.frame->data.begin(),
                                 message.frame->data.begin() + message.frame->length);
        }
        changed_.notify_all();
        return true;
    }
    bool RunAndWait(std::function<void()> work) override {
        work();
        return true;
    }
    void WaitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::vector<std::uint8_t>> WaitForFrames(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return frames_.size() >= count; });
        return frames_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
    std::vector<std::vector<std::uint8_t>> frames_;
};

TEST(LaggingReader, ARequestHandsOverTheReplyThatArrivedBeforeIt) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::array<char, 128> name{};
    ASSERT_EQ(::ptsname_r(master, name.data(), name.size()), 0);

    SlowWindow window;
    CCommPort port;
    port.AddReceiver(&window, WM_PACKET_RECEIVED);
    ASSERT_TRUE(port.Open(name.data(), 9600));
    ASSERT_TRUE(port.StartMonitoring(&port));

    const std::vector<std::uint8_t> first{0x3E, 0x53, 0x41, 0x94, 0x00};
    const std::vector<std::uint8_t> second{0x3E, 0x53, 0x41, 0x94, 0x01};
    ASSERT_EQ(::write(master, first.data(), first.size()), 5);
    window.WaitUntilHeld(); // the reader has the first reply and is stuck handing it over
    ASSERT_EQ(::write(master, second.data(), second.size()), 5);
    std::this_thread::sleep_for(100ms); // the terminal moves it into the port's input queue
    std::thread release([&] {
        std::this_thread::sleep_for(200ms);
        window.Open();
    });
    EXPECT_TRUE(port.Write(CRadioProtocol::ShortFrame(0x48)));
    release.join();

    EXPECT_EQ(window.WaitForFrames(2), (std::vector<std::vector<std::uint8_t>>{first, second}));
    port.Close();
    ::close(master);
}

} // namespace
} // namespace velmar
