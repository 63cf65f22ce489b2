/*
 * Opens an executable from a file or from bytes, detects from its headers whether it is PE, NE, LE
 * or DOS, and serves its resources by type and by id, name or index. Both constructors run Detect,
 * which records the stream's size and copies the headers that later NE and PE lookups read. Every
 * byte read goes through ReadAt, which refuses any range past that size. NE lookups walk the
 * resource table in the file on each call. The PE resource tree is loaded on first use, and its
 * type directories, names and language entries are kept in maps.
 */
#include "ExeUtils.h"

#include "support/Utf16Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace lumora {

namespace {

// Little-endian 16-bit value; p must point at two readable bytes.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before shifting, so the top byte's shift by 24 stays in unsigned
// arithmetic.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[noreturn]] void Fail(const char* text) {
    throw EMyExeFileError(text);
}

// These are the texts of the EMyExeFileError raised below, which the header lists as the errors
// callers can see.
constexpr char kNotNe[] = "Not an NE file";
constexpr char kNotFound[] = "Resource not found";
constexpr char kBadSize[] = "Invalid resource size";
constexpr char kBadId[] = "Invalid resource id";
constexpr char kBadIndex[] = "Invalid resource index";

// Walks of hostile tables stop here; real files have a handful of resource types.
constexpr int kMaxNeTypes = 4096;
// Bounds the resident-name walk, which otherwise stops only at a zero length byte or a failed
// read.
constexpr std::size_t kMaxResidentNames = 65536;
// The PE format allows at most 96 sections.
constexpr std::uint16_t kMaxSections = 96;
// Resource names are short identifiers; a longer one is a broken directory.
constexpr std::uint16_t kMaxPeNameLength = 1024;
// All names of one directory together: 65535 long names would otherwise take hundreds of MiB.
constexpr std::size_t kMaxPeNamesSize = 1024 * 1024;
// Directory entries and names read from one module in all: real modules have a few thousand, and
// a hostile one must not keep the reader busy for long (each counts one or two reads).
constexpr std::size_t kMaxPeWork = 65536;

// Only ASCII letters compare without case; every other byte, including UTF-8 bytes, must match
// exactly.
bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A lower-case letter is moved to upper case by subtracting 32, so 'a' (97) compares as
        // 'A' (65).
        auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// UTF-16LE to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // An odd trailing byte is dropped.
    const std::size_t n = bytes.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t unit = U16(&bytes[2 * i]);
        // A high surrogate combines only with a low one that follows it. For example, D83D then
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < n) {
            const std::uint32_t low = U16(&bytes[2 * i + 2]);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone low surrogate, or a high surrogate not followed by a low one, ends up here.
        if (unit >= 0xD800 && unit < 0xE000)
            unit = 0xFFFD;
        AppendUtf8(out, unit);
    }
    return out;
}

} // namespace

// stat runs first so that a missing file and one that is not a regular file give distinct
// EFOpenError messages before any stream is opened.
TMyExeFile::TMyExeFile(const std::string& fileName) : fileName_(fileName) {
    // Opening a FIFO or a device would block or read without end: only regular files are read.
    struct stat info {};
    if (stat(fileName.c_str(), &info) != 0)
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw EFOpenError("Cannot open file \"" + fileName + "\". Not a regular file");
    auto file = std::make_unique<std::ifstream>(fileName, std::ios::binary);
    if (!file->is_open())
        throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    stream_ = std::move(file);
    Detect();
}

// FromBytes uses this constructor; the stream must support seeking, because Detect seeks to its
// end.
TMyExeFile::TMyExeFile(std::unique_ptr<std::istream> stream, std::string fileName)
    : stream_(std::move(stream)), fileName_(std::move(fileName)) {
    Detect();
}

std::unique_ptr<TMyExeFile> TMyExeFile::FromBytes(std::string bytes) {
    return std::unique_ptr<TMyExeFile>(
        new TMyExeFile(std::make_unique<std::istringstream>(std::move(bytes)), std::string()));
}

TMyExeFile::~TMyExeFile() = default;

// The range is rejected before any seek if it ends past size_. The test is written as count >
// size_ - position so that a huge count cannot overflow the sum. A short read also returns false.
bool TMyExeFile::ReadAt(std::uint64_t position, void* buffer, std::size_t count) {
    if (position > size_ || count > size_ - position)
        return false;
    // Clears the eof and fail flags left by an earlier read, so that this seek and read can
    // proceed.
    stream_->clear();
    stream_->seekg(static_cast<std::streamoff>(position));
    stream_->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(stream_->gcount()) == count;
}

