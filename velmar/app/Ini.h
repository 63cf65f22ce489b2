#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar {

// An INI settings file with the classic profile-file syntax: [sections], key=value lines,
// ";" comment lines, section and key names compared without regard to letter case or the
// blanks around them; the first matching section and key win. Nothing is cached: every call
// reads the file again, so every read sees what is on disk now. Writes keep the file's other
// lines and replace the file atomically (temporary file in the same folder, fsync, rename),
// so a failed write leaves the old file whole. A file its user may not write, or one that
// could not be read, is never replaced. Each write holds an advisory lock (flock on
// "<file>.lock" beside it) from its read to its rename, so that programs writing the file at
// once do not lose each other's change.
class CIni {
  public:
    CIni() = default;
    explicit CIni(std::string path) : path_(std::move(path)) {}

    void SetPathName(std::string path) { path_ = std::move(path); }
    const std::string& GetPathName() const { return path_; }

    // Permission bits every write gives the file (for example 0600 for a file of secrets).
    // Without it a write keeps the existing file's bits, and a new file gets 0644.
    void SetFileMode(std::optional<unsigned> mode) { fileMode_ = mode; }

    // The value of key in section, or defaultValue when the file, section or key is missing.
    // Blanks around the value and one pair of enclosing quotes are dropped.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue = {}) const;
    // Creates the file, section or key as needed. False when the file cannot be written or
    // a name or the value cannot be held by the syntax (line breaks, "=" in a key, ...);
    // LastError() then tells why.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Several keys of section in one write: all of them are written, or none.
    bool WriteStrings(std::string_view section,
                      const std::vector<std::pair<std::string_view, std::string_view>>& entries);
    // Removes the key (every line of it) from section. True when the key is gone afterwards,
    // including when there was nothing to remove.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Key names of section in file order.
    std::vector<std::string> GetKeyNames(std::string_view section) const;
    // Each key of section once (its first line), in file order, with its value as GetString
    // gives it; one read of the file.
    std::vector<std::pair<std::string, std::string>> GetEntries(std::string_view section) const;
    // False when the file is there but cannot be read (LastError() tells why); a missing
    // file reads as empty and counts as readable.
    bool IsReadable() const;

    const std::string& LastError() const { return lastError_; }

    // Settings files are small; a larger file is refused rather than read into memory.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

  private:
    enum class ReadResult { Ok, Missing, Failed };
    ReadResult ReadFile(std::string& contents) const;
    bool ReplaceFile(const std::string& contents);

    std::string path_;
    std::optional<unsigned> fileMode_;
    mutable std::string lastError_;
};

} // namespace velmar
