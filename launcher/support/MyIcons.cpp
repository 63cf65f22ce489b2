/*
 * Reads icon and cursor files and the icon groups of NE and PE executables into TMyIcon, a list of
 * shared TMyIconImage entries, and writes icon and cursor files back out. Each TMyIconImage keeps
 * its raw bytes and reads width, height and depth from either a bitmap info header or a PNG IHDR
 * chunk; cursor data carries a 4-byte hot-spot prefix in front of the image. LoadIconFile picks
 * the file path or the executable path by extension. LoadGroup and LoadFromStream cap the image
 * count, each image's size and the icon's total before reading any data, and replace images_ only
 * once every image has loaded. BestImageIndex ranks images against a wanted size; CurrentImage,
 * the size getters and ExtractIconHandles all build on it.
 */
#include "MyIcons.h"

#include "ExeUtils.h"
#include "TextUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace lumora {

namespace {

// Little-endian reads with no bounds check: each caller has already checked that enough bytes
// follow p.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// PNG stores its numbers big-endian, unlike the icon structures.
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
// Low byte first, matching the little-endian icon directory that SaveToStream builds.
void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

constexpr char kInvalidIcon[] = "Invalid icon";
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// All images of one icon together; keeps a directory that names one large image many times from
// exhausting memory.
constexpr std::size_t kMaxIconTotalSize = 64u * 1024 * 1024;

[[noreturn]] void InvalidIcon() {
    throw EMyIconError(kInvalidIcon);
}

// Bits per pixel of a PNG from its colour type and sample depth; 0 for an unknown type.
int PngBitsPerPixel(std::uint8_t depth, std::uint8_t colourType) {
    switch (colourType) {
    case 0: // grey
    case 3: // palette
        return depth;
    case 2: // RGB
        return 3 * depth;
    case 4: // grey and alpha
        return 2 * depth;
    case 6: // RGBA
        return 4 * depth;
    default:
        return 0;
    }
}

// The dot must come after the last slash, and the extension is upper-cased in ASCII before
// comparing: "a/b.Ico" matches, while "dir.ico/file" does not because its dot lies before the
// slash.
bool HasIconExtension(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = fileName.substr(dot);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return extension == ".ICO" || extension == ".CUR";
}

} // namespace

// Cursor data starts with the 4 hot-spot bytes that LoadFromStream puts in front of the image. At
// least 40 image bytes must follow them, which covers both the 40-byte bitmap header read below
// and the PNG fields up to offset 25.
TMyIconImage::TMyIconImage(TIconKind kind, std::vector<std::uint8_t> data)
    : kind_(kind), data_(std::move(data)) {
    if (kind_ == TIconKind::None)
        InvalidIcon();
    const std::size_t skip = kind_ == TIconKind::Cursor ? 4 : 0;
    if (data_.size() < skip + 40)
        InvalidIcon();
    if (kind_ == TIconKind::Cursor) {
        hotSpotX_ = U16(data_.data());
        hotSpotY_ = U16(data_.data() + 2);
    }
    const std::uint8_t* p = data_.data() + skip;
    if (std::memcmp(p, kPngSignature, 8) == 0) {
        // Size and depth come from the PNG's IHDR chunk, the first chunk of every PNG.
        if (std::memcmp(p + 12, "IHDR", 4) != 0)
            InvalidIcon();
        const std::uint32_t width = Be32(p + 16);
        const std::uint32_t height = Be32(p + 20);
        const int bits = PngBitsPerPixel(p[24], p[25]);
        // Capping each side at 0x3FFFFFFF keeps the doubled height below within an int32.
        if (width == 0 || height == 0 || width > 0x3FFFFFFF || height > 0x3FFFFFFF || bits == 0)
            InvalidIcon();
        png_ = true;
        header_.Size = 40;
        header_.Width = static_cast<std::int32_t>(width);
        // The height is doubled to match the bitmap-icon form, where Height covers image and mask,
        // and Height() halves it back: a 48×48 PNG is stored as 96 and reported as 48.
        header_.Height = static_cast<std::int32_t>(2 * height);
        header_.Planes = 1;
        header_.BitCount = static_cast<std::uint16_t>(bits);
        return;
    }
    // A bitmap image: the 40 header bytes are taken as stored, and Size is the file's own value
    // rather than a fixed 40.
    header_.Size = U32(p);
    header_.Width = static_cast<std::int32_t>(U32(p + 4));
    header_.Height = static_cast<std::int32_t>(U32(p + 8));
    header_.Planes = U16(p + 12);
    header_.BitCount = U16(p + 14);
    header_.Compression = U32(p + 16);
    header_.SizeImage = U32(p + 20);
    header_.XPelsPerMeter = static_cast<std::int32_t>(U32(p + 24));
    header_.YPelsPerMeter = static_cast<std::int32_t>(U32(p + 28));
    header_.ClrUsed = U32(p + 32);
    header_.ClrImportant = U32(p + 36);
}

