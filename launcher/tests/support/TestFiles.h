/*
 * Gives tests a scratch folder and whole-file byte input and output. A TempDir owns one unique
 * folder for its lifetime and deletes it with its contents when it goes out of scope; WriteFile
 * and ReadFile move bytes unchanged in binary mode, and DataFile builds paths into the support
 * test data.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace lumora::test {

// LUMORA_TEST_DATA_DIR must be a string literal defined at build time, since it is joined to the
// next literal by the compiler.
inline const std::string kDataDir = LUMORA_TEST_DATA_DIR "/support";

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-XXXXXX").string();
        // mkdtemp rewrites the trailing X's in place and creates the folder, which is why the
        // pattern is a mutable string.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, error);
    }
    // Copying is disabled so two objects never remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string DataFile(std::string_view name) {
    return kDataDir + "/" + std::string(name);
}

} // namespace lumora::test
