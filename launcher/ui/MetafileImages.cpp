/*
 * Turns an EMF or WMF file into a raster image by converting it to SVG and rendering that with
 * Qt's SVG renderer. Both the file's size and the image's pixel count are capped.
 */
#include "MetafileImages.h"

#include "support/MetafileSvg.h"
#include "support/TextUtils.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace lumora {

bool IsMetafileSuffix(const QString& suffix) {
    return suffix == QLatin1String("emf") || suffix == QLatin1String("wmf");
}

QImage ReadMetafilePicture(const std::string& path, int maxDimension) {
    const auto bytes = ReadFileBytes(path, kMaxMetafileBytes);
    if (!bytes)
        return {};
    const TMetafileSvg svg = MetafileToSvgIsolated(*bytes);
    if (!svg.Error.empty())
        return {};
    QSvgRenderer renderer(
        QByteArray::fromRawData(svg.Svg.data(), static_cast<qsizetype>(svg.Svg.size())));
    const QSizeF natural = renderer.defaultSize();
    if (!renderer.isValid() || natural.isEmpty() || maxDimension < 1)
        return {};
    // The scale only ever shrinks. For example, a 2000x1000 picture with maxDimension 500 gets
    // min(1, 0.25, 0.5) = 0.25, which gives 500x250.
    double scale = std::min({1.0, maxDimension / natural.width(), maxDimension / natural.height()});
    const double pixels = natural.width() * natural.height() * scale * scale;
    // A second shrink keeps the area within kMaxMetafilePixels. Multiplying by the square root of
    // the ratio scales both sides, so their product lands on the cap.
    if (pixels > static_cast<double>(kMaxMetafilePixels))
        scale *= std::sqrt(static_cast<double>(kMaxMetafilePixels) / pixels);
    const QSize size(std::max(1, static_cast<int>(std::lround(natural.width() * scale))),
                     std::max(1, static_cast<int>(std::lround(natural.height() * scale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

} // namespace lumora