// Skips the hot-spot prefix, so cursors and icons both expose only the image itself.
const std::uint8_t* TMyIconImage::ImageBytes() const {
    return data_.data() + (kind_ == TIconKind::Cursor ? 4 : 0);
}

std::size_t TMyIconImage::ImageSize() const {
    return data_.size() - (kind_ == TIconKind::Cursor ? 4 : 0);
}

int TMyIconImage::Width() const {
    return header_.Width;
}

int TMyIconImage::Height() const {
    // The stored height may be negative and counts the mask rows too: -64 gives 32.
    return static_cast<int>(std::llabs(static_cast<long long>(header_.Height)) / 2);
}

int TMyIconImage::BitsPerPixel() const {
    // Hostile headers may claim up to 65535 planes of 65535 bits; such depths rank last anyway.
    const long long bits = static_cast<long long>(header_.Planes) * header_.BitCount;
    return static_cast<int>(std::min<long long>(bits, 0x7FFFFFFF));
}

// ---- TMyIcon ----

void TMyIcon::Assign(const TMyIcon& source) {
    // Guards against assigning an icon to itself.
    if (&source == this)
        return;
    images_ = source.images_;
    resourceName_ = source.resourceName_;
    imageIndex_ = source.imageIndex_;
    desiredWidth_ = source.desiredWidth_;
    desiredHeight_ = source.desiredHeight_;
    isCursor_ = source.isCursor_;
}

// imageIndex_ and the desired sizes stay as they were, so an explicit image choice persists across
// loads.
void TMyIcon::Clear() {
    images_.Clear();
    resourceName_.clear();
    isCursor_ = false;
}

void TMyIcon::LoadIconFile(const std::string& fileName, std::int64_t index) {
    // A FIFO or a device in place of the file would block the open.
    std::error_code error;
    // Only a path that exists and is not a regular file is refused here; a missing path goes on
    // and fails at the open below or in TMyExeFile.
    if (!IsRegularFile(fileName) && std::filesystem::exists(fileName, error))
        throw EFOpenError("Cannot open file \"" + fileName + "\". Not a regular file");
    if (HasIconExtension(fileName)) {
        std::ifstream file(fileName, std::ios::binary);
        if (!file.is_open())
            throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
        LoadFromStream(file);
        return;
    }
    TMyExeFile exe(fileName);
    LoadFromExe(exe, index);
}

