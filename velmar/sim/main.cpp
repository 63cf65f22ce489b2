/*
 * Runs the simulated radio as a command-line program. It parses the options into a SimFaults set
 * plus optional image, save and link paths, starts a CSimRadio on a pseudo-terminal, prints the
 * terminal's path and then waits for signals on the main thread. Options are read left to right,
 * and each option that takes a value consumes the next argument. A malformed value ends the
 * program through Usage. Signals are blocked before the radio starts, so only the sigwait loop
 * takes them. SIGUSR1 saves the memory and keeps running; SIGINT, SIGTERM or SIGHUP save one last
 * time, stop the radio and remove the link.
 */
#include "SimRadio.h"
#include "data/ImageFile.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Printed only for --help; errors print a short hint through Usage instead.
constexpr const char* kUsage = R"(Usage: velmar-sim [OPTIONS]

Acts as the radio on a pseudo-terminal and prints the terminal's path on the first line.
Runs until interrupted (SIGINT, SIGTERM); SIGUSR1 saves the memory when --save is given.

  --image FILE.bin       load an image file; its channels and settings fill both copies
  --save FILE.bin        save the memory as an image file on SIGUSR1 and at exit
  --link PATH            also make PATH a symbolic link to the terminal
  --silent               answer nothing
  --no-reset-ack         do not acknowledge the reset
  --stop-after N         answer nothing once N blocks were answered
  --noise                stray bytes before every reply
  --split                send every reply in two writes
  --bad-checksum         wrong checksums on every reply
  --wrong-address        data replies name the next block
  --past-end             data replies name a block that reaches past the memory
  --short-data           data replies carry only the first half of the block
  --delay MS             wait MS milliseconds before every reply
  --baud N               take the wire time of N baud in both directions
  --hang-up-after N      close the terminal once N blocks were answered
  --corrupt-write ADDR   store the byte written at ADDR (0x... for hex) inverted
  --hang-up-after-reset  close the terminal once the reset was acknowledged
  --hang-up-delay MS     hang up MS milliseconds after the reply that triggers it

Faults on the first read or write request for one block (ADDR in decimal or 0x hex):
  --slow-first-read ADDR:MS, --slow-first-write ADDR:MS
                         answer it MS milliseconds later than the others
  --drop-first-read ADDR, --drop-first-write ADDR
                         lose it on the line: no reply
  --cut-first-read ADDR:N, --cut-first-write ADDR:N
                         the reply breaks off after N bytes
)";

// Every bad option ends here with status 2. An unloadable image also gives 2, while a failed
// start, link or final save gives 1.
int Usage(const std::string& message) {
    std::cerr << "velmar-sim: " << message << "\nTry 'velmar-sim --help'.\n";
    return 2;
}

// Parses the whole string or nothing. For example, "12x" leaves end at 'x' and fails. Empty text
// fails even though strtol would return 0. errno catches values that overflow long, and low and
// high bound the result inclusively.
std::optional<long> Number(const std::string& text, long low, long high, int base = 10) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, base);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A radio programmed with this image holds its channels and settings in both copies.
void FillFromFile(const velmar::RadioImage& file, velmar::RadioImage& memory) {
    using namespace velmar;
    // The first kFileBytes of the file land at the same offsets in memory.
    std::copy_n(file.begin(), kFileBytes, memory.begin());
    // The part of the file from kLowSettings up to kFileBytes is duplicated at kHighSettings, so
    // both copies hold the same channels and settings.
    const std::size_t copyBytes = kFileBytes - kLowSettings;
    std::copy_n(file.begin() + kLowSettings, copyBytes, memory.begin() + kHighSettings);
    // These bytes are written last, at kHighHeader, so they take precedence over anything the
    // copies put there.
    const std::uint8_t header[] = {0xAA, 0x55, 0x01, 0x00};
    std::copy(std::begin(header), std::end(header), memory.begin() + kHighHeader);
}

