// Several simulated radios written at once by the core, each on its own pseudo-terminal.
#include "link/FleetWrite.h"

#include "LinkRig.h"
#include "link/OfferedPorts.h"
#include "tests/app/TempDir.h"

#include <map>
#include <thread>

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::LinkRig;
using test::PatternMemory;

// What the radios' threads report, checked for order afterwards.
class RecordingObserver final : public IFleetObserver {
  public:
    // Called from each radio's own thread, hence the lock; events are kept per radio index so
    // their order can be checked after WriteFleet returns.
    void OnProgress(std::size_t radio, FleetPhase phase, int percent) override {
        std::lock_guard lock(mutex_);
        events[radio].push_back({phase, percent});
    }
    void OnFinished(std::size_t radio, const FleetRadioResult& result) override {
        std::lock_guard lock(mutex_);
        finished[radio].push_back(result.outcome);
    }
    struct Event {
        FleetPhase phase;
        int percent;
    };
    std::mutex mutex_;
    std::map<std::size_t, std::vector<Event>> events;
    std::map<std::size_t, std::vector<FleetOutcome>> finished;
};

// Shortens the protocol waits and the read-back pauses so fault cases finish quickly, and caps the
// read-back's comeBackLimit at three seconds.
FleetOptions QuickOptions(const fs::path& backups, bool verify) {
    FleetOptions options;
    options.verify = verify;
    options.backupFolder = backups;
    options.protocol = LinkRig::FastTiming();
    options.readBack.comeBackLimit = std::chrono::seconds(3);
    options.readBack.restartPause = std::chrono::milliseconds(20);
    options.readBack.retryPause = std::chrono::milliseconds(50);
    return options;
}

struct Sims {
    // Starts one simulator per fault set, in order, so sims[i] and ports[i] describe the same
    // radio; a simulator that fails to start marks the test failed but still adds its port.
    explicit Sims(const std::vector<SimFaults>& faults) {
        for (const SimFaults& fault : faults) {
            sims.push_back(std::make_unique<CSimRadio>(fault));
            std::string error;
            EXPECT_TRUE(sims.back()->Start(error)) << error;
            ports.push_back(sims.back()->SlavePath());
        }
    }
    std::vector<std::unique_ptr<CSimRadio>> sims;
    std::vector<std::string> ports;
};

bool HoldsWriteRange(const RadioImage& memory, const RadioImage& image) {
    // Compares only the kWriteBytes bytes starting at kWriteFirst; the rest of memory is ignored.
    return std::equal(image.begin() + kWriteFirst, image.begin() + kWriteFirst + kWriteBytes,
                      memory.begin() + kWriteFirst);
}

TEST(FleetWrite, EachRadioGetsItsOwnResultBackupAndReadBack) {
    testing::TempDir dir;
    SimFaults silent, corrupt, noReset;
    silent.silent = true;
    corrupt.corruptAddress = 0x263;
    noReset.noResetAck = true;
    Sims rig({{}, silent, corrupt, noReset, {}});
    std::vector<std::string> ports = rig.ports;
    // A path inside the temporary directory that is no device, giving a port that cannot be
    // opened.
    ports.push_back((dir / "no-such-port").string());
    const RadioImage image = PatternMemory();
    RecordingObserver observer;
    const std::atomic<bool> stop{false};

    // Returns once every radio has ended, with one result per port in the order of ports.
    const auto results =
        WriteFleet(image, ports, QuickOptions(dir / "backups", true), observer, stop);

    ASSERT_EQ(results.size(), ports.size());
    const struct {
        FleetOutcome outcome;
        std::string text;
    } expected[] = {
        {FleetOutcome::Verified, "verified"},
        {FleetOutcome::Failed, "Handshaking failed"},
        {FleetOutcome::Failed, "Verify failed: first difference at address 0x0263"},
        {FleetOutcome::Failed, "Reset failed"},
        {FleetOutcome::Verified, "verified"},
        {FleetOutcome::Failed, "The serial port is disconnected."},
    };
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(ports[i]);
        EXPECT_EQ(results[i].port, ports[i]);
        EXPECT_EQ(results[i].outcome, expected[i].outcome);
        EXPECT_TRUE(FleetResultText(results[i]).starts_with(expected[i].text))
            << FleetResultText(results[i]);
        // Every radio keeps the image it was sent, under its port's name; those read back
        // keep what came back as well.
        ASSERT_FALSE(results[i].writeBackup.empty()) << results[i].backupError;
        EXPECT_TRUE(results[i].writeBackup.filename().string().ends_with(
            "_write_" + PortLabel(ports[i]) + ".bin"))
            << results[i].writeBackup;
        // Read-back happens for the two good radios and the corrupting one, whose difference is
        // found by that read; the silent, reset-failing and missing ones have none.
        const bool readBack = i == 0 || i == 2 || i == 4;
        EXPECT_EQ(!results[i].readBackup.empty(), readBack) << results[i].readBackup;
        // One end per radio, after the phases it went through in order.
        ASSERT_EQ(observer.finished[i].size(), 1u);
        EXPECT_EQ(observer.finished[i][0], results[i].outcome);
        const auto& events = observer.events[i];
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().phase, FleetPhase::Done);
        for (std::size_t e = 1; e < events.size(); ++e) {
            // Example: writing at 40 then writing at 0 is accepted as a restarted write, while
            // writing at 40 then writing at 30 fails.
            const bool ordered = events[e].phase > events[e - 1].phase ||
                                 events[e].percent >= events[e - 1].percent ||
                                 events[e].percent == 0; // a retried write starts over
            EXPECT_TRUE(ordered) << "event " << e;
        }
    }
    // The good radios and the one that lost its reset hold the image; the silent one nothing.
    EXPECT_TRUE(HoldsWriteRange(rig.sims[0]->Memory(), image));
    EXPECT_TRUE(HoldsWriteRange(rig.sims[4]->Memory(), image));
    EXPECT_TRUE(HoldsWriteRange(rig.sims[3]->Memory(), image));
    EXPECT_FALSE(HoldsWriteRange(rig.sims[1]->Memory(), image));
    // The first good radio was reset exactly once over its whole write and read-back.
    EXPECT_EQ(rig.sims[0]->Resets(), 1u);
}