// A negative index names a resource id, so -101 opens group 101, and a non-negative index is a
// position in the list. NE ids stop at 0x7FFF, PE ids at 0xFFFF.
void TMyIcon::LoadFromExe(TMyExeFile& exe, std::int64_t index) {
    Clear();
    if (exe.ExeFormat() == TExeFormat::NE) {
        TMyExeFileResourceStream group;
        if (index < 0) {
            if (-index > 0x7FFF)
                throw EMyExeFileError("Resource not found");
            group = exe.OpenResourceByName(kRtGroupIcon, static_cast<std::uint16_t>(-index));
        } else {
            group = exe.OpenResourceByIndex(kRtGroupIcon, static_cast<std::size_t>(index));
        }
        LoadGroup(exe, group.Bytes, false);
        // An NE group with no name is named by its numeric id in decimal.
        resourceName_ =
            group.ResourceName.empty() ? std::to_string(group.ResourceId) : group.ResourceName;
        return;
    }
    if (exe.ExeFormat() != TExeFormat::PE)
        throw EMyExeFileError("Not a Windows program or library");
    TPeResourceKey key;
    if (index < 0) {
        if (-index > 0xFFFF)
            throw EMyExeFileError("Resource not found");
        key.Id = static_cast<std::uint16_t>(-index);
    } else {
        const auto names = exe.PeResourceNames(kRtGroupIcon);
        // A position past the last group throws EMyIconError naming the index.
        if (static_cast<std::uint64_t>(index) >= names.size())
            throw EMyIconError("There are no icons with index " + std::to_string(index));
        key = names[static_cast<std::size_t>(index)];
    }
    const TMyExeFileResourceStream group = exe.PeOpenResource(kRtGroupIcon, key);
    LoadGroup(exe, group.Bytes, true);
    resourceName_ = key.Text();
}

// An icon group directory: reserved, type 1, count, then 14-byte entries naming icon resources.
void TMyIcon::LoadGroup(TMyExeFile& exe, const std::vector<std::uint8_t>& group, bool pe) {
    // Each 14-byte entry holds its icon's resource id at offset 12. The count is capped before 6 +
    // 14 * count is computed, so that size cannot grow without limit.
    if (group.size() < 6)
        throw EReadError("Stream read error");
    if (U16(&group[2]) != 1)
        InvalidIcon();
    const std::size_t count = U16(&group[4]);
    if (count > kMaxIconImages)
        InvalidIcon();
    if (group.size() < 6 + 14 * count)
        throw EReadError("Stream read error");
    // Only distinct resources add to total, so a directory naming one image many times reads it
    // once.
    std::map<std::uint16_t, TMyIconImagePtr> read; // an id named twice shares one image
    std::size_t total = 0;
    TMyIconImageList images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t id = U16(&group[6 + 14 * i + 12]);
        auto found = read.find(id);
        if (found == read.end()) {
            TMyExeFileResourceStream data =
                pe ? exe.PeOpenResource(kRtIcon, TPeResourceKey{false, id, {}})
                   : exe.OpenResourceByName(kRtIcon, id);
            total += data.Bytes.size();
            if (total > kMaxIconTotalSize)
                InvalidIcon();
            found = read.emplace(id, std::make_shared<TMyIconImage>(TIconKind::Icon,
                                                                    std::move(data.Bytes)))
                        .first;
        }
        // A repeated id adds the same shared image pointer to the list again.
        images.Add(found->second);
    }
    // images_ is replaced only after every image has loaded, so a throw leaves the icon as Clear
    // left it.
    images_ = std::move(images);
    isCursor_ = false;
}

