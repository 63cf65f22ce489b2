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
  --delay MS             wait MS milliseconds before every reply
  --baud N               take the wire time of N baud in both directions
  --hang-up-after N      close the terminal once N blocks were answered
  --corrupt-write ADDR   store the byte written at ADDR (0x... for hex) inverted
)";

int Usage(const std::string& message) {
    std::cerr << "velmar-sim: " << message << "\nTry 'velmar-sim --help'.\n";
    return 2;
}

std::optional<long> Number(const std::string& text, long low, long high) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A radio programmed with this image holds its channels and settings in both copies.
void FillFromFile(const velmar::RadioImage& file, velmar::RadioImage& memory) {
    using namespace velmar;
    std::copy_n(file.begin(), kFileBytes, memory.begin());
    const std::size_t copyBytes = kFileBytes - kLowSettings;
    std::copy_n(file.begin() + kLowSettings, copyBytes, memory.begin() + kHighSettings);
    const std::uint8_t header[] = {0xAA, 0x55, 0x01, 0x00};
    std::copy(std::begin(header), std::end(header), memory.begin() + kHighHeader);
}

} // namespace

int main(int argc, char** argv) {
    velmar::SimFaults faults;
    std::string imagePath, savePath, linkPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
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
            const long address = text ? std::strtol(text->c_str(), &end, 0) : -1;
            if (!text || text->empty() || *end != '\0' || address < 0 ||
                address >= static_cast<long>(velmar::kImageSize)) {
                return Usage("--corrupt-write needs an address (0-1023, or 0x0-0x3FF)");
            }
            faults.corruptAddress = static_cast<int>(address);
        } else if (arg == "--delay") {
            const auto n = count(60'000);
            if (!n) {
                return Usage("--delay needs milliseconds (0-60000)");
            }
            faults.replyDelay = std::chrono::milliseconds(*n);
        } else if (arg == "--baud") {
            const auto n = count(4'000'000);
            if (!n) {
                return Usage("--baud needs a rate");
            }
            faults.baud = static_cast<std::uint32_t>(*n);
        } else {
            return Usage("unknown option '" + std::string(arg) + "'");
        }
    }

    velmar::RadioImage memory{};
    if (!imagePath.empty()) {
        velmar::RadioImage file{};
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
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    velmar::CSimRadio radio(faults);
    radio.SetMemory(memory);
    std::string error;
    if (!radio.Start(error)) {
        std::cerr << "velmar-sim: " << error << '\n';
        return 1;
    }
    if (!linkPath.empty()) {
        std::error_code ec;
        if (std::filesystem::is_symlink(linkPath, ec)) {
            std::filesystem::remove(linkPath, ec);
        }
        std::filesystem::create_symlink(radio.SlavePath(), linkPath, ec);
        if (ec) {
            std::cerr << "velmar-sim: cannot link '" << linkPath << "': " << ec.message() << '\n';
            return 1;
        }
    }
    std::cout << radio.SlavePath() << std::endl;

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
        if (sigwait(&signals, &sig) != 0) {
            status = 1;
            break;
        }
        if (sig == SIGUSR1) {
            save();
            continue;
        }
        status = save() ? 0 : 1;
        break;
    }
    radio.Stop();
    if (!linkPath.empty()) {
        std::error_code ec;
        if (std::filesystem::is_symlink(linkPath, ec)) {
            std::filesystem::remove(linkPath, ec);
        }
    }
    return status;
}
