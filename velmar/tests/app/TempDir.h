/*
 * Test helpers for files. TempDir makes a unique folder with mkdtemp and removes it recursively
 * when destroyed. Copying is deleted so that only one object ever removes a given folder. The free
 * functions write and read whole files in binary and report permission bits.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmar::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmar-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            // If mkdtemp fails, path_ stays empty.
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline unsigned FileMode(const std::filesystem::path& path) {
    // The 07777 mask keeps setuid, setgid and sticky bits as well as rwx; status follows links.
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 07777u;
}

} // namespace velmar::testing