void TMyIcon::LoadFromStream(std::istream& stream) {
    Clear();
    // Offsets in the directory are relative to where the stream stood on entry; a failed tellg
    // (-1) counts as position 0.
    std::streamoff start = stream.tellg();
    if (start < 0)
        start = 0;
    std::uint8_t head[6];
    if (!stream.read(reinterpret_cast<char*>(head), 6))
        throw EReadError("Stream read error");
    const std::uint16_t type = U16(head + 2);
    if (type != 1 && type != 2)
        InvalidIcon();
    const std::size_t count = U16(head + 4);
    if (count > kMaxIconImages)
        InvalidIcon();
    // Each 16-byte entry holds the image's size at offset 8 and its offset from start at offset
    // 12.
    std::vector<std::uint8_t> entries(16 * count);
    if (!stream.read(reinterpret_cast<char*>(entries.data()),
                     static_cast<std::streamsize>(entries.size())))
        throw EReadError("Stream read error");
    // The stream's end, measured from start, bounds every image's offset and size below.
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    if (end < start)
        throw EReadError("Stream read error");
    const std::uint64_t available = static_cast<std::uint64_t>(end - start);

    const bool cursor = type != 1;
    const TIconKind kind = cursor ? TIconKind::Cursor : TIconKind::Icon;
    std::size_t total = 0;
    TMyIconImageList images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &entries[16 * i];
        const std::uint32_t size = U32(e + 8);
        const std::uint32_t offset = U32(e + 12);
        if (size > kMaxIconImageSize)
            InvalidIcon();
        // Written as a subtraction so offset + size cannot wrap: with 1000 bytes available, offset
        // 900 and size 200, 200 > 100 is refused.
        if (offset > available || size > available - offset)
            throw EReadError("Stream read error");
        total += size;
        if (total > kMaxIconTotalSize)
            InvalidIcon();
        std::vector<std::uint8_t> data;
        data.reserve(size + (cursor ? 4u : 0u));
        // For cursors, entry bytes 4 to 7 hold the hot spot; putting them first lets TMyIconImage
        // read them from the image data.
        if (cursor)
            data.insert(data.end(), e + 4, e + 8); // the hot spot from the entry
        const std::size_t at = data.size();
        data.resize(at + size);
        // A failed read or the earlier seek to the end may have set error flags, which would make
        // the seek and read fail, so they are cleared first.
        stream.clear();
        stream.seekg(start + static_cast<std::streamoff>(offset));
        if (!stream.read(reinterpret_cast<char*>(data.data() + at), size))
            throw EReadError("Stream read error");
        images.Add(std::make_shared<TMyIconImage>(kind, std::move(data)));
    }
    images_ = std::move(images);
    isCursor_ = cursor;
}

void TMyIcon::SaveToStream(std::ostream& stream) const {
    const std::size_t count = images_.Count();
    std::string out;
    Put16(out, 0);
    Put16(out, isCursor_ ? 2 : 1);
    Put16(out, static_cast<std::uint32_t>(count));
    // Image data starts after the 6-byte header and the 16-byte entries: two images of 1000 and
    // 500 bytes get offsets 38 and 1038.
    std::uint64_t offset = 6 + 16 * count;
    for (const TMyIconImagePtr& image : images_) {
        if (!image || image->Kind() == TIconKind::None || image->ImageSize() == 0)
            InvalidIcon();
        const int width = image->Width();
        const int height = image->Height();
        const int bits = image->BitsPerPixel();
        // A side of 256 or more, or one that is not positive, is written as 0. The colour count is
        // 1 << bits below 8 bits, so 4 bits gives 16, and 0 otherwise.
        out += static_cast<char>(width > 0 && width < 256 ? width : 0);
        out += static_cast<char>(height > 0 && height < 256 ? height : 0);
        out += static_cast<char>(bits > 0 && bits < 8 ? 1 << bits : 0);
        out += '\0';
        // A cursor entry holds its hot spot where an icon entry holds planes and bit count.
        if (isCursor_) {
            Put16(out, image->HotSpotX());
            Put16(out, image->HotSpotY());
        } else {
            Put16(out, image->Header().Planes);
            Put16(out, image->Header().BitCount);
        }
        Put32(out, static_cast<std::uint32_t>(image->ImageSize()));
        Put32(out, static_cast<std::uint32_t>(offset));
        offset += image->ImageSize();
    }
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    // The images are written in directory order, so each one lands at the offset recorded for it.
    for (const TMyIconImagePtr& image : images_)
        stream.write(reinterpret_cast<const char*>(image->ImageBytes()),
                     static_cast<std::streamsize>(image->ImageSize()));
}

void TMyIcon::LoadFromClipboardFormat() {
    // Always throws; the same holds for SaveToClipboardFormat.
    throw EMyIconError("Clipboard not supported");
}

void TMyIcon::SaveToClipboardFormat() const {
    throw EMyIconError("Clipboard not supported");
}

