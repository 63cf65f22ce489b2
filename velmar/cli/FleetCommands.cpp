/*
 * Writes one checked image to many radios in parallel and lists the serial ports on offer.
 * RunFleetWrite collects the ports from repeated --port options and --ports-from files, together
 * with the image path. It loads and prepares the image through LoadImageToWrite, then hands the
 * prepared image, the ports, a progress observer and the stop flag to WriteFleet. CFleetProgress
 * gets per-radio callbacks under a mutex and draws them on stderr. Once WriteFleet has returned,
 * the result table and backup paths go to stdout. A caught signal decides the exit code before any
 * count of failed radios does.
 */
#include "FleetCommands.h"

#include "CliCommands.h"
#include "StopSignals.h"
#include "data/CopyCodec.h"
#include "data/ImageFile.h"
#include "data/Validation.h"
#include "link/FleetWrite.h"
#include "link/OfferedPorts.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace velmar::cli {
namespace {

// Upper bound on ports in one run, checked after parsing; a ports file stops being read once it
// yields more than this, so a huge file is never read whole.
constexpr std::size_t kMaxPorts = 256;

// The parsed fleet command line; ports keeps the order given, with --port values and file lines
// interleaved as they appear.
struct FleetArgs {
    std::vector<std::string> ports;
    std::string file;
    bool verify = false;
    bool portsFromFile = false;
};

// Strips spaces, tabs and carriage returns at both ends, so a ports file with CRLF line ends
// yields clean names: " port1\r" gives "port1", and a line of only such characters becomes empty.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One port per line; blank lines and lines starting with '#' are skipped.
bool ReadPortsFile(const std::string& path, std::vector<std::string>& ports, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read '" + path + "'";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (!line.empty() && line.front() != '#') {
            ports.push_back(line);
        }
        // Stops at kMaxPorts + 1 entries: one more than allowed is enough for ParseFleetArgs to
        // reject the list without reading further.
        if (ports.size() > kMaxPorts) {
            break; // reported below
        }
    }
    // Only a stream error fails here; reaching end of file sets eof and fail but not bad, so a
    // normal finish returns true.
    if (in.bad()) {
        error = "cannot read '" + path + "'";
        return false;
    }
    return true;
}

// The first argument not starting with "--" is the image and a second one is an error; after the
// loop the list must be non-empty, at most kMaxPorts long and free of exact repeats.
std::optional<FleetArgs> ParseFleetArgs(const Args& args, std::string& error) {
    FleetArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--verify") {
            parsed.verify = true;
        } else if (arg == "--port" || arg == "--ports-from") {
            // An empty next argument counts as missing, so --port "" is refused rather than taken
            // as a device.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = arg == "--port" ? "--port needs a device" : "--ports-from needs a file";
                return std::nullopt;
            }
            const std::string& value = args[++i];
            if (arg == "--port") {
                parsed.ports.push_back(value);
            } else {
                parsed.portsFromFile = true;
                if (!ReadPortsFile(value, parsed.ports, error)) {
                    return std::nullopt;
                }
            }
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        } else if (parsed.file.empty()) {
            parsed.file = arg;
        } else {
            error = "too many arguments";
            return std::nullopt;
        }
    }
    if (parsed.file.empty()) {
        error = "missing image file";
        return std::nullopt;
    }
    if (parsed.ports.empty()) {
        error = "no port to write to";
        return std::nullopt;
    }
    if (parsed.ports.size() > kMaxPorts) {
        error = "more than " + std::to_string(kMaxPorts) + " ports";
        return std::nullopt;
    }
    // Each port is searched for among those before it, so the first repeat is the one reported;
    // comparison is by exact text, so two different spellings of one device both pass.
    for (std::size_t i = 0; i < parsed.ports.size(); ++i) {
        if (std::find(parsed.ports.begin(), parsed.ports.begin() + static_cast<long>(i),
                      parsed.ports[i]) != parsed.ports.begin() + static_cast<long>(i)) {
            error = "port named twice: " + parsed.ports[i];
            return std::nullopt;
        }
    }
    return parsed;
}

