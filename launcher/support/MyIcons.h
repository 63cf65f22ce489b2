#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora {

class TMyExeFile;

class EMyIconError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The system's standard icon sizes; the Qt layer asks the style for the real ones.
constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;

// Hostile files are cut off here: no real icon holds more images, and one image is far smaller.
constexpr std::size_t kMaxIconImages = 256;
constexpr std::size_t kMaxIconImageSize = 16u * 1024 * 1024;

enum class TIconKind : int { None = 0, Icon = 1, Cursor = 2 };

// The 40-byte bitmap information header at the start of an icon image.
struct TBitmapInfoHeader {
    std::uint32_t Size = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0; // colour and mask bitmaps together: twice the icon's height
    std::uint16_t Planes = 0;
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t SizeImage = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::uint32_t ClrUsed = 0;
    std::uint32_t ClrImportant = 0;
};

// One image of an icon or cursor, shared between icons (std::shared_ptr counts the references).
// The data is kept exactly as in an icon resource; a cursor's data starts with its hot spot.
// An image in PNG form keeps its PNG bytes; its header is made from the PNG's own header.
class TMyIconImage {
  public:
    // Takes the data of an icon image, or of a cursor image with the 4 hot-spot bytes in front.
    // Raises EMyIconError "Invalid icon" when the data is too short for its header.
    TMyIconImage(TIconKind kind, std::vector<std::uint8_t> data);

    TIconKind Kind() const { return kind_; }
    const std::vector<std::uint8_t>& Data() const { return data_; }
    // The image data without the cursor's hot spot: a bitmap header or a PNG file.
    const std::uint8_t* ImageBytes() const;
    std::size_t ImageSize() const;
    const TBitmapInfoHeader& Header() const { return header_; }
    bool IsPng() const { return png_; }
    std::uint16_t HotSpotX() const { return hotSpotX_; }
    std::uint16_t HotSpotY() const { return hotSpotY_; }

    int Width() const;
    int Height() const;
    int BitsPerPixel() const;

  private:
    TIconKind kind_;
    std::vector<std::uint8_t> data_;
    TBitmapInfoHeader header_;
    bool png_ = false;
    std::uint16_t hotSpotX_ = 0;
    std::uint16_t hotSpotY_ = 0;
};

using TMyIconImagePtr = std::shared_ptr<const TMyIconImage>;

// The ordered images of an icon; removing one drops its reference.
class TMyIconImageList {
  public:
    std::size_t Count() const { return images_.size(); }
    const TMyIconImagePtr& operator[](std::size_t index) const { return images_.at(index); }
    void Add(TMyIconImagePtr image) { images_.push_back(std::move(image)); }
    void Delete(std::size_t index) { images_.erase(images_.begin() + static_cast<long>(index)); }
    void Clear() { images_.clear(); }
    auto begin() const { return images_.begin(); }
    auto end() const { return images_.end(); }

  private:
    std::vector<TMyIconImagePtr> images_;
};

// An icon or cursor with all its images, read from an icon or cursor file or from an icon group
// of an NE or PE executable.
class TMyIcon {
  public:
    TMyIcon() = default;

    // From another icon: shares its images and copies its name, index, desired size and kind.
    void Assign(const TMyIcon& source);
    void Clear();

    // .ICO/.CUR (any letter case): the file as an icon or cursor file, index ignored. Anything
    // else: an icon group of an NE or PE program, by id -index when index is negative, else by
    // position. Raises EMyIconError, EMyExeFileError, EFOpenError or EReadError.
    void LoadIconFile(const std::string& fileName, std::int64_t index);
    void LoadFromExe(TMyExeFile& exe, std::int64_t index);
    // An icon or cursor file image from the stream's current position.
    void LoadFromStream(std::istream& stream);
    // Writes an icon or cursor file.
    void SaveToStream(std::ostream& stream) const;

    // Raise EMyIconError "Clipboard not supported".
    void LoadFromClipboardFormat();
    void SaveToClipboardFormat() const;

    // The image that fits width x height best, -1 when there are none. Scoring (consistent
    // between calls): a 0 width or height means the desired size, else the large icon size;
    // the smallest |w - width| + |h - height| wins; on a tie the larger image (scaling down looks
    // better than scaling up), then the greater depth up to 32 bits per pixel (deeper images
    // rank below all others), then the lower index.
    int BestImageIndex(int width = 0, int height = 0) const;

    // ImageIndex when set, else the best image for the desired size when there are several.
    int CurrentIndex() const;
    TMyIconImagePtr CurrentImage() const;

    std::size_t ImageCount() const { return images_.Count(); }
    const TMyIconImagePtr& Image(std::size_t index) const { return images_[index]; }
    const TMyIconImageList& Images() const { return images_; }

    bool GetEmpty() const;
    int GetWidth() const;  // of the current image (the desired width when one is set)
    int GetHeight() const; // of the current image (the desired height when one is set)
    void SetWidth(int width) { desiredWidth_ = width; }
    void SetHeight(int height) { desiredHeight_ = height; }
    int DesiredWidth() const { return desiredWidth_; }
    int DesiredHeight() const { return desiredHeight_; }

    const std::string& ResourceName() const { return resourceName_; }
    bool IsCursor() const { return isCursor_; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { imageIndex_ = index; }

  private:
    void LoadGroup(TMyExeFile& exe, const std::vector<std::uint8_t>& group, bool pe);

    TMyIconImageList images_;
    std::string resourceName_;
    int imageIndex_ = -1;
    int desiredWidth_ = 0;
    int desiredHeight_ = 0;
    bool isCursor_ = false;
};

// The large and small images of icon `index` of the file (each chosen by BestImageIndex for the
// given size). False when the file name is empty, nothing is asked for, the icon has no images
// or anything fails; an image not found is set to none.
bool ExtractIconHandles(const std::string& fileName, std::int64_t index, TMyIconImagePtr* large,
                        TMyIconImagePtr* small, int largeSize = kLargeIconSize,
                        int smallSize = kSmallIconSize);
bool ExtractIconHandle(const std::string& fileName, std::int64_t index, TMyIconImagePtr& image,
                       bool small, int size);

} // namespace lumora