TEST(FleetWrite, WithoutVerifyARadioIsWrittenAndNotReadBack) {
    testing::TempDir dir;
    Sims rig({{}, {}});
    RecordingObserver observer;
    const std::atomic<bool> stop{false};
    const auto results = WriteFleet(PatternMemory(), rig.ports,
                                    QuickOptions(dir / "backups", false), observer, stop);
    for (const FleetRadioResult& result : results) {
        EXPECT_EQ(FleetResultText(result), "written");
        EXPECT_TRUE(result.readBackup.empty());
    }
    for (const auto& sim : rig.sims) {
        EXPECT_TRUE(HoldsWriteRange(sim->Memory(), PatternMemory()));
    }
}

TEST(FleetWrite, AStopEndsEveryRadioAsStopped) {
    testing::TempDir dir;
    SimFaults slow, silent;
    slow.baud = 9600; // a write takes about two seconds on this wire
    silent.silent = true;
    Sims rig({slow, slow, silent});
    RecordingObserver observer;
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        // The stop comes 300 ms in, while the slow writes are still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const auto results =
        WriteFleet(PatternMemory(), rig.ports, QuickOptions(dir / "backups", true), observer, stop);
    stopper.join();
    // Every radio reports stopped, the silent one included, rather than its own failure.
    for (const FleetRadioResult& result : results) {
        EXPECT_EQ(FleetResultText(result), "stopped") << result.port;
    }
    // Each port was closed again: a plain write gets through at once afterwards.
    stop = false;
    // The same observer is reused; only the result of this second call is checked.
    const auto again = WriteFleet(PatternMemory(), {rig.ports[0]},
                                  QuickOptions(dir / "backups", false), observer, stop);
    EXPECT_EQ(FleetResultText(again[0]), "written");
}

TEST(FleetWrite, PortLabels) {
    const struct {
        const char* port;
        const char* label;
    } cases[] = {
        {"/dev/ttyUSB0", "ttyUSB0"},
        {"/dev/pts/3", "pts-3"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0", "usb-FTDI_FT232R_A1-if00-port0"},
        {"COM1", "COM1"},
        {"/tmp/radio 1", "-tmp-radio_1"},
        {"/dev/../x", "__-x"},
        {"..", "__"},
        {"", "port"},
        {"/dev/", "-dev-"},
        {"/dev/\xC3\xA9*?", "____"},
    };
    // From the table: a leading "/dev/" is dropped when something follows it, and other slashes
    // become dashes. A space and each unsupported byte become one underscore each, each ".."
    // becomes "__", and an empty port becomes "port".
    for (const auto& c : cases) {
        EXPECT_EQ(PortLabel(c.port), c.label) << c.port;
    }
    // Long names are cut to 64 characters.
    EXPECT_EQ(PortLabel(std::string(200, 'a')).size(), 64u);
}

TEST(OfferedPorts, DetectedFirstThenTheFixedNamesThenTheStoredOne) {
    testing::TempDir root;
    // A fake device tree under a temporary root: two device files and a by-id link pointing at one
    // of them.
    fs::create_directories(root / "dev/serial/by-id");
    testing::WriteFile(root / "dev/ttyUSB0", "");
    testing::WriteFile(root / "dev/ttyACM1", "");
    fs::create_symlink("../../ttyUSB0", root / "dev/serial/by-id/usb-Maker_Cable_A1-if00-port0");

    // Expected order: by-id links with the device they resolve to, then the plain device names,
    // then COM1 to COM4 as ttyS0 to ttyS3.
    const std::vector<OfferedPort> expected = {
        {"/dev/serial/by-id/usb-Maker_Cable_A1-if00-port0", "/dev/ttyUSB0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/ttyACM1", "/dev/ttyACM1"},
        {"COM1", "/dev/ttyS0"},
        {"COM2", "/dev/ttyS1"},
        {"COM3", "/dev/ttyS2"},
        {"COM4", "/dev/ttyS3"},
    };
    EXPECT_EQ(OfferedPorts(root.Path(), "COM2"), expected);
    // The fleet choices are the detected ports plus the stored one; of the fixed names, only the
    // stored COM2 appears.
    EXPECT_EQ(FleetPortChoices(root.Path(), "COM2"),
              (std::vector<std::string>{"/dev/serial/by-id/usb-Maker_Cable_A1-if00-port0",
                                        "/dev/ttyUSB0", "/dev/ttyACM1", "COM2"}));
    // A stored port that is already detected adds nothing, and an empty stored port is left out,
    // giving three either way.
    EXPECT_EQ(FleetPortChoices(root.Path(), "/dev/ttyUSB0").size(), 3u);
    EXPECT_EQ(FleetPortChoices(root.Path(), "").size(), 3u);
}

// A stored port that is a character device outside the detected names (a simulator's
// terminal) comes last, with the device it stands for.
TEST(OfferedPorts, StoredDeviceComesLast) {
    // Uses the real filesystem root, where /dev/null is a character device on any POSIX system.
    const std::vector<OfferedPort> ports = OfferedPorts("/", "/dev/null");
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ(ports.back(), (OfferedPort{"/dev/null", "/dev/null"}));
}

} // namespace
} // namespace velmar
