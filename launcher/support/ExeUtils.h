#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class EMyExeFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The errors of the file layer under the icon reader (a file that cannot be opened, a read past
// the end of a stream).
class EFOpenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
class EReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Resource types used by the icon reader.
constexpr std::uint16_t kRtCursor = 1;
constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupCursor = 12;
constexpr std::uint16_t kRtGroupIcon = 14;

// Upper bound for one resource's data: icon groups and images are a few kilobytes, and a hostile
// size must not make the reader allocate gigabytes.
constexpr std::uint64_t kMaxResourceSize = 16u * 1024 * 1024;

enum class TExeFormat : int { PE = 0, NE = 1, LE = 2, DOS = 3, None = 4 };

// One resource's bytes with the id (without its integer marker) or name it was found by.
class TMyExeFileResourceStream {
  public:
    std::vector<std::uint8_t> Bytes;
    std::uint16_t ResourceId = 0;
    std::string ResourceName;
};

// A PE resource name or integer id.
struct TPeResourceKey {
    bool IsName = false;
    std::uint16_t Id = 0;
    std::string Name; // UTF-8

    // "#154"-free display form: the name, or the id in decimal.
    std::string Text() const { return IsName ? Name : std::to_string(Id); }
};

// An executable opened for its resources: detects PE/NE/LE/DOS, reads NE resources from the
// file, and reads the PE resource directory through the section table. Every count, size and
// offset read from the file is checked against the file's size before it is used.
class TMyExeFile {
  public:
    // Opens the file for reading; raises EFOpenError when it cannot be opened or is not a
    // regular file.
    explicit TMyExeFile(const std::string& fileName);
    // Reads an executable held in memory (tests and the fuzzer).
    static std::unique_ptr<TMyExeFile> FromBytes(std::string bytes);
    ~TMyExeFile();
    TMyExeFile(const TMyExeFile&) = delete;
    TMyExeFile& operator=(const TMyExeFile&) = delete;

    TExeFormat ExeFormat() const { return format_; }
    std::uint64_t FileSize() const { return size_; }
    std::uint64_t NewHeaderPosition() const { return newHeaderPos_; }
    const std::array<std::uint8_t, 64>& DosHeader() const { return dosHeader_; }
    const std::array<std::uint8_t, 64>& NeHeader() const { return neHeader_; }
    // PE: the 20-byte file header and the optional header (at most 224 bytes are kept).
    const std::array<std::uint8_t, 20>& PeFileHeader() const { return peFileHeader_; }
    const std::vector<std::uint8_t>& PeOptionalHeader() const { return peOptionalHeader_; }

    // NE: the resident-name table's strings in file order (without the ordinals), read once.
    const std::vector<std::string>& ResidentNames();
    // NE: an icon library names its icons after its resident names ("ICL" first).
    bool IsIconLibrary();

    // NE resources. Raise EMyExeFileError: "Not an NE file", "Resource not found",
    // "Invalid resource size", "Invalid resource id", "Invalid resource index"; a name that runs
    // past the end of the file raises EReadError.
    TMyExeFileResourceStream OpenResourceByName(std::uint16_t type, std::uint16_t id);
    TMyExeFileResourceStream OpenResourceByName(std::uint16_t type, std::string_view name);
    TMyExeFileResourceStream OpenResourceByIndex(std::uint16_t type, std::size_t index);

    // PE resources (first language of each). The names of a type in the order the module's
    // resource directory enumerates them: named entries first, then integer ids, each ascending.
    // Raise EMyExeFileError "Not a PE file", "Resource not found", "Invalid resource size" or
    // "Invalid resource id" (a directory that is malformed, too large or cyclic, or more
    // directory entries and names in the module than real ones have). A module without a
    // resource directory has no names of any type.
    std::vector<TPeResourceKey> PeResourceNames(std::uint16_t type);
    TMyExeFileResourceStream PeOpenResource(std::uint16_t type, const TPeResourceKey& key);

  private:
    struct TNeRecord {
        std::uint16_t Offset = 0;
        std::uint16_t Length = 0;
        std::uint16_t Id = 0;
    };
    struct TPeDataEntry {
        std::uint32_t Rva = 0;
        std::uint32_t Size = 0;
    };
    struct TPeNamedEntry {
        TPeResourceKey Key;
        std::uint32_t Target = 0; // offset of the subdirectory from the resource root
    };

    TMyExeFile(std::unique_ptr<std::istream> stream, std::string fileName);
    void Detect();
    bool ReadAt(std::uint64_t position, void* buffer, std::size_t count);
    void RequireNe() const;
    std::uint64_t NeResourceTable() const;
    std::vector<TNeRecord> NeTypeRecords(std::uint16_t type, std::uint16_t& shift);
    TMyExeFileResourceStream NeReadResource(const TNeRecord& record, std::uint16_t shift,
                                            std::size_t position);
    void RequirePe();
    void LoadPeRoot();
    std::vector<TPeNamedEntry> PeDirectory(std::uint32_t offset, int level);
    const std::vector<TPeNamedEntry>* PeTypeDirectory(std::uint16_t type);
    std::optional<std::uint64_t> RvaToFile(std::uint64_t rva, std::uint64_t size) const;
    std::string PeName(std::uint32_t offset);
    TPeDataEntry PeFirstLanguage(std::uint32_t directory);
    void ChargePeWork(std::size_t units);

    std::unique_ptr<std::istream> stream_;
    std::string fileName_;
    std::uint64_t size_ = 0;
    TExeFormat format_ = TExeFormat::None;
    std::array<std::uint8_t, 64> dosHeader_{};
    std::uint64_t newHeaderPos_ = 0;
    std::array<std::uint8_t, 64> neHeader_{};
    std::array<std::uint8_t, 20> peFileHeader_{};
    std::vector<std::uint8_t> peOptionalHeader_;
    std::optional<std::vector<std::string>> residentNames_;

    // PE resource directory: the root, the sections, and the type directories already read.
    struct TSection {
        std::uint32_t VirtualAddress = 0;
        std::uint32_t VirtualSize = 0;
        std::uint32_t RawSize = 0;
        std::uint32_t RawPointer = 0;
    };
    bool peLoaded_ = false;
    std::uint64_t peRootFile_ = 0; // the root's address (RVA): tree offsets are relative to it
    std::uint64_t peRootSize_ = 0;
    std::vector<TSection> sections_;
    std::vector<TPeNamedEntry> peTypes_;
    std::map<std::uint16_t, std::vector<TPeNamedEntry>> peNames_;
    std::map<std::uint32_t, TPeDataEntry> peLanguages_; // by the language directory's offset
    std::map<std::uint32_t, std::string> peNameCache_;  // by the name's offset
    std::size_t peWork_ = 0;                            // see ChargePeWork
};

} // namespace lumora
