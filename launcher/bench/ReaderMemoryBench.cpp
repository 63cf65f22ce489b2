// Prints the peak heap memory each reader of the launcher needs for hostile files at their
// size caps (blank lines, one key repeated, many short keys or sections), next to the bound of 4 x
// the file size + 64 MB. Usage: lumora_reader_memory_bench [SCALE] (default 1: the sizes below).
#include "HeapCounter.h"
#include "project/LauncherProject.h"
#include "support/ConfigUtils.h"
#include "support/FastIniUtils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

using namespace lumora;

namespace {

// Bytes in one MiB. It converts file sizes and heap counts to the MB columns.
constexpr double kMiB = 1024.0 * 1024.0;

// Appends whole copies of line after head while they fit. The result never exceeds size unless
// head alone is longer. For example, head "[Form]\r\n" (8 bytes), line "\r\n" and size 20 give 8 +
// 6 × 2 = 20 bytes.
std::string Repeat(const std::string& head, const std::string& line, std::size_t size) {
    std::string text = head;
    text.reserve(size);
    while (text.size() + line.size() <= size)
        text += line;
    return text;
}

// Writes lines "k0=v", "k1=v", ... after head until the next whole line would pass size. Key names
// grow longer as i grows.
std::string ShortKeys(const std::string& head, std::size_t size) {
    std::string text = head;
    text.reserve(size);
    for (unsigned i = 0;; ++i) {
        const std::string line = "k" + std::to_string(i) + "=v\r\n";
        if (text.size() + line.size() > size)
            break;
        text += line;
    }
    return text;
}

// Like ShortKeys but without a head, and with header lines "[s0]", "[s1]", ... holding no keys.
std::string ShortSections(std::size_t size) {
    std::string text;
    text.reserve(size);
    for (unsigned i = 0;; ++i) {
        const std::string line = "[s" + std::to_string(i) + "]\r\n";
        if (text.size() + line.size() > size)
            break;
        text += line;
    }
    return text;
}

// Sections of one key each: every section has a key list of its own.
std::string KeyedSections(std::size_t size) {
    std::string text;
    text.reserve(size);
    for (unsigned i = 0;; ++i) {
        // Each pair of lines is one section header followed by the same key.
        const std::string line = "[s" + std::to_string(i) + "]\r\nk=v\r\n";
        if (text.size() + line.size() > size)
            break;
        text += line;
    }
    return text;
}

// Describes one measurement. reader and file are the printed labels, and fileName is the name the
// contents are written under inside the temporary folder. size is the byte target passed to
// contents, and run is what is measured.
struct Case {
    std::string reader;
    std::string file;
    std::string fileName;
    std::size_t size;
    std::function<std::string(std::size_t)> contents;
    std::function<void(const std::string& path)> run;
};

} // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    // n MiB times scale, less 64 bytes, so each file stays just under that size. For example,
    // mb(16) at scale 1 is 16,777,216 − 64 = 16,777,152 bytes.
    const auto mb = [&](double n) { return static_cast<std::size_t>(n * scale * kMiB) - 64; };
    std::string folder = (std::filesystem::temp_directory_path() / "lumora-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    // Ignores the path and loads the whole folder, which is why the project cases write their file
    // as autorun.inf. The collected problems are discarded.
    const auto loadProject = [&](const std::string&) {
        TAutoRunProject project;
        std::vector<TReadProblem> problems;
        LoadLauncherProject(project, folder, &problems);
    };
    // The constructor reads the file, and one lookup follows.
    const auto fastIni = [](const std::string& path) {
        TFastIniFile file(path);
        (void)file.ReadString("Form", "k", "");
    };
    // The peak covers both the load and Save writing the whole file back out.
    const auto dump = [](const std::string& path) {
        TFastIniFile file(path);
        file.WriteString("MessageBox", "mbOK", "OK");
        (void)file.Save();
    };
    const auto profileRead = [](const std::string& path) {
        (void)TIniFileEx(path).ReadString("Template section", "Template", "");
    };
    // Exceptions from the write are swallowed so one failing case does not end the run. Its peak
    // is still reported.
    const auto profileWrite = [](const std::string& path) {
        try {
            TIniFileEx(path).WriteString("Options", "Last language", "Default");
        } catch (const std::exception&) {
        }
    };
    const std::string info = "[Lumora Info]\r\n";
    const std::string form = "[Form]\r\n";
    const Case cases[] = {
        {"project load (TMemIniFile)", "blank lines", "autorun.inf", mb(64),
         [&](std::size_t n) { return Repeat(info, "\r\n", n); }, loadProject},
        {"project load (TMemIniFile)", "one key repeated", "autorun.inf", mb(64),
         [&](std::size_t n) { return Repeat(info, "Caption=x\r\n", n); }, loadProject},
        {"project load (TMemIniFile)", "short distinct keys", "autorun.inf", mb(64),
         [&](std::size_t n) { return ShortKeys(info, n); }, loadProject},
        {"project load (TMemIniFile)", "short distinct sections", "autorun.inf", mb(64),
         ShortSections, loadProject},
        {"language file (TFastIniFile)", "blank lines", "Default.lng", mb(16),
         [&](std::size_t n) { return Repeat(form, "\r\n", n); }, fastIni},
        {"language file (TFastIniFile)", "one key repeated", "Default.lng", mb(16),
         [&](std::size_t n) { return Repeat(form, "k=v\r\n", n); }, fastIni},
        {"language file (TFastIniFile)", "short distinct keys", "Default.lng", mb(16),
         [&](std::size_t n) { return ShortKeys(form, n); }, fastIni},
        {"language file (TFastIniFile)", "short distinct sections", "Default.lng", mb(16),
         ShortSections, fastIni},
        {"language file (TFastIniFile)", "sections of one key", "Default.lng", mb(16),
         KeyedSections, fastIni},
        {"dump mode (TFastIniFile save)", "one key repeated", "Default.lng", mb(16),
         [&](std::size_t n) { return Repeat(form, "k=v\r\n", n); }, dump},
        {"profile read (TIniFileEx)", "blank lines", "Default.lng", mb(64),
         [&](std::size_t n) { return Repeat(form, "\r\n", n); }, profileRead},
        {"profile read (TIniFileEx)", "one key repeated", "Default.lng", mb(64),
         [&](std::size_t n) { return Repeat(form, "k=v\r\n", n); }, profileRead},
        {"profile write (TIniFileEx)", "blank lines", "registry.ini", mb(64),
         [&](std::size_t n) { return Repeat(form, "\r\n", n); }, profileWrite},
    };
    std::printf("Peak heap of the launcher's readers; bound: 4 x file + 64 MB\n");
    std::printf("%-30s %-24s %9s %10s %9s\n", "reader", "file", "size MB", "peak MB", "bound MB");
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.fileName;
        {
            const std::string text = c.contents(c.size);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        }
        const double fileMb = static_cast<double>(std::filesystem::file_size(path)) / kMiB;
        const double bound = 4.0 * fileMb + 64.0;
        // The figure reported is the peak minus the bytes live just after ResetPeak. Memory main
        // already holds, such as the cases table, does not count.
        heapcount::ResetPeak();
        const std::size_t base = heapcount::current.load();
        c.run(path);
        const double peak = static_cast<double>(heapcount::peak.load() - base) / kMiB;
        std::printf("%-30s %-24s %9.1f %10.1f %9.0f%s\n", c.reader.c_str(), c.file.c_str(), fileMb,
                    peak, bound, peak > bound ? "  over the bound" : "");
        // Removing the file leaves each case alone in the folder, which matters for loadProject
        // because it reads the folder rather than a path.
        std::filesystem::remove(path);
        std::fflush(stdout);
    }
    // Exits 0 even when a case goes over the bound. The verdict is only printed.
    std::filesystem::remove_all(folder);
    return 0;
}