// "--slow-first-write", "0x100:800" and the like; nullopt when the option is not one of them
// or its value is malformed (error then says why).
std::optional<velmar::FirstRequestFault>
FirstRequestOption(std::string_view option, const std::string& value, std::string& error) {
    // main calls this only after IsFirstRequestOption matched, so the option ends in one of the
    // two suffixes and kind keeps the --slow, --drop or --cut prefix.
    velmar::FirstRequestFault fault;
    std::string_view kind;
    if (option.ends_with("-first-read")) {
        fault.type = 0x52;
        kind = option.substr(0, option.size() - std::string_view("-first-read").size());
    } else if (option.ends_with("-first-write")) {
        fault.type = 0x57;
        kind = option.substr(0, option.size() - std::string_view("-first-write").size());
    }
    // Slow and cut need ADDR:N, while drop takes ADDR alone.
    const bool takesNumber = kind == "--slow" || kind == "--cut";
    const std::size_t colon = value.find(':');
    // With no colon, substr up to npos takes the whole value as the address.
    const std::string addressText = value.substr(0, colon);
    const bool hex = addressText.starts_with("0x") || addressText.starts_with("0X");
    // For "0x100:800", addressText is "0x100", which is parsed as "100" in base 16 to give 256. A
    // bare "0x" leaves empty text, which Number refuses; addresses above 0x3F8 are refused too.
    const auto address = Number(hex ? addressText.substr(2) : addressText, 0, 0x3F8, hex ? 16 : 10);
    // A plain value rather than an optional: GCC's -O2 warns about the optional's copy.
    long number = -1;
    if (colon != std::string::npos) {
        // Slow accepts 0 to 60000 ms and cut accepts 0 to 64 bytes. A malformed N leaves number at
        // -1, and the check below rejects that.
        if (const auto n = Number(value.substr(colon + 1), 0, kind == "--slow" ? 60'000 : 64)) {
            number = *n;
        }
    }
    // For slow and cut, a missing or bad N fails. For drop, any colon at all fails, so
    // "--drop-first-read 0x100:5" is refused.
    if (!address || (takesNumber ? number < 0 : colon != std::string::npos)) {
        error = std::string(option) + (takesNumber ? " needs ADDR:N" : " needs ADDR");
        return std::nullopt;
    }
    // Continuing the example, "--slow-first-write 0x100:800" yields type 0x57, address 256 and an
    // 800 ms delay.
    fault.address = static_cast<std::uint16_t>(*address);
    if (kind == "--slow") {
        fault.delay = std::chrono::milliseconds(number);
    } else if (kind == "--cut") {
        fault.cutAfter = static_cast<int>(number);
    } else {
        fault.drop = true;
    }
    return fault;
}

// Needs an exact prefix-plus-suffix match.
bool IsFirstRequestOption(std::string_view arg) {
    for (const std::string_view kind : {"--slow", "--drop", "--cut"}) {
        for (const std::string_view what : {"-first-read", "-first-write"}) {
            // The size test rejects names such as "--slow-x-first-read", which start and end
            // correctly but carry extra text between the two parts.
            if (arg.size() == kind.size() + what.size() && arg.starts_with(kind) &&
                arg.ends_with(what)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    velmar::SimFaults faults;
    std::string imagePath, savePath, linkPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Consumes the following argument by advancing i, so the loop does not read it as an
        // option. At the last argument it yields nullopt and i stays put.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // Reads a decimal count from 0 to high. A missing argument and a bad number both come back
        // as nullopt.
        const auto count = [&](long high) -> std::optional<long> {
            const auto text = value();
            return text ? Number(*text, 0, high) : std::nullopt;
        };
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--image" || arg == "--save" || arg == "--link") {
            const auto text = value();
            if (!text) {
                return Usage(std::string(arg) + " needs a path");
            }
            (arg == "--image" ? imagePath : arg == "--save" ? savePath : linkPath) = *text;
        } else if (arg == "--silent") {
            faults.silent = true;
        } else if (arg == "--hang-up-after-reset") {
            faults.hangUpAfterReset = true;
        } else if (IsFirstRequestOption(arg)) {
            const auto text = value();
            // The error is preset for a missing value, and FirstRequestOption replaces it when the
            // value is malformed.
            std::string error = std::string(arg) + " needs a value";
            const auto fault = text ? FirstRequestOption(arg, *text, error) : std::nullopt;
            if (!fault) {
                return Usage(error);
            }
            faults.firstRequests.push_back(*fault);
        } else if (arg == "--no-reset-ack") {
            faults.noResetAck = true;
        } else if (arg == "--noise") {
            faults.noise = true;
        } else if (arg == "--split") {
            faults.splitReplies = true;
        } else if (arg == "--bad-checksum") {
            faults.badChecksum = true;
        } else if (arg == "--wrong-address") {
            faults.wrongAddress = true;
        } else if (arg == "--past-end") {
            faults.pastEnd = true;
        } else if (arg == "--short-data") {
            faults.shortData = true;
        } else if (arg == "--stop-after" || arg == "--hang-up-after") {
            const auto n = count(1'000'000);
            if (!n) {
                return Usage(std::string(arg) + " needs a block count");
            }
            (arg == "--stop-after" ? faults.stopAfterBlocks : faults.hangUpAfterBlocks) =
                static_cast<int>(*n);
        } else if (arg == "--corrupt-write") {
            const auto text = value();
            char* end = nullptr;
            // Base 0 lets strtol take 0x hex as well as decimal. A leading 0 is read as octal.
            const long address = text ? std::strtol(text->c_str(), &end, 0) : -1;
            // !text is tested first, so *end is never read while end is still null.
            if (!text || text->empty() || *end != '\0' || address < 0 ||
                address >= static_cast<long>(velmar::kImageSize)) {
                return Usage("--corrupt-write needs an address (0-1023, or 0x0-0x3FF)");
            }
            faults.corruptAddress = static_cast<int>(address);
        } else if (arg == "--delay" || arg == "--hang-up-delay") {
            const auto n = count(60'000);
            if (!n) {
                return Usage(std::string(arg) + " needs milliseconds (0-60000)");
            }
            (arg == "--delay" ? faults.replyDelay : faults.hangUpDelay) =
                std::chrono::milliseconds(*n);
        } else if (arg == "--baud") {
            // A rate of 0 leaves pacing off, since only positive rates pace the line.
            const auto n = count(4'000'000);
            if (!n) {
                return Usage("--baud needs a rate");
            }
            faults.baud = static_cast<std::uint32_t>(*n);
        } else {
            return Usage("unknown option '" + std::string(arg) + "'");
        }
    }

    // Without --image, the radio starts with all-zero memory.
    velmar::RadioImage memory{};
    if (!imagePath.empty()) {
        velmar::RadioImage file{};
        // LoadImageFile returns a message on failure and nullopt on success.
        if (const auto failure = velmar::LoadImageFile(imagePath, file)) {
            std::cerr << "velmar-sim: " << *failure << '\n';
            return 2;
        }
        FillFromFile(file, memory);
    }

    // Signals are taken by sigwait below, never by the radio's thread.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
        sigaddset(&signals, sig);
    }
    // The mask must be set before Start creates the radio's thread, because a new thread inherits
    // its creator's mask. If it were set later, that thread could take a signal and its default
    // action would end the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writes that hit a broken pipe then report an error instead of terminating the process.
    std::signal(SIGPIPE, SIG_IGN);

    velmar::CSimRadio radio(faults);
    // Memory is set before Start, so the first request already sees the loaded image.
    radio.SetMemory(memory);
    std::string error;
    if (!radio.Start(error)) {
        std::cerr << "velmar-sim: " << error << '\n';
        return 1;
    }
    if (!linkPath.empty()) {
        std::error_code ec;
        // Only an existing symbolic link is replaced. A regular file at PATH makes create_symlink
        // fail, and the program exits with 1.
        if (std::filesystem::is_symlink(linkPath, ec)) {
            std::filesystem::remove(linkPath, ec);
        }
        std::filesystem::create_symlink(radio.SlavePath(), linkPath, ec);
        if (ec) {
            std::cerr << "velmar-sim: cannot link '" << linkPath << "': " << ec.message() << '\n';
            return 1;
        }
    }
    // endl flushes, so a parent reading through a pipe gets the path at once. The path comes after
    // the link, so the link already exists when the path is seen.
    std::cout << radio.SlavePath() << std::endl;

    // Returns true when nothing was to be saved or the save worked; the failure message goes to
    // stderr.
    const auto save = [&] {
        if (savePath.empty()) {
            return true;
        }
        if (const auto failure = velmar::SaveImageFile(savePath, radio.Memory())) {
            std::cerr << "velmar-sim: " << *failure << '\n';
            return false;
        }
        return true;
    };
    int status = 0;
    for (;;) {
        int sig = 0;
        // A sigwait failure ends the loop with status 1 and saves nothing.
        if (sigwait(&signals, &sig) != 0) {
            status = 1;
            break;
        }
        // The result of this save is ignored; only the final save decides the exit status.
        if (sig == SIGUSR1) {
            save();
            continue;
        }
        // SIGINT, SIGTERM or SIGHUP: save one last time, then exit 0, or 1 if the save failed.
        status = save() ? 0 : 1;
        break;
    }
    radio.Stop();
    // Removed only while PATH is still a symbolic link, so a file put there meanwhile stays.
    if (!linkPath.empty()) {
        std::error_code ec;
        if (std::filesystem::is_symlink(linkPath, ec)) {
            std::filesystem::remove(linkPath, ec);
        }
    }
    return status;
}