void TMyExeFile::Detect() {
    // The size is the end position. A failed tellg (-1) gives size 0, after which every ReadAt of
    // a nonzero count fails.
    stream_->seekg(0, std::ios::end);
    const std::streamoff end = stream_->tellg();
    size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    format_ = TExeFormat::None;
    // A stream shorter than 64 bytes keeps format None.
    if (!ReadAt(0, dosHeader_.data(), dosHeader_.size()))
        return;
    // Either byte order of the signature is accepted.
    if (!((dosHeader_[0] == 'M' && dosHeader_[1] == 'Z') ||
          (dosHeader_[0] == 'Z' && dosHeader_[1] == 'M')))
        return;
    format_ = TExeFormat::DOS;
    // Bytes 60..63 of the DOS header hold the new header's offset. The file stays DOS when that
    // offset is below 64 or the four bytes there cannot be read.
    newHeaderPos_ = U32(&dosHeader_[60]);
    std::uint8_t signature[4];
    if (newHeaderPos_ < 64 || !ReadAt(newHeaderPos_, signature, 4))
        return;
    if (signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0) {
        format_ = TExeFormat::PE;
        // The 20-byte file header follows the 4-byte signature, so the optional header starts at
        // newHeaderPos_ + 24.
        if (ReadAt(newHeaderPos_ + 4, peFileHeader_.data(), peFileHeader_.size())) {
            // Bytes 16..17 of the file header give the optional header's size, capped at 224; a
            // declared 240 keeps the first 224 bytes.
            const std::size_t optionalSize = std::min<std::size_t>(U16(&peFileHeader_[16]), 224);
            peOptionalHeader_.resize(optionalSize);
            // A short read leaves the optional header empty, which LoadPeRoot then reports as not
            // found.
            if (!ReadAt(newHeaderPos_ + 24, peOptionalHeader_.data(), optionalSize))
                peOptionalHeader_.clear();
        }
    } else if (signature[0] == 'N' && signature[1] == 'E') {
        format_ = TExeFormat::NE;
        // A header cut short by the end of the file keeps zeros: no resource table.
        const std::size_t available =
            static_cast<std::size_t>(std::min<std::uint64_t>(64, size_ - newHeaderPos_));
        ReadAt(newHeaderPos_, neHeader_.data(), available);
    } else if (signature[0] == 'L' && signature[1] == 'E') {
        format_ = TExeFormat::LE;
    }
}

// ---- NE ----

void TMyExeFile::RequireNe() const {
    if (format_ != TExeFormat::NE)
        Fail(kNotNe);
}

// Bytes 0x24..0x25 give the table's offset relative to the NE header; 0 means no table and returns
// 0.
std::uint64_t TMyExeFile::NeResourceTable() const {
    const std::uint16_t offset = U16(&neHeader_[0x24]);
    return offset == 0 ? 0 : newHeaderPos_ + offset;
}

// The names are read once and kept in residentNames_. Later calls return the same vector, even if
// the first walk stopped early.
const std::vector<std::string>& TMyExeFile::ResidentNames() {
    RequireNe();
    if (residentNames_)
        return *residentNames_;
    residentNames_.emplace();
    // This offset, from bytes 0x26..0x27, is also relative to the NE header.
    const std::uint16_t offset = U16(&neHeader_[0x26]);
    if (offset == 0)
        return *residentNames_;
    std::uint64_t position = newHeaderPos_ + offset;
    while (residentNames_->size() < kMaxResidentNames) {
        std::uint8_t length = 0;
        if (!ReadAt(position, &length, 1) || length == 0)
            break;
        std::string name(length, '\0');
        if (!ReadAt(position + 1, name.data(), length))
            break;
        residentNames_->push_back(std::move(name));
        // Each entry is a length byte, the characters and a 2-byte ordinal, so length 3 advances 1
        // + 3 + 2 = 6 bytes.
        position += 1u + length + 2u; // the ordinal is skipped
    }
    return *residentNames_;
}

bool TMyExeFile::IsIconLibrary() {
    const auto& names = ResidentNames();
    // Only the first resident name is compared, and case matters.
    return !names.empty() && names.front() == "ICL";
}