// Milliseconds as seconds with one decimal, e.g. 1234 ms gives "1.2 s".
std::string Seconds(std::chrono::milliseconds elapsed) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << static_cast<double>(elapsed.count()) / 1000.0
         << " s";
    return text.str();
}

// Done falls through to the final return, so every enumerator, and any other value, yields text.
const char* PhaseText(FleetPhase phase) {
    switch (phase) {
    case FleetPhase::Waiting:
        return "waiting";
    case FleetPhase::Writing:
        return "writing";
    case FleetPhase::Verifying:
        return "verifying";
    case FleetPhase::Done:
        break;
    }
    return "done";
}

// The radios' progress on stderr: on a terminal one line per radio, redrawn in place; else a
// plain line whenever a radio starts a phase or ends.
class CFleetProgress final : public IFleetObserver {
  public:
    // Only a reference to the port names is kept, so they must outlive the observer; the column
    // width starts at 4 and grows to the longest name so all status texts line up.
    explicit CFleetProgress(const std::vector<std::string>& ports)
        : ports_(ports), lines_(ports.size()), terminal_(::isatty(STDERR_FILENO) == 1) {
        for (const std::string& port : ports) {
            width_ = std::max(width_, port.size());
        }
    }

    // Ignores reports for a finished radio, Done reports (OnFinished covers those) and repeats of
    // what is already shown. On a terminal every change redraws all lines; otherwise a line is
    // printed only when a radio first reports or enters another phase, so percent changes stay
    // silent.
    void OnProgress(std::size_t radio, FleetPhase phase, int percent) override {
        std::lock_guard lock(mutex_);
        Line& line = lines_[radio];
        if (line.finished || phase == FleetPhase::Done ||
            (line.phase == phase && line.percent == percent && line.shown)) {
            return;
        }
        const bool newPhase = line.phase != phase || !line.shown;
        line.phase = phase;
        line.percent = percent;
        line.shown = true;
        if (terminal_) {
            line.text = std::string(PhaseText(phase)) + " " + Bar(percent);
            Draw();
        } else if (newPhase) {
            std::cerr << Padded(radio) << "  " << PhaseText(phase) << std::endl;
        }
    }

    // Marks the radio finished so later progress for it is dropped, and replaces its text with the
    // outcome and elapsed time.
    void OnFinished(std::size_t radio, const FleetRadioResult& result) override {
        std::lock_guard lock(mutex_);
        Line& line = lines_[radio];
        line.finished = true;
        line.text = FleetResultText(result) + " (" + Seconds(result.elapsed) + ")";
        if (terminal_) {
            Draw();
        } else {
            std::cerr << Padded(radio) << "  " << line.text << std::endl;
        }
    }

  private:
    // State shown for one radio; percent -1 means none reported yet, and shown stays false until
    // the first report, so Draw prints "waiting".
    struct Line {
        FleetPhase phase = FleetPhase::Waiting;
        int percent = -1;
        bool shown = false;
        bool finished = false;
        std::string text;
    };

    // A 20-cell bar plus the percent, clamped to 0..100: 45 fills 45*20/100 = 9 cells, leaves 11
    // blank and appends " 45%"; -1 draws an empty bar with "  0%".
    static std::string Bar(int percent) {
        constexpr int kWidth = 20;
        const int filled = std::clamp(percent, 0, 100) * kWidth / 100;
        char number[8];
        std::snprintf(number, sizeof number, "%3d%%", std::clamp(percent, 0, 100));
        return "[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(kWidth - filled), ' ') + "] " + number;
    }

    // The port name right-padded with spaces to width_; names are never cut, since width_ is at
    // least the longest.
    std::string Padded(std::size_t radio) const {
        std::string text = ports_[radio];
        text.resize(width_, ' ');
        return text;
    }

    // Redraws the whole block: after the first draw the cursor moves up over the previous block,
    // and each line is cleared before it is written, so shorter text leaves no remnants. The block
    // is built into one string and written at once.
    void Draw() {
        std::string out;
        if (drawn_) {
            out += "\x1b[" + std::to_string(lines_.size()) + "F"; // back to the first line
        }
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            out += "\r\x1b[K" + Padded(i) + "  " +
                   (lines_[i].shown || lines_[i].finished ? lines_[i].text : "waiting") + "\n";
        }
        drawn_ = true;
        std::cerr << out << std::flush;
    }

    const std::vector<std::string>& ports_;
    std::mutex mutex_;
    std::vector<Line> lines_;
    bool terminal_;
    bool drawn_ = false;
    std::size_t width_ = 4;
};

