// Loads a generated language file of about 100,000 keys and looks up every key, three ways:
// TFastIniFile, the inih parser filling a hash map, and a plain line reader filling a std::map.
// Prints the median and the best of several runs for each, each next to TFastIniFile's, and the
// goals: at least twice as fast as inih + unordered_map, and faster than the line reader.
// Usage: lumora_lang_bench [RUNS]. Each way is a function of its own (LoadWith...), so that
// `valgrind --tool=callgrind --toggle-collect='*LoadWith*'` counts the instructions of one.
#include "support/FastIniUtils.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ini.h>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace lumora;

namespace {

using Key = std::pair<std::string, std::string>;

// Writes the generated language file in CRLF lines and returns every (section, key) pair in the
// order written. The template section's key is not in the list. Because 7919 mod 1000 is 919,
// which is coprime with 1000, section names stay distinct for up to 1000 sections. For example,
// s=1 gives Form919 and s=2 gives Form838.
std::vector<Key> WriteLanguageFile(const std::string& path, int sections, int keysPerSection) {
    std::vector<Key> keys;
    std::ofstream out(path, std::ios::binary);
    out << "; generated language file\r\n[Template section]\r\nTemplate=Default\r\n";
    for (int s = 0; s < sections; ++s) {
        const std::string section = "Form" + std::to_string(s * 7919 % 1000);
        out << "[" << section << "]\r\n";
        for (int k = 0; k < keysPerSection; ++k) {
            // The key number is spread over 0..100002, so keys do not come in sorted order. With
            // keysPerSection at 1000, k * 104729 stays within int.
            const std::string key =
                "Component" + std::to_string((k * 104729) % 100003) + ".Caption";
            // Every value is quoted and holds a comma and blanks, so each reader must deal with
            // those. No value is empty, which is what LoadWithFastIni counts a hit by.
            out << key << "=\"Translated text " << s << "-" << k << ", with blanks\"\r\n";
            keys.emplace_back(section, key);
        }
    }
    return keys;
}

// Both fields are in seconds. best is the fastest run.
struct Timing {
    double median = 0;
    double best = 0;
};

// Both parts go through FoldCase on insert and on lookup alike, so the two sides agree. The '\n'
// joiner cannot occur inside a name read from one line, so different (section, key) pairs never
// join to the same string.
std::string MapKey(std::string_view section, std::string_view key) {
    std::string folded = FoldCase(section);
    folded += '\n';
    folded += FoldCase(key);
    return folded;
}

// inih calls this once per name=value pair. Returning nonzero tells inih the pair was handled and
// parsing goes on.
int InihHandler(void* user, const char* section, const char* name, const char* value) {
    auto& map = *static_cast<std::unordered_map<std::string, std::string>*>(user);
    map.try_emplace(MapKey(section, name), value); // first occurrence wins, as in TFastIniFile
    return 1;
}

// noinline keeps a real function for the callgrind toggle on '*LoadWith*' to match. The timed work
// is the constructor's load plus one ReadString per key.
__attribute__((noinline)) std::size_t LoadWithFastIni(const std::string& path,
                                                      const std::vector<Key>& keys) {
    const TFastIniFile ini(path);
    std::size_t found = 0;
    for (const auto& [section, key] : keys)
        found += !ini.ReadString(section, key, "").empty();
    return found;
}

__attribute__((noinline)) std::size_t LoadWithInih(const std::string& path,
                                                   const std::vector<Key>& keys) {
    std::unordered_map<std::string, std::string> map;
    // ini_parse's result is not checked. A failed parse only shows as a low found count.
    ini_parse(path.c_str(), InihHandler, &map);
    std::size_t found = 0;
    // Each lookup builds a folded MapKey string, and that cost is part of this way's time.
    for (const auto& [section, key] : keys)
        found += map.contains(MapKey(section, key));
    return found;
}

__attribute__((noinline)) std::size_t LoadWithLineReader(const std::string& path,
                                                         const std::vector<Key>& keys) {
    std::map<std::string, std::string> map;
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        // std::getline leaves the '\r' of each CRLF line end in line. The bracket and '=' tests
        // below work on the trimmed text.
        const std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[' && text.back() == ']') {
            // Takes the text between the brackets as the section, with nothing trimmed inside
            // them.
            section = text.substr(1, text.size() - 2);
            continue;
        }
        // Splits at the first '='. Lines without one are skipped. The value keeps its quotes,
        // which does not matter because only presence is counted.
        const auto eq = text.find('=');
        if (eq != std::string_view::npos)
            map.try_emplace(MapKey(section, TrimBlanks(text.substr(0, eq))),
                            TrimBlanks(text.substr(eq + 1)));
    }
    std::size_t found = 0;
    for (const auto& [s, key] : keys)
        found += map.contains(MapKey(s, key));
    return found;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to 9 runs and forces at least 1. A non-numeric argument makes atoi return 0, so it
    // becomes 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // mkdtemp replaces the trailing XXXXXX in place, which the writable std::string::data buffer
    // allows.
    std::string folder = (std::filesystem::temp_directory_path() / "lumora-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        return 1;
    const std::string path = folder + "/Big.lng";
    // 100 sections of 1000 keys give 100,000 keys to look up.
    const std::vector<Key> keys = WriteLanguageFile(path, 100, 1000);
    std::printf("language file: %zu keys, %ju bytes, %d runs each\n", keys.size(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)), runs);

    std::size_t fastFound = 0, inihFound = 0, mapFound = 0;
    // The ways take turns, so that a busy moment of the machine falls on all of them alike.
    std::vector<double> fastRuns, inihRuns, mapRuns;
    const auto time = [](std::vector<double>& into, auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        into.push_back(took.count());
    };
    for (int i = 0; i < runs; ++i) {
        time(fastRuns, [&] { fastFound = LoadWithFastIni(path, keys); });
        time(inihRuns, [&] { inihFound = LoadWithInih(path, keys); });
        time(mapRuns, [&] { mapFound = LoadWithLineReader(path, keys); });
    }
    // Takes the runs by copy so sorting leaves the originals alone. With 9 runs the median is
    // element 4. With an even count it is the upper of the two middle ones. runs is at least 1, so
    // front() always exists.
    const auto timing = [](std::vector<double> seconds) {
        std::sort(seconds.begin(), seconds.end());
        return Timing{seconds[seconds.size() / 2], seconds.front()};
    };
    const Timing fast = timing(fastRuns), inih = timing(inihRuns), plainMap = timing(mapRuns);

    std::printf("%-28s %10s %10s %8s %16s\n", "load + look up every key", "median ms", "best ms",
                "found", "x TFastIniFile");
    // The last column is this way's median over TFastIniFile's median. So it is 1.00 for the first
    // row and above 1 wherever the other way is slower.
    const auto row = [&](const char* name, const Timing& t, std::size_t found) {
        std::printf("%-28s %10.1f %10.1f %8zu %16.2f\n", name, t.median * 1e3, t.best * 1e3, found,
                    t.median / fast.median);
    };
    row("TFastIniFile", fast, fastFound);
    row("inih + unordered_map", inih, inihFound);
    row("line reader + std::map", plainMap, mapFound);
    std::printf("goal: inih + unordered_map >= 2.00 x TFastIniFile: %.2f (%s)\n",
                inih.median / fast.median, inih.median >= 2 * fast.median ? "met" : "NOT met");
    std::printf("goal: line reader + std::map > 1.00 x TFastIniFile: %.2f (%s)\n",
                plainMap.median / fast.median, plainMap.median > fast.median ? "met" : "NOT met");

    std::error_code error;
    // The error_code overload keeps a failed clean-up from throwing or changing the exit code.
    std::filesystem::remove_all(folder, error);
    // Exits 0 only when all three ways found every key. Missing a speed goal is printed but does
    // not affect the exit code.
    return fastFound == keys.size() && inihFound == keys.size() && mapFound == keys.size() ? 0 : 1;
}