// Finds the block for type, returns its records and sets shift from the table's first two bytes.
// The type is matched with the 0x8000 marker set, so a type stored as a name never matches.
std::vector<TMyExeFile::TNeRecord> TMyExeFile::NeTypeRecords(std::uint16_t type,
                                                             std::uint16_t& shift) {
    RequireNe();
    const std::uint64_t table = NeResourceTable();
    std::uint8_t buffer[8];
    if (table == 0 || !ReadAt(table, buffer, 2))
        Fail(kNotFound);
    // The alignment shift that NeReadResource applies to each record's offset and length.
    shift = U16(buffer);
    std::uint64_t position = table + 2;
    const std::uint16_t wanted = static_cast<std::uint16_t>(type | 0x8000);
    // Each block is an 8-byte header (type id, count and four more bytes) followed by count
    // 12-byte records; a zero type id ends the table.
    for (int walked = 0; walked < kMaxNeTypes; ++walked) {
        if (!ReadAt(position, buffer, 8))
            Fail(kNotFound);
        const std::uint16_t typeId = U16(buffer);
        const std::uint16_t count = U16(buffer + 2);
        if (typeId == 0)
            Fail(kNotFound);
        position += 8;
        // At most 12 * 65535 bytes, so the product cannot overflow.
        const std::uint64_t need = 12ull * count;
        if (typeId == wanted) {
            std::vector<std::uint8_t> raw(need);
            // Records that run past the end of the file raise invalid size rather than not found.
            if (position > size_ || need > size_ - position || !ReadAt(position, raw.data(), need))
                Fail(kBadSize);
            std::vector<TNeRecord> records(count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* r = &raw[12 * i];
                // Only bytes 0..1, 2..3 and 6..7 of each record are kept.
                records[i] = {U16(r), U16(r + 2), U16(r + 6)};
            }
            return records;
        }
        position += need;
    }
    Fail(kNotFound);
}

// The position argument is the record's index within its type; it is used only to name icons of an
// icon library.
TMyExeFileResourceStream TMyExeFile::NeReadResource(const TNeRecord& record, std::uint16_t shift,
                                                    std::size_t position) {
    TMyExeFileResourceStream result;
    // With shift at most 31, the 16-bit values shifted in 64 bits cannot overflow. For example,
    // offset 0x20 with shift 4 is file offset 0x200.
    if (shift > 31)
        Fail(kBadSize);
    const std::uint64_t offset = static_cast<std::uint64_t>(record.Offset) << shift;
    const std::uint64_t length = static_cast<std::uint64_t>(record.Length) << shift;
    // The length is checked against kMaxResourceSize before the buffer is sized.
    if (length > kMaxResourceSize || offset > size_ || length > size_ - offset)
        Fail(kBadSize);
    result.Bytes.resize(static_cast<std::size_t>(length));
    if (!ReadAt(offset, result.Bytes.data(), result.Bytes.size()))
        Fail(kBadSize);
    // With the 0x8000 marker set, the low 15 bits are the id; without it, Id is the name's offset
    // from the resource table.
    if (record.Id & 0x8000) {
        result.ResourceId = static_cast<std::uint16_t>(record.Id & 0x7FFF);
    } else {
        // A named resource: its name is a length byte and characters in the resource table.
        std::uint8_t nameLength = 0;
        const std::uint64_t at = NeResourceTable() + record.Id;
        // A name that cannot be read leaves ResourceName empty instead of raising an error.
        if (ReadAt(at, &nameLength, 1)) {
            std::string name(nameLength, '\0');
            if (ReadAt(at + 1, name.data(), nameLength))
                result.ResourceName = std::move(name);
        }
    }
    // In an icon library, record i takes resident name i + 1 (so record 0 takes the name after
    // "ICL"). This replaces any name read above.
    if (IsIconLibrary()) {
        const auto& names = ResidentNames();
        if (position + 1 < names.size())
            result.ResourceName = names[position + 1];
    }
    return result;
}

TMyExeFileResourceStream TMyExeFile::OpenResourceByName(std::uint16_t type, std::uint16_t id) {
    std::uint16_t shift = 0;
    const auto records = NeTypeRecords(type, shift);
    // Only integer-id records can match, compared with the marker set, so id 5 matches a record Id
    // of 0x8005.
    const std::uint16_t wanted = static_cast<std::uint16_t>(id | 0x8000);
    for (std::size_t i = 0; i < records.size(); ++i)
        if ((records[i].Id & 0x8000) && records[i].Id == wanted)
            return NeReadResource(records[i], shift, i);
    Fail(kNotFound);
}