int TMyIcon::BestImageIndex(int width, int height) const {
    if (images_.Count() == 0)
        return -1;
    // A zero size falls back to the desired size, then to kLargeIconSize.
    if (width == 0)
        width = desiredWidth_ != 0 ? desiredWidth_ : kLargeIconSize;
    if (height == 0)
        height = desiredHeight_ != 0 ? desiredHeight_ : kLargeIconSize;
    int best = -1;
    long long bestDistance = 0;
    long long bestArea = 0;
    int bestDepth = 0;
    for (std::size_t i = 0; i < images_.Count(); ++i) {
        const TMyIconImage& image = *images_[i];
        const long long w = image.Width();
        const long long h = image.Height();
        const long long distance = std::llabs(w - width) + std::llabs(h - height);
        const long long area = std::llabs(w) * h;
        // Depths beyond 32 bits cannot be shown: they rank below every other depth.
        const int depth = image.BitsPerPixel() > 32 ? -1 : image.BitsPerPixel();
        // The smallest |w − width| + |h − height| wins, then the larger area, then the deeper
        // image, and the earlier image keeps exact ties. Asked for 32×32 with 32×32×8, 32×32×32
        // and 48×48×32, distances are 0, 0 and 32, and depth picks index 1.
        const bool better = best < 0 || distance < bestDistance ||
                            (distance == bestDistance &&
                             (area > bestArea || (area == bestArea && depth > bestDepth)));
        if (better) {
            best = static_cast<int>(i);
            bestDistance = distance;
            bestArea = area;
            bestDepth = depth;
        }
    }
    return best;
}

int TMyIcon::CurrentIndex() const {
    const int count = static_cast<int>(images_.Count());
    if (count == 0)
        return -1;
    // An explicit index past the list gives -1 instead of falling back to ranking; a single image
    // is taken without ranking.
    if (imageIndex_ >= 0)
        return imageIndex_ < count ? imageIndex_ : -1;
    return count > 1 ? BestImageIndex(0, 0) : 0;
}

TMyIconImagePtr TMyIcon::CurrentImage() const {
    const int index = CurrentIndex();
    return index < 0 ? nullptr : images_[static_cast<std::size_t>(index)];
}

bool TMyIcon::GetEmpty() const {
    const TMyIconImagePtr image = CurrentImage();
    // With no current image, or one whose data is empty, the icon counts as empty.
    return !image || image->Data().empty();
}

int TMyIcon::GetWidth() const {
    // A desired size overrides the current image's own width; GetHeight follows the same rule.
    if (desiredWidth_ != 0)
        return desiredWidth_;
    const TMyIconImagePtr image = CurrentImage();
    return image ? image->Width() : 0;
}

int TMyIcon::GetHeight() const {
    if (desiredHeight_ != 0)
        return desiredHeight_;
    const TMyIconImagePtr image = CurrentImage();
    return image ? image->Height() : 0;
}

bool ExtractIconHandles(const std::string& fileName, std::int64_t index, TMyIconImagePtr* large,
                        TMyIconImagePtr* small, int largeSize, int smallSize) {
    // Both outputs are reset first, so every failing path leaves them empty. The file is loaded
    // once, and each size is chosen from the same image list.
    if (large)
        large->reset();
    if (small)
        small->reset();
    if (fileName.empty() || (!large && !small))
        return false;
    try {
        TMyIcon icon;
        icon.LoadIconFile(fileName, index);
        if (icon.ImageCount() == 0)
            return false;
        bool delivered = false;
        if (small) {
            const int best = icon.BestImageIndex(smallSize, smallSize);
            if (best >= 0) {
                *small = icon.Image(static_cast<std::size_t>(best));
                delivered = true;
            }
        }
        if (large) {
            const int best = icon.BestImageIndex(largeSize, largeSize);
            if (best >= 0) {
                *large = icon.Image(static_cast<std::size_t>(best));
                delivered = true;
            }
        }
        // True when at least one of the requested outputs got an image.
        return delivered;
    } catch (...) {
        // Broken or hostile files, unreadable files and exhausted memory all mean "no icon".
        if (large)
            large->reset();
        if (small)
            small->reset();
        return false;
    }
}

bool ExtractIconHandle(const std::string& fileName, std::int64_t index, TMyIconImagePtr& image,
                       bool small, int size) {
    // Fills only the requested slot, passing size as both the large and the small size.
    return small ? ExtractIconHandles(fileName, index, nullptr, &image, size, size)
                 : ExtractIconHandles(fileName, index, &image, nullptr, size, size);
}

} // namespace lumora
