#include "TextMeasurer.h"

#include <QFontMetrics>
#include <QRect>

namespace lumora {

int TTextMeasurer::FontHeight(const QFont& font) {
    return QFontMetrics(font).height();
}

int TTextMeasurer::LabelHeight(const QFont& font, const QString& text) {
    // What a label without margins, indent or frame asks of its font for plain text.
    return QFontMetrics(font).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).height();
}

} // namespace lumora
