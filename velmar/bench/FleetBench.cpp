// Prints how long writing one image to 1, 4 and 8 simulated radios at once takes, each radio
// paced at 9600 baud, next to the time of one: the goal is 8 radios in at most 1.2 x that.
// Each count runs three times; the median is shown.
// Usage: velmar-fleet-bench [--verify] [COUNT...]
#include "SimRadio.h"
#include "link/FleetWrite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace velmar;
using Clock = std::chrono::steady_clock;

// Discards progress and results, so only the fleet write is timed.
class NullObserver final : public IFleetObserver {
  public:
    void OnProgress(std::size_t, FleetPhase, int) override {}
    void OnFinished(std::size_t, const FleetRadioResult&) override {}
};

// User plus system CPU of this process, in seconds.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Byte i is (i × 7 + 3) mod 256, e.g. 10 at i = 1 and 27 at i = 40, so neighbouring bytes differ.
RadioImage Pattern() {
    RadioImage image{};
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return image;
}

struct Figure {
    double seconds = 0;
    double cpu = 0;
    std::size_t succeeded = 0;
};

// Starts count simulated radios paced at 9600 baud and writes the pattern to all their ports at
// once, timing wall and CPU; a radio that cannot start ends the process.
Figure Measure(std::size_t count, bool verify, const std::filesystem::path& backups) {
    SimFaults faults;
    faults.baud = 9600;
    // The simulators stay alive until Measure returns, after WriteFleet has finished with their
    // ports.
    std::vector<std::unique_ptr<CSimRadio>> sims;
    std::vector<std::string> ports;
    for (std::size_t i = 0; i < count; ++i) {
        sims.push_back(std::make_unique<CSimRadio>(faults));
        std::string error;
        if (!sims.back()->Start(error)) {
            std::fprintf(stderr, "velmar-fleet-bench: %s\n", error.c_str());
            std::exit(1);
        }
        ports.push_back(sims.back()->SlavePath());
    }
    FleetOptions options;
    options.verify = verify;
    options.backupFolder = backups;
    NullObserver observer;
    // Never set, so every write runs to its end.
    const std::atomic<bool> stop{false};
    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    const auto results = WriteFleet(Pattern(), ports, options, observer, stop);
    Figure figure;
    figure.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figure.cpu = CpuSeconds() - cpuBefore;
    for (const FleetRadioResult& result : results) {
        // A figure counts the radios that succeeded, so a failing run still shows in the last
        // column.
        figure.succeeded += result.Succeeded() ? 1 : 0;
    }
    return figure;
}

} // namespace

int main(int argc, char** argv) {
    bool verify = false;
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verify") {
            verify = true;
        } else if (const long n = std::strtol(arg.c_str(), nullptr, 10); n >= 1 && n <= 64) {
            counts.push_back(static_cast<std::size_t>(n));
        } else {
            std::fprintf(stderr, "usage: velmar-fleet-bench [--verify] [COUNT...]\n");
            return 2;
        }
    }
    if (counts.empty()) {
        counts = {1, 4, 8};
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velmar-fleet-XXXXXX").string();
    // One backup folder, shared by every run and removed at the end.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("velmar-fleet-bench");
        return 1;
    }
    const std::filesystem::path backups = pattern;

    constexpr int kRuns = 3;
    // Runs a count three times, sorts by seconds and returns the middle run whole, so its CPU and
    // success count come from that same run.
    const auto median = [&](std::size_t count) {
        std::vector<Figure> figures;
        for (int run = 0; run < kRuns; ++run) {
            figures.push_back(Measure(count, verify, backups));
        }
        std::sort(figures.begin(), figures.end(),
                  [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
        return figures[kRuns / 2];
    };
    std::printf("write%s to radios paced at 9600 baud (median of %d runs)\n",
                verify ? " and verify" : "", kRuns);
    std::printf("%7s %10s %10s %10s %8s\n", "radios", "seconds", "x one", "CPU s", "ok");
    double one = 0;
    for (const std::size_t count : counts) {
        const Figure figure = median(count);
        // The baseline is the first count's own median when that count is 1; otherwise one extra
        // median of a single radio is run. For "8 4", the single-radio runs follow the 8-radio
        // runs.
        if (one == 0) {
            one = count == 1 ? figure.seconds : median(1).seconds;
        }
        std::printf("%7zu %10.2f %10.2f %10.2f %5zu/%zu\n", count, figure.seconds,
                    figure.seconds / one, figure.cpu, figure.succeeded, count);
    }
    std::error_code ec;
    // error_code form, so a failed cleanup does not throw at exit.
    std::filesystem::remove_all(backups, ec);
    return 0;
}