TMyExeFileResourceStream TMyExeFile::OpenResourceByName(std::uint16_t type, std::string_view name) {
    std::uint16_t shift = 0;
    const auto records = NeTypeRecords(type, shift);
    const std::uint64_t table = NeResourceTable();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Id & 0x8000)
            continue;
        const std::uint64_t at = table + records[i].Id;
        // A named record with no resource table, or whose name starts past the end of the file,
        // raises invalid id; a name cut off by the end raises EReadError.
        if (table == 0 || at >= size_)
            Fail(kBadId);
        std::uint8_t length = 0;
        std::string text;
        if (!ReadAt(at, &length, 1))
            throw EReadError("Stream read error");
        text.resize(length);
        if (!ReadAt(at + 1, text.data(), length))
            throw EReadError("Stream read error");
        // The first record whose name matches without regard to case wins.
        if (AsciiEqualNoCase(text, name))
            return NeReadResource(records[i], shift, i);
    }
    Fail(kNotFound);
}

TMyExeFileResourceStream TMyExeFile::OpenResourceByIndex(std::uint16_t type, std::size_t index) {
    std::uint16_t shift = 0;
    const auto records = NeTypeRecords(type, shift);
    // The index counts every record of the type, named or numbered, in file order.
    if (index >= records.size())
        Fail(kBadIndex);
    return NeReadResource(records[index], shift, index);
}

// ---- PE ----

std::optional<std::uint64_t> TMyExeFile::RvaToFile(std::uint64_t rva, std::uint64_t size) const {
    // Uses the first section whose span contains rva; the span is VirtualSize, or RawSize when
    // VirtualSize is 0. The whole range must lie in the section's raw data and in the file, else
    // nullopt is returned. For example, a section at 0x1000 with raw data at 0x400 maps 0x1010 to
    // 0x410.
    for (const TSection& section : sections_) {
        const std::uint64_t span = section.VirtualSize != 0 ? section.VirtualSize : section.RawSize;
        if (rva < section.VirtualAddress || rva - section.VirtualAddress >= span)
            continue;
        const std::uint64_t inSection = rva - section.VirtualAddress;
        if (inSection > section.RawSize || size > section.RawSize - inSection)
            return std::nullopt;
        const std::uint64_t file = section.RawPointer + inSection;
        if (file > size_ || size > size_ - file)
            return std::nullopt;
        return file;
    }
    return std::nullopt;
}

// Both PE entry points come through here, so the root is loaded before peTypes_ or sections_ are
// used.
void TMyExeFile::RequirePe() {
    if (format_ != TExeFormat::PE)
        Fail("Not a PE file");
    if (!peLoaded_)
        LoadPeRoot();
}

