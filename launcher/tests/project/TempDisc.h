/*
 * Creates a uniquely named folder under the system temporary directory on construction and deletes
 * it, with everything inside, on destruction, so each test gets a private disc tree. Write and
 * MakeDir build their targets through operator/, which joins the folder with a relative path, and
 * create any missing parent folders first. ReadWholeFile reads a file back as raw bytes.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumora::test {

// A disc folder in the temporary directory, removed with the object.
class TempDisc {
  public:
    TempDisc() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumora-disc-XXXXXX").string();
        // mkdtemp fills in the trailing XXXXXX of the buffer in place, so pattern holds the
        // created name only after a successful call.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDisc() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    // Copying is forbidden because every copy's destructor would remove the same folder.
    TempDisc(const TempDisc&) = delete;
    TempDisc& operator=(const TempDisc&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view relative) const {
        // Joins with a plain slash and no normalisation, so a relative path starting with "/"
        // gives a double slash.
        return path_ + "/" + std::string(relative);
    }

    void Write(std::string_view relative, std::string_view content) const {
        const std::filesystem::path file = *this / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << content;
    }
    void MakeDir(std::string_view relative) const {
        std::filesystem::create_directories(*this / relative);
    }

  private:
    std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace lumora::test
