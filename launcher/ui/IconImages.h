#pragma once

#include "support/MyIcons.h"

#include <QIcon>
#include <QImage>
#include <cstdint>
#include <string>

class QPainter;
class QRect;

namespace lumora {

// An icon or cursor image as an ARGB32 QImage: 1, 4
// and 8 bits with a colour table, 16, 24 and 32 bits; the AND mask makes pixels transparent,
// except in a 32-bit image whose alpha channel is used. A null QImage when the data is not a
// usable image (too short, compressed, a size beyond 1024 pixels).
QImage IconImageToQImage(const TMyIconImage& image);

// Picture files larger than this are not read.
inline constexpr std::size_t kMaxPictureFileBytes = 64u * 1024 * 1024;
// Reads a picture file with Qt's readers (format: a hint, or the only one tried when
// contentDecides is false). Only a regular file of at most kMaxPictureFileBytes is opened, so a
// FIFO cannot block, and a picture wider or higher than maxDimension is refused before it is
// decoded. A null image when it cannot be read.
QImage ReadPictureFile(const std::string& path, const QByteArray& format, bool contentDecides,
                       int maxDimension);

// The copy of an image at another size (smoothly scaled); the image itself when it fits.
QImage SizedIconImage(const QImage& image, int width, int height);

// The current image of the icon at its desired size (a null QImage for an empty icon).
QImage IconToQImage(const TMyIcon& icon);

// Draws the icon's current image into the rectangle, scaled to it when the sizes differ.
void DrawIcon(QPainter& painter, const TMyIcon& icon, const QRect& rect);

// The style's large (32) or small (16) icon size.
int SystemIconSize(bool small);

// The desktop theme's icon standing for icon `index` of the system icon library (index 11, a
// disc drive, is "media-optical"); a built-in disc picture when the theme has none.
QIcon ShellLibraryIcon(std::int64_t index);

// The system's icon extraction: the system icon library through the theme, image files that Qt
// reads (PNG, SVG, XPM, ...) through Qt. Null images when it yields nothing.
bool SystemExtractIcon(const std::string& fileName, std::int64_t index, QImage* large,
                       QImage* small, int largeSize, int smallSize);

// The icon of a file and index at the large and small sizes: the system's extraction first,
// then the icon reader (ExtractIconHandles). True when at least one image was delivered.
bool ExtractIconImages(const std::string& fileName, std::int64_t index, QImage* large,
                       QImage* small, int largeSize, int smallSize);

} // namespace lumora
