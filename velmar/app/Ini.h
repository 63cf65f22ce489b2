#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// An INI settings file with the classic profile-file syntax: [sections], key=value lines,
// section and key names compared without regard to letter case. Nothing is cached: every
// call reads the file again, so every read sees what is on disk now. Writes keep the file's
// other lines and replace the file atomically.
class CIni {
public:
    CIni() = default;
    explicit CIni(std::string path) : path_(std::move(path)) {}

    void SetPathName(std::string path) { path_ = std::move(path); }
    const std::string& GetPathName() const { return path_; }

    // The value of key in section, or defaultValue when the file, section or key is missing.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue = {}) const;
    // Creates the file, section or key as needed. False when the file cannot be written;
    // LastError() then tells why.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    // Key names of section in file order.
    std::vector<std::string> GetKeyNames(std::string_view section) const;

    const std::string& LastError() const { return lastError_; }

private:
    std::string path_;
    std::string lastError_;
};

} // namespace velmar
