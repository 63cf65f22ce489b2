/*
 * Turns icon images and picture files into ARGB32 QImages for the launcher's window and header
 * icons. IconImageToQImage hands a PNG-kind image to Qt's reader and decodes any other by hand
 * from its bitmap header, colour table, colour rows and AND mask. ExtractIconImages tries
 * SystemExtractIcon first, which maps the system icon library name onto theme icons and reads
 * picture files through Qt or the metafile reader; only then does it use ExtractIconHandles.
 * ReadPictureFile bounds both the bytes read and the dimensions before decoding.
 */
#include "IconImages.h"

#include "MetafileImages.h"
#include "project/AutoRunPaths.h"
#include "support/ShellIcons.h"
#include "support/TextUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cstring>

namespace lumora {

namespace {

// Icons are at most 256 pixels; the bound keeps a hostile header from allocating gigabytes.
constexpr int kMaxIconDimension = 1024;

// Little-endian: the first byte is the low one.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The image's own width and height are checked before any decoding, and the result is converted so
// every caller sees ARGB32.
QImage PngToQImage(const TMyIconImage& image) {
    if (image.Width() > kMaxIconDimension || image.Height() > kMaxIconDimension)
        return {};
    QImage decoded;
    decoded.loadFromData(image.ImageBytes(), static_cast<int>(image.ImageSize()), "PNG");
    if (decoded.isNull())
        return {};
    return decoded.convertToFormat(QImage::Format_ARGB32);
}

QImage BitmapToQImage(const TMyIconImage& image) {
    const TBitmapInfoHeader& header = image.Header();
    const std::uint8_t* data = image.ImageBytes();
    const std::size_t size = image.ImageSize();
    const int width = image.Width();
    const int height = image.Height();
    const int bits = header.BitCount;
    if (width <= 0 || height <= 0 || width > kMaxIconDimension || height > kMaxIconDimension)
        return {};
    // Size is both the header length and the offset of the colour table, so it must be at least
    // the 40-byte header and lie within the data. Any Compression other than 0 is refused.
    if (header.Size < 40 || header.Size > size || header.Planes > 1 || header.Compression != 0)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return {};

    // Colour table: ClrUsed entries when given, else 2^bits, for 8 bits per pixel or less.
    std::size_t paletteCount = 0;
    // For example, 4 bits give 16 entries, cut to 6 when ClrUsed is 6. A ClrUsed above 2^bits is
    // ignored, and above 8 bits there is no table.
    if (bits <= 8) {
        paletteCount = std::size_t{1} << bits;
        if (header.ClrUsed != 0 && header.ClrUsed < paletteCount)
            paletteCount = header.ClrUsed;
    }
    const std::size_t paletteAt = header.Size;
    const std::size_t colourAt = paletteAt + 4 * paletteCount;
    // Rows are padded to whole 4-byte words: 20 pixels at 4 bits need 80 bits, stored as 12 bytes,
    // and a 1-bit mask row of 20 pixels takes 4 bytes.
    const std::size_t colourStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t maskAt = colourAt + colourStride * static_cast<std::size_t>(height);
    // The colour rows must fit entirely; only the mask may be missing.
    if (maskAt > size)
        return {};
    // Some writers leave the mask out; the image is then opaque (or uses its alpha channel).
    const bool hasMask = maskAt + maskStride * static_cast<std::size_t>(height) <= size;
    // A positive header height means rows are stored bottom first, so output row y reads stored
    // row height − 1 − y. For 16 rows, y 0 reads row 15.
    const bool bottomUp = header.Height > 0;

    QList<QRgb> palette(static_cast<qsizetype>(paletteCount));
    for (std::size_t i = 0; i < paletteCount; ++i) {
        const std::uint8_t* c = data + paletteAt + 4 * i;
        // Colour table entries are stored as blue, green, red and a fourth byte not used here.
        palette[static_cast<qsizetype>(i)] = qRgb(c[2], c[1], c[0]);
    }

    QImage result(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        const std::uint8_t* src = data + colourAt + colourStride * static_cast<std::size_t>(row);
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb pixel = qRgb(0, 0, 0);
            if (bits <= 8) {
                // Pixels are packed from the high bits down. At 4 bits, x 2 reads the high nibble
                // of byte 1 (shift 4) and x 3 its low nibble (shift 0). An index beyond the table
                // stays black.
                const int perByte = 8 / bits;
                const std::uint8_t byte = src[x / perByte];
                const int shift = 8 - bits * (x % perByte + 1);
                const std::size_t index = (byte >> shift) & ((1u << bits) - 1);
                if (index < paletteCount)
                    pixel = palette[static_cast<qsizetype>(index)];
            } else if (bits == 16) {
                const std::uint16_t v = U16(src + 2 * x);
                // Sixteen bits are read as 5 bits each of red, green and blue with the top bit
                // unused, each spread from 0–31 to 0–255: 31 gives 255 and 16 gives 131.
                pixel = qRgb(((v >> 10) & 0x1F) * 255 / 31, ((v >> 5) & 0x1F) * 255 / 31,
                             (v & 0x1F) * 255 / 31);
            } else if (bits == 24) {
                const std::uint8_t* p = src + 3 * x;
                pixel = qRgb(p[2], p[1], p[0]);
            } else {
                const std::uint8_t* p = src + 4 * x;
                pixel = qRgba(p[2], p[1], p[0], p[3]);
                // Remembers whether any pixel has non-zero alpha.
                anyAlpha = anyAlpha || p[3] != 0;
            }
            line[x] = pixel;
        }
    }
    // A 32-bit image with an alpha channel carries its own transparency; all others (and
    // 32-bit images whose alpha is all zero) take it from the AND mask.
    const bool useAlpha = bits == 32 && anyAlpha;
    for (int y = 0; y < height; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        const std::uint8_t* mask =
            hasMask ? data + maskAt + maskStride * static_cast<std::size_t>(row) : nullptr;
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (useAlpha)
                continue;
            // Mask bits run from the high bit of each byte. A set bit makes the pixel fully
            // transparent, and a clear one forces full opacity. Without a mask, every pixel
            // becomes opaque.
            const bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
            line[x] = transparent ? qRgba(0, 0, 0, 0) : (line[x] | 0xFF000000u);
        }
    }
    return result;
}