// The optional header's magic picks where the data-directory count sits: 92 for 0x10B, 108 for
// 0x20B. The 8-byte directory entries follow the count.
void TMyExeFile::LoadPeRoot() {
    const auto& optional = peOptionalHeader_;
    if (optional.size() < 2)
        Fail(kNotFound);
    const std::uint16_t magic = U16(optional.data());
    std::size_t countAt = 0;
    if (magic == 0x10B)
        countAt = 92;
    else if (magic == 0x20B)
        countAt = 108;
    else
        Fail(kNotFound);
    // Skips the 4-byte count and two 8-byte entries; with magic 0x10B this gives 92 + 4 + 16 =
    // 112, where the RVA and size are read.
    const std::size_t resourceAt = countAt + 4 + 2 * 8; // the third data directory
    // A module without a resource directory has no resources of any type.
    if (optional.size() < resourceAt + 8 || U32(&optional[countAt]) < 3 ||
        U32(&optional[resourceAt]) == 0) {
        peLoaded_ = true;
        return;
    }
    const std::uint32_t rootRva = U32(&optional[resourceAt]);
    peRootSize_ = U32(&optional[resourceAt + 4]);

    const std::uint16_t sectionCount = U16(&peFileHeader_[2]);
    // Too many sections raises invalid id before the table is allocated.
    if (sectionCount > kMaxSections)
        Fail(kBadId);
    // The section table follows the optional header at its declared size, not at the 224 bytes
    // kept. From each 40-byte entry, the size at 8, address at 12, raw size at 16 and raw pointer
    // at 20 are taken.
    const std::uint64_t tableAt = newHeaderPos_ + 24 + U16(&peFileHeader_[16]);
    std::vector<std::uint8_t> table(40u * sectionCount);
    if (!ReadAt(tableAt, table.data(), table.size()))
        Fail(kBadSize);
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::uint8_t* s = &table[40 * i];
        sections_.push_back({U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
    }
    // This only checks that the 16-byte root header maps into a section; later offsets are added
    // to the root's RVA, not to this file offset.
    const auto root = RvaToFile(rootRva, 16);
    if (!root)
        Fail(kBadSize);
    peRootFile_ = rootRva; // every offset in the tree is relative to the root's address
    peLoaded_ = true;
    // Level 0 is the type directory, whose entries must all be subdirectories.
    peTypes_ = PeDirectory(0, 0);
}

// Counts directory headers, entries and names read across the whole module; nothing here resets
// the count. Going past kMaxPeWork raises invalid id.
void TMyExeFile::ChargePeWork(std::size_t units) {
    peWork_ += units;
    if (peWork_ > kMaxPeWork)
        Fail(kBadId);
}

std::string TMyExeFile::PeName(std::uint32_t offset) {
    // Hostile directories name one string many times: each is read once.
    const auto known = peNameCache_.find(offset);
    if (known != peNameCache_.end())
        return known->second;
    ChargePeWork(1);
    std::uint8_t lengthBytes[2];
    const auto at = RvaToFile(peRootFile_ + offset, 2);
    if (!at || !ReadAt(*at, lengthBytes, 2))
        Fail(kBadSize);
    // A name is a 16-bit count of UTF-16 units followed by the units; the count is capped before 2
    // * length bytes are allocated.
    const std::uint16_t length = U16(lengthBytes);
    if (length > kMaxPeNameLength)
        Fail(kBadId);
    std::vector<std::uint8_t> units(2u * length);
    const auto text = RvaToFile(peRootFile_ + offset + 2, units.size());
    if (!text || !ReadAt(*text, units.data(), units.size()))
        Fail(kBadSize);
    // The name is kept by its offset, so a name shared by many entries is charged and read once.
    return peNameCache_.emplace(offset, Utf16ToUtf8(units)).first->second;
}

// One directory of the resource tree, sorted as it is enumerated: named entries first, then
// ids, each ascending. Levels 0 and 1 must point at subdirectories, level 2 at data entries;
// a subdirectory that points back at the root is a cycle.
std::vector<TMyExeFile::TPeNamedEntry> TMyExeFile::PeDirectory(std::uint32_t offset, int level) {
    std::uint8_t head[16];
    const auto at = RvaToFile(peRootFile_ + offset, 16);
    if (!at || !ReadAt(*at, head, 16))
        Fail(kBadSize);
    // Bytes 12..13 and 14..15 count named and id entries. Their sum, at most 131070, is the number
    // of 8-byte entries after the 16-byte header.
    const std::size_t count = static_cast<std::size_t>(U16(head + 12)) + U16(head + 14);
    // The charge comes before the entries are read, so a huge count stops the reader before any
    // work on it.
    ChargePeWork(1 + count);
    std::vector<std::uint8_t> raw(8 * count);
    const auto entriesAt = RvaToFile(peRootFile_ + offset + 16, raw.size());
    if (!entriesAt || !ReadAt(*entriesAt, raw.data(), raw.size()))
        Fail(kBadSize);
    std::vector<TPeNamedEntry> entries;
    entries.reserve(count);
    std::size_t namesSize = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t name = U32(&raw[8 * i]);
        const std::uint32_t target = U32(&raw[8 * i + 4]);
        const bool isDirectory = (target & 0x80000000u) != 0;
        // An entry at level 0 or 1 without the top bit, or at level 2 with it, raises invalid id.
        if (isDirectory != (level < 2))
            Fail(kBadId);
        TPeNamedEntry entry;
        entry.Target = target & 0x7FFFFFFFu;
        // A subdirectory at offset 0, or at the directory being read, is refused.
        if (isDirectory && (entry.Target == 0 || entry.Target == offset))
            Fail(kBadId);
        if (name & 0x80000000u) {
            entry.Key.IsName = true;
            entry.Key.Name = PeName(name & 0x7FFFFFFFu);
            // The total name length is bounded per directory.
            namesSize += entry.Key.Name.size();
            if (namesSize > kMaxPeNamesSize)
                Fail(kBadId);
        } else {
            // Only the low 16 bits of an id are kept.
            entry.Key.Id = static_cast<std::uint16_t>(name & 0xFFFF);
        }
        entries.push_back(std::move(entry));
    }
    // The sort is stable, so duplicate keys keep their file order; names compare by their UTF-8
    // bytes.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TPeNamedEntry& a, const TPeNamedEntry& b) {
                         if (a.Key.IsName != b.Key.IsName)
                             return a.Key.IsName;
                         return a.Key.IsName ? a.Key.Name < b.Key.Name : a.Key.Id < b.Key.Id;
                     });
    return entries;
}

