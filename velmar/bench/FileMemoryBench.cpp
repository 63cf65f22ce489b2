// Prints the peak heap memory the settings file reader and the account list need for hostile
// "PermissLevel.dll" files at the size cap (blank lines, one key repeated, many short keys), next
// to the bound of 4 x the file size + 64 MB. Usage: velmar-file-memory-bench [MEGABYTES] (default:
// the cap).
#include "HeapCounter.h"
#include "app/Ini.h"
#include "users/Accounts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using namespace velmar;

// Divisor turning byte counts into mebibytes.
constexpr double kMiB = 1024.0 * 1024.0;

// A named file shape; contents builds its text for a size limit.
struct Case {
    const char* name;
    std::function<std::string(std::size_t)> contents;
};

// Appends whole copies of line while they fit. With the 19-byte head "[UserPermissLevel]\n", the
// 9-byte line "Admin=1x\n" and size 100, nine copies fit, giving exactly 100 bytes.
std::string Repeat(const std::string& head, const std::string& line, std::size_t size) {
    std::string text = head;
    text.reserve(size);
    while (text.size() + line.size() <= size) {
        text += line;
    }
    return text;
}

// Distinct keys u0, u1, … up to the first line that would pass size, so every key is short and
// unique.
std::string ShortKeys(std::size_t size) {
    std::string text = "[UserPermissLevel]\n";
    text.reserve(size);
    for (unsigned i = 0;; ++i) {
        const std::string line = "u" + std::to_string(i) + "=0\n";
        if (text.size() + line.size() > size) {
            break;
        }
        text += line;
    }
    return text;
}

// Resets the peak to what is held now and subtracts that base, so only the bytes step allocates on
// top count; the result is in MiB.
double Measure(const std::function<void()>& step) {
    heapcount::ResetPeak();
    const std::size_t base = heapcount::current.load();
    step();
    return static_cast<double>(heapcount::peak.load() - base) / kMiB;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to the reader's size cap; a larger argument is clamped to it, and a non-numeric one
    // gives 0.
    std::size_t size = CIni::kMaxFileSize;
    if (argc > 1) {
        size = std::min<std::size_t>(CIni::kMaxFileSize,
                                     static_cast<std::size_t>(std::atof(argv[1]) * kMiB));
    }
    const Case cases[] = {
        {"blank lines", [](std::size_t n) { return Repeat("[UserPermissLevel]\n", "\n", n); }},
        {"CR LF blank lines",
         [](std::size_t n) { return Repeat("[UserPermissLevel]\r\n", "\r\n", n); }},
        {"one key repeated",
         [](std::size_t n) { return Repeat("[UserPermissLevel]\n", "Admin=1x\n", n); }},
        {"short distinct keys", ShortKeys},
    };
    // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer data() gives.
    std::string folder = (std::filesystem::temp_directory_path() / "velmar-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    // The account functions find the file through the settings folder.
    ::setenv("VELMAR_CONFIG_DIR", folder.c_str(), 1);
    const std::string path = folder + "/PermissLevel.dll";
    // The bound grows with the file: a 16 MB file gives 4 × 16 + 64 = 128 MB.
    const double limit = 4.0 * static_cast<double>(size) / kMiB + 64.0;
    std::printf("Peak heap of the settings file reader (CIni), file of %.1f MB; bound %.0f MB\n",
                static_cast<double>(size) / kMiB, limit);
    std::printf("%-22s %10s %10s %10s %10s %10s\n", "file", "size MB", "keys MB", "list MB",
                "value MB", "write MB");
    for (const Case& c : cases) {
        {
            // The temporary ofstream is closed at the end of its statement, so file_size below
            // sees the whole text; the block also frees text before the measurements.
            const std::string text = c.contents(size);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        }
        const double fileMb = static_cast<double>(std::filesystem::file_size(path)) / kMiB;
        // One reader per case; the three reads are measured before the write.
        CIni ini(path);
        const double keys = Measure([&] { (void)ini.GetKeyNames("UserPermissLevel"); });
        // ListAccounts reaches this same file through VELMAR_CONFIG_DIR.
        const double list = Measure([&] { (void)ListAccounts(); });
        const double value = Measure([&] { (void)ini.GetString("UserPermissLevel", "Admin"); });
        const double write =
            Measure([&] { (void)ini.WriteString("UserPermissLevel", "New", "1"); });
        // Any one column above the bound flags the row.
        const bool over = keys > limit || list > limit || value > limit || write > limit;
        std::printf("%-22s %10.1f %10.1f %10.1f %10.1f %10.1f%s\n", c.name, fileMb, keys, list,
                    value, write, over ? "  over the bound" : "");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
