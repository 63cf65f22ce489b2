#pragma once

#include "project/AutoRunTypes.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>

class QImage;
class QPainter;
class QWidget;

namespace lumora {

// Named cursors: "URLHand", "OleDrag", "OleDragCopy", "OleDragLink" receive the ids 256 to 259 at
// start-up. The resources behind them are Qt's own pointing-hand and drag cursors.
void RegisterNamedCursors();
int NamedCursor(const QString& name, const QString& resourceName);
// The cursor of an id from NamedCursor; the arrow for an unknown id.
QCursor CursorForId(int id);

// Draws the picture into r: 0 centred (shrunk to fit, never enlarged), 1 tiled from the top-left
// corner, 2 stretched; anything else, an empty picture or an empty r draws nothing.
void DrawGraphicInRect(QPainter& painter, const QRect& r, const QImage& picture, int style);

// A colour of autorun.inf as Qt's: RGB, a system colour from the palette, or fallback for the
// default colour.
QColor ToQColor(TColor color, const QPalette& palette, const QColor& fallback);

// A font of autorun.inf. A face that is not installed is replaced by fallbackFamily (the window's
// own, chosen by TAppIniFormFont) so Windows names such as Tahoma do not reach fontconfig's
// guesses. Sizes are kept within 1 to 200 points.
QFont ToQFont(const TAutoRunFont& font, const QString& fallbackFamily);

// Whether a font family is installed (letters without regard to case).
bool IsFontInstalled(const QString& family);

// Gives its form the first installed font of a comma-separated list, keeping the size; controls
// that set their own font get the same family. When none is installed, the desktop's
// sans-serif font stands in.
class TAppIniFormFont : public QObject {
    Q_OBJECT

  public:
    explicit TAppIniFormFont(QWidget* form);
    ~TAppIniFormFont() override;

    TAppIniFormFont* Reference() const { return reference_; }
    void SetReference(TAppIniFormFont* value);
    // Follows Reference when one is set.
    QString FontList() const;
    void SetFontList(const QString& value) { fontList_ = value; }
    bool ForceUpdate() const { return forceUpdate_; }
    void SetForceUpdate(bool value) { forceUpdate_ = value; }
    bool Global() const { return global_; }
    void SetGlobal(bool value);
    bool Active() const { return active_; }
    void SetActive(bool value) { active_ = value; }

    // Registers as global (or takes the global one as reference) and applies the list when
    // Active: the platform's "loaded" step.
    void Loaded();
    // The family applied, or empty when the list named none installed (the fallback then).
    QString ApplyFontList();

    static TAppIniFormFont* GlobalInstance();

  private:
    QWidget* form_;
    QPointer<TAppIniFormFont> reference_;
    QString fontList_;
    bool forceUpdate_ = false;
    bool global_ = false;
    bool active_ = true;
    bool loaded_ = false;
};

} // namespace lumora
