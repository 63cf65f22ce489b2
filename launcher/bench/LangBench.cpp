// Loads a generated language file of about 100,000 keys and looks up every key, three ways:
// TFastIniFile, the inih parser filling a hash map, and a plain line reader filling a std::map.
// Prints the best of several runs for each and the ratios to TFastIniFile.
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

std::vector<Key> WriteLanguageFile(const std::string& path, int sections, int keysPerSection) {
    std::vector<Key> keys;
    std::ofstream out(path, std::ios::binary);
    out << "; generated language file\r\n[Template section]\r\nTemplate=Default\r\n";
    for (int s = 0; s < sections; ++s) {
        const std::string section = "Form" + std::to_string(s * 7919 % 1000);
        out << "[" << section << "]\r\n";
        for (int k = 0; k < keysPerSection; ++k) {
            const std::string key =
                "Component" + std::to_string((k * 104729) % 100003) + ".Caption";
            out << key << "=\"Translated text " << s << "-" << k << ", with blanks\"\r\n";
            keys.emplace_back(section, key);
        }
    }
    return keys;
}

template <class F> double BestSeconds(int runs, F&& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

std::string MapKey(std::string_view section, std::string_view key) {
    std::string folded = FoldCase(section);
    folded += '\n';
    folded += FoldCase(key);
    return folded;
}

int InihHandler(void* user, const char* section, const char* name, const char* value) {
    auto& map = *static_cast<std::unordered_map<std::string, std::string>*>(user);
    map.try_emplace(MapKey(section, name), value); // first occurrence wins, as in TFastIniFile
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string folder = (std::filesystem::temp_directory_path() / "lumora-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        return 1;
    const std::string path = folder + "/Big.lng";
    const std::vector<Key> keys = WriteLanguageFile(path, 100, 1000);
    std::printf("language file: %zu keys, %ju bytes, best of %d runs\n", keys.size(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(path)), runs);

    std::size_t fastFound = 0, inihFound = 0, mapFound = 0;
    const double fast = BestSeconds(runs, [&] {
        const TFastIniFile ini(path);
        fastFound = 0;
        for (const auto& [section, key] : keys)
            fastFound += !ini.ReadString(section, key, "").empty();
    });
    const double inih = BestSeconds(runs, [&] {
        std::unordered_map<std::string, std::string> map;
        ini_parse(path.c_str(), InihHandler, &map);
        inihFound = 0;
        for (const auto& [section, key] : keys)
            inihFound += map.contains(MapKey(section, key));
    });
    const double plainMap = BestSeconds(runs, [&] {
        std::map<std::string, std::string> map;
        std::ifstream in(path, std::ios::binary);
        std::string line, section;
        while (std::getline(in, line)) {
            const std::string_view text = TrimBlanks(line);
            if (text.empty() || text.front() == ';')
                continue;
            if (text.front() == '[' && text.back() == ']') {
                section = text.substr(1, text.size() - 2);
                continue;
            }
            const auto eq = text.find('=');
            if (eq != std::string_view::npos)
                map.try_emplace(MapKey(section, TrimBlanks(text.substr(0, eq))),
                                TrimBlanks(text.substr(eq + 1)));
        }
        mapFound = 0;
        for (const auto& [s, key] : keys)
            mapFound += map.contains(MapKey(s, key));
    });

    std::printf("%-34s %10s %8s %8s\n", "load + look up every key", "ms", "found", "ratio");
    std::printf("%-34s %10.1f %8zu %8.2f\n", "TFastIniFile", fast * 1e3, fastFound, 1.0);
    std::printf("%-34s %10.1f %8zu %8.2f\n", "inih + unordered_map", inih * 1e3, inihFound,
                inih / fast);
    std::printf("%-34s %10.1f %8zu %8.2f\n", "line reader + std::map", plainMap * 1e3, mapFound,
                plainMap / fast);

    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return fastFound == keys.size() && inihFound == keys.size() && mapFound == keys.size() ? 0 : 1;
}
