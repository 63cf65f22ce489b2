#pragma once

#include <QImage>
#include <QString>
#include <string>

namespace lumora {

// Whether a lower-case file extension is that of a metafile (emf, wmf).
bool IsMetafileSuffix(const QString& suffix);

// The metafile at path (EMF or WMF, told apart by content) drawn at its own size, scaled down to
// at most maxDimension a side and kMaxMetafilePixels in all; a null image when it is not a
// regular file of at most kMaxMetafileBytes or does not convert.
QImage ReadMetafilePicture(const std::string& path, int maxDimension);

// 16 million pixels: 64 MiB as 32-bit colour.
inline constexpr long long kMaxMetafilePixels = 4096LL * 4096;

} // namespace lumora