// Columns start as wide as their headers PORT and RESULT (4 and 6) and grow to the longest entry;
// the time column comes last and is unpadded.
void PrintTable(const std::vector<FleetRadioResult>& results) {
    std::size_t portWidth = 4, resultWidth = 6;
    for (const FleetRadioResult& result : results) {
        portWidth = std::max(portWidth, result.port.size());
        resultWidth = std::max(resultWidth, FleetResultText(result).size());
    }
    const auto row = [&](const std::string& port, const std::string& outcome,
                         const std::string& time) {
        std::cout << std::left << std::setw(static_cast<int>(portWidth)) << port << "  "
                  << std::setw(static_cast<int>(resultWidth)) << outcome << "  " << time << '\n';
    };
    row("PORT", "RESULT", "TIME");
    for (const FleetRadioResult& result : results) {
        row(result.port, FleetResultText(result), Seconds(result.elapsed));
    }
}

} // namespace

// A single --port keeps the one-radio path; two or more --port options, or any --ports-from, even
// one naming a single port, take the fleet path.
bool IsFleetWrite(const Args& args) {
    return std::count(args.begin(), args.end(), "--port") > 1 ||
           std::find(args.begin(), args.end(), "--ports-from") != args.end();
}

int RunFleetWrite(const Args& args) {
    std::string error;
    const auto parsed = ParseFleetArgs(args, error);
    if (!parsed) {
        return UsageError(error);
    }
    // image is the file as loaded and prepared the copy made ready for the radio; only prepared is
    // sent, the same bytes to every radio.
    RadioImage image{};
    EditorContents contents;
    RadioImage prepared{};
    if (const auto status = LoadImageToWrite(parsed->file, image, contents, prepared)) {
        return *status;
    }

    FleetOptions options;
    options.verify = parsed->verify;
    // Baud is fixed at 9600 for every port; the saved port settings are not consulted here.
    options.baud = 9600;
    // Handlers are installed before the writes start and stay until this function returns;
    // WriteFleet gets the flag they set.
    const CStopSignals stop;
    CFleetProgress progress(parsed->ports);
    const std::vector<FleetRadioResult> results =
        WriteFleet(prepared, parsed->ports, options, progress, stop.Requested());

    PrintTable(results);
    for (const FleetRadioResult& result : results) {
        // Each radio may have left a backup of what was written and one of what was read; empty
        // paths are skipped.
        for (const auto* path : {&result.writeBackup, &result.readBackup}) {
            if (!path->empty()) {
                std::cout << "Backup: " << path->string() << '\n';
            }
        }
        if (!result.backupError.empty()) {
            std::cerr << "velmar-cli: " << result.port << ": " << result.backupError << '\n';
        }
    }
    // An interruption wins over the failure count: the exit code follows the signal even if every
    // radio that finished succeeded.
    if (const int signal = stop.Caught(); signal != 0) {
        std::cerr << "velmar-cli: interrupted (" << SignalName(signal)
                  << "); a radio that was stopped may be partly written\n";
        return StoppedExitCode(signal);
    }
    const auto failed = static_cast<std::size_t>(std::count_if(
        results.begin(), results.end(), [](const auto& result) { return !result.Succeeded(); }));
    if (failed > 0) {
        std::cerr << "velmar-cli: " << failed << " of " << results.size() << " radios failed\n";
        return kExitFailed;
    }
    return kExitOk;
}

// Prints one tab-separated line per offered port, value then device, passing the saved port name
// to OfferedPorts.
int RunPorts(const Args& args) {
    if (!args.empty()) {
        return UsageError("ports takes no arguments");
    }
    for (const OfferedPort& port : OfferedPorts("/", ReadSerialPortSettings().name)) {
        std::cout << port.value << '\t' << port.device << '\n';
    }
    return kExitOk;
}

} // namespace velmar::cli