QImage Rendered(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage();
}

} // namespace

QImage IconImageToQImage(const TMyIconImage& image) {
    if (image.Kind() == TIconKind::None)
        return {};
    return image.IsPng() ? PngToQImage(image) : BitmapToQImage(image);
}

QImage SizedIconImage(const QImage& image, int width, int height) {
    // The image comes back unchanged when it is null, when either size is not positive, or when it
    // already has that size. Otherwise it is stretched to exactly width by height, ignoring its
    // aspect ratio.
    if (image.isNull() || width <= 0 || height <= 0 || image.size() == QSize(width, height))
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage IconToQImage(const TMyIcon& icon) {
    const TMyIconImagePtr image = icon.CurrentImage();
    if (!image)
        return {};
    const QImage converted = IconImageToQImage(*image);
    // When both desired sizes are 0, the image keeps its own size; otherwise the icon's width and
    // height decide.
    if (icon.DesiredWidth() == 0 && icon.DesiredHeight() == 0)
        return converted;
    return SizedIconImage(converted, icon.GetWidth(), icon.GetHeight());
}

void DrawIcon(QPainter& painter, const TMyIcon& icon, const QRect& rect) {
    if (icon.ImageCount() == 0)
        return;
    const QImage image = IconToQImage(icon);
    if (image.isNull())
        return;
    painter.drawImage(rect.topLeft(), SizedIconImage(image, rect.width(), rect.height()));
}

int SystemIconSize(bool small) {
    // Without an application or a style, kSmallIconSize and kLargeIconSize are used.
    if (qApp == nullptr || QApplication::style() == nullptr)
        return small ? kSmallIconSize : kLargeIconSize;
    return QApplication::style()->pixelMetric(small ? QStyle::PM_SmallIconSize
                                                    : QStyle::PM_LargeIconSize);
}

QIcon ShellLibraryIcon(std::int64_t index) {
    // Three levels of fallback: the theme's name for the index, then the theme's default disc
    // icon, then the built-in resource.
    static const QIcon builtIn(QStringLiteral(":/lumora/icons/media-optical.svg"));
    const std::string_view name = ShellIconThemeName(index);
    const QIcon disc =
        QIcon::fromTheme(QString::fromUtf8(kDefaultShellIconName.data(),
                                           static_cast<qsizetype>(kDefaultShellIconName.size())),
                         builtIn);
    return QIcon::fromTheme(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                            disc);
}

QImage ReadPictureFile(const std::string& path, const QByteArray& format, bool contentDecides,
                       int maxDimension) {
    const auto bytes = ReadFileBytes(path, kMaxPictureFileBytes);
    if (!bytes)
        return {};
    // fromRawData wraps the read bytes without copying them; the bytes outlive the buffer and
    // reader, both of which end with this call.
    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(contentDecides);
    // With detection on, Qt loads every image plugin (TIFF, WebP, ...) to ask it about a
    // named format; off, only the named format's reader is loaded.
    reader.setAutoDetectImageFormat(contentDecides);
    // The header gives the size without decoding. An unknown size does not stop the read; only a
    // known one beyond maxDimension does.
    const QSize natural = reader.size();
    if (natural.isValid() && (natural.width() > maxDimension || natural.height() > maxDimension))
        return {};
    return reader.read();
}

bool SystemExtractIcon(const std::string& fileName, std::int64_t index, QImage* large,
                       QImage* small, int largeSize, int smallSize) {
    // Outputs are cleared first, so a false result always leaves null images in the requested
    // slots.
    if (large)
        *large = QImage();
    if (small)
        *small = QImage();
    if (fileName.empty() || (!large && !small))
        return false;
    if (IsShell32Name(fileName)) {
        const QIcon icon = ShellLibraryIcon(index);
        if (large)
            *large = Rendered(icon, largeSize);
        if (small)
            *small = Rendered(icon, smallSize);
    } else {
        // Image files Qt reads; icon and cursor files go to the icon reader, which picks the
        // image of the right size.
        const QString path = QString::fromStdString(fileName);
        const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
        const bool metafile = IsMetafileSuffix(QString::fromLatin1(suffix));
        // Empty suffixes, icon and cursor files, and formats Qt's readers do not list are left to
        // the fallback in ExtractIconImages. Metafiles are read whatever Qt lists.
        if (!metafile && (suffix.isEmpty() || suffix == "ico" || suffix == "cur" ||
                          !QImageReader::supportedImageFormats().contains(suffix)))
            return false;
        // Pictures up to 8192 pixels on a side are read and then scaled down.
        const QImage picture = metafile
                                   ? ReadMetafilePicture(fileName, 8 * kMaxIconDimension)
                                   : ReadPictureFile(fileName, suffix, true, 8 * kMaxIconDimension);
        if (picture.isNull())
            return false;
        // The aspect ratio is kept, so a 200 by 100 picture at size 32 becomes 32 by 16.
        auto fit = [&](int size) {
            return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        };
        if (large)
            *large = fit(largeSize);
        if (small)
            *small = fit(smallSize);
    }
    // True when any requested image came out non-null.
    return (large && !large->isNull()) || (small && !small->isNull());
}

bool ExtractIconImages(const std::string& fileName, std::int64_t index, QImage* large,
                       QImage* small, int largeSize, int smallSize) {
    if (SystemExtractIcon(fileName, index, large, small, largeSize, smallSize))
        return true;
    TMyIconImagePtr largeImage;
    TMyIconImagePtr smallImage;
    // Only the sizes the caller asked for are requested from the icon reader.
    if (!ExtractIconHandles(fileName, index, large ? &largeImage : nullptr,
                            small ? &smallImage : nullptr, largeSize, smallSize))
        return false;
    if (large && largeImage)
        *large = SizedIconImage(IconImageToQImage(*largeImage), largeSize, largeSize);
    if (small && smallImage)
        *small = SizedIconImage(IconImageToQImage(*smallImage), smallSize, smallSize);
    return (large && !large->isNull()) || (small && !small->isNull());
}

} // namespace lumora