// Types are matched by integer id only. A type's name directory is read once into peNames_, and
// the pointer stays valid as more types are added, since std::map does not move its elements.
// Returns null when the type is absent.
const std::vector<TMyExeFile::TPeNamedEntry>* TMyExeFile::PeTypeDirectory(std::uint16_t type) {
    RequirePe();
    auto cached = peNames_.find(type);
    if (cached != peNames_.end())
        return &cached->second;
    for (const TPeNamedEntry& entry : peTypes_) {
        if (entry.Key.IsName || entry.Key.Id != type)
            continue;
        return &peNames_.emplace(type, PeDirectory(entry.Target, 1)).first->second;
    }
    return nullptr;
}

std::vector<TPeResourceKey> TMyExeFile::PeResourceNames(std::uint16_t type) {
    std::vector<TPeResourceKey> keys;
    // An absent type gives an empty list, not an error.
    if (const auto* names = PeTypeDirectory(type))
        for (const TPeNamedEntry& entry : *names)
            keys.push_back(entry.Key);
    return keys;
}

// Icons of a group often share one language directory (hostile files make it huge): each
// directory is read once.
TMyExeFile::TPeDataEntry TMyExeFile::PeFirstLanguage(std::uint32_t directory) {
    const auto known = peLanguages_.find(directory);
    if (known != peLanguages_.end())
        return known->second;
    const auto languages = PeDirectory(directory, 2);
    if (languages.empty())
        Fail(kNotFound);
    // The first entry in sorted order gives the 16-byte data entry, of which only the RVA and size
    // are kept.
    std::uint8_t data[16];
    const auto at = RvaToFile(peRootFile_ + languages.front().Target, 16);
    if (!at || !ReadAt(*at, data, 16))
        Fail(kBadSize);
    return peLanguages_.emplace(directory, TPeDataEntry{U32(data), U32(data + 4)}).first->second;
}

TMyExeFileResourceStream TMyExeFile::PeOpenResource(std::uint16_t type, const TPeResourceKey& key) {
    const auto* names = PeTypeDirectory(type);
    if (names == nullptr)
        Fail(kNotFound);
    const TPeNamedEntry* found = nullptr;
    for (const TPeNamedEntry& entry : *names) {
        if (entry.Key.IsName != key.IsName)
            continue;
        // Names compare without regard to ASCII case and ids exactly; the first match in sorted
        // order wins.
        if (key.IsName ? AsciiEqualNoCase(entry.Key.Name, key.Name) : entry.Key.Id == key.Id) {
            found = &entry;
            break;
        }
    }
    if (found == nullptr)
        Fail(kNotFound);
    const TPeDataEntry data = PeFirstLanguage(found->Target);
    // The size is checked before the buffer is sized, so a hostile size cannot force a large
    // allocation.
    if (data.Size > kMaxResourceSize)
        Fail(kBadSize);
    // The data entry's RVA is an image address, not relative to the root, so it is mapped
    // directly.
    const auto at = RvaToFile(data.Rva, data.Size);
    TMyExeFileResourceStream result;
    result.Bytes.resize(data.Size);
    if (!at || !ReadAt(*at, result.Bytes.data(), result.Bytes.size()))
        Fail(kBadSize);
    // A name match returns the directory's own spelling, which may differ in case from the key.
    if (key.IsName)
        result.ResourceName = found->Key.Name;
    else
        result.ResourceId = key.Id;
    return result;
}

} // namespace lumora
