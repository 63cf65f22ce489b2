#pragma once

#include <QFont>
#include <QString>

namespace lumora {

// Measures text the way the menu window lays it out. This one measures on the spot; the
// program's start-up hands the window one that has measured some of it ahead on a thread of its
// own (TStartupWarmUp), with the same results.
class TTextMeasurer {
  public:
    virtual ~TTextMeasurer() = default;
    // QFontMetrics(font).height().
    virtual int FontHeight(const QFont& font);
    // The height a plain-text QLabel in font takes for text when it sizes itself (adjustSize).
    virtual int LabelHeight(const QFont& font, const QString& text);
};

} // namespace lumora
