/*
 * Collects Qt helpers for the launcher's drawing: named cursors mapped to Qt shapes, picture
 * drawing by style, colour and font conversion, and TAppIniFormFont. TAppIniFormFont picks the
 * first installed family from a comma-separated list and applies it to a form. Named cursors live
 * in a static list that only grows and are handed out as ids from 256 on. Form fonts share one
 * global instance, and a non-global font that loads after it takes it as its reference and uses
 * its list.
 */
#include "SWUtils.h"

#include "support/DisplayUtils.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace lumora {

namespace {

struct TNamedCursor {
    QString Name;
    Qt::CursorShape Shape;
};

// Entries are only ever appended, so an id, once handed out, keeps pointing at the same cursor.
std::vector<TNamedCursor>& NamedCursors() {
    static std::vector<TNamedCursor> list;
    return list;
}

constexpr int kFirstNamedCursor = 256;

// The program's cursor resources and the Qt cursors that stand in for them.
Qt::CursorShape ShapeOfResource(const QString& resourceName) {
    if (resourceName.compare("SOMECURSORS_HAND", Qt::CaseInsensitive) == 0)
        return Qt::PointingHandCursor;
    if (resourceName.compare("SOMECURSORS_OLEDRAG", Qt::CaseInsensitive) == 0)
        return Qt::DragMoveCursor;
    if (resourceName.compare("SOMECURSORS_OLEDRAGCOPY", Qt::CaseInsensitive) == 0)
        return Qt::DragCopyCursor;
    if (resourceName.compare("SOMECURSORS_OLEDRAGLINK", Qt::CaseInsensitive) == 0)
        return Qt::DragLinkCursor;
    return Qt::ArrowCursor; // a resource the program does not carry: the default cursor
}

TAppIniFormFont*& GlobalFormFont() {
    static TAppIniFormFont* instance = nullptr;
    return instance;
}

QRect ToQRect(const TRect& r) {
    return {r.Left, r.Top, r.Width(), r.Height()};
}

} // namespace

void RegisterNamedCursors() {
    NamedCursor("URLHand", "SOMECURSORS_HAND");
    NamedCursor("OleDrag", "SOMECURSORS_OLEDRAG");
    NamedCursor("OleDragCopy", "SOMECURSORS_OLEDRAGCOPY");
    NamedCursor("OleDragLink", "SOMECURSORS_OLEDRAGLINK");
}

// Registering a name twice returns the first id and ignores the new resource name. For example,
// URLHand gets 256 at start-up, and a later NamedCursor("URLHand", ...) returns 256 again.
int NamedCursor(const QString& name, const QString& resourceName) {
    auto& list = NamedCursors();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Name == name)
            return kFirstNamedCursor + static_cast<int>(i);
    }
    list.push_back({name, ShapeOfResource(resourceName)});
    return kFirstNamedCursor + static_cast<int>(list.size() - 1);
}

QCursor CursorForId(int id) {
    const auto& list = NamedCursors();
    const int index = id - kFirstNamedCursor;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return QCursor(Qt::ArrowCursor);
    return QCursor(list[static_cast<std::size_t>(index)].Shape);
}

void DrawGraphicInRect(QPainter& painter, const QRect& r, const QImage& picture, int style) {
    if (picture.isNull())
        return;
    const TRect area = RectOfSize(r.left(), r.top(), r.width(), r.height());
    // CanDrawGraphic decides whether the area and the picture's size allow drawing at all; if not,
    // nothing is painted.
    if (!CanDrawGraphic(area, picture.width(), picture.height()))
        return;
    if (style == kDrawTile) {
        // Copies from the top-left corner, the last ones cut off by r (TileGrid counts them).
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        painter.drawTiledPixmap(r, QPixmap::fromImage(picture), QPoint(0, 0));
        painter.restore();
        return;
    }
    // GraphicTarget gives the rectangle for every style other than tiling, or nothing when there
    // is no target. The image is then scaled into that rectangle with smooth filtering.
    if (const auto target = GraphicTarget(area, picture.width(), picture.height(), style)) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(ToQRect(*target), picture);
        painter.restore();
    }
}

QColor ToQColor(TColor color, const QPalette& palette, const QColor& fallback) {
    // Default colours use the caller's fallback, RGB colours are taken as they are, and system
    // colours map through the palette below.
    const TColorParts parts = SplitColor(color);
    switch (parts.Kind) {
    case TColorParts::Kind::Default:
        return fallback;
    case TColorParts::Kind::Rgb:
        return QColor(parts.Red, parts.Green, parts.Blue);
    case TColorParts::Kind::System:
        break;
    }
    // The Windows system colour indexes and the palette roles that play their part here.
    switch (parts.SystemIndex) {
    case 0:  // scroll bar
    case 4:  // menu
    case 15: // button face
    case 30: // menu bar
        return palette.color(QPalette::Button);
    case 1:  // desktop
    case 12: // application workspace
    case 16: // button shadow
        return palette.color(QPalette::Dark);
    case 2:  // active caption
    case 13: // highlight
    case 27:
    case 29:
        return palette.color(QPalette::Highlight);
    case 3: // inactive caption
    case 28:
        return palette.color(QPalette::Mid);
    case 5: // window background
        return palette.color(QPalette::Base);
    case 6:  // window frame
    case 21: // 3D dark shadow
        return palette.color(QPalette::Shadow);
    case 7: // menu text
        return palette.color(QPalette::WindowText);
    case 8: // window text
        return palette.color(QPalette::Text);
    case 9:  // caption text
    case 14: // highlighted text
        return palette.color(QPalette::HighlightedText);
    case 10: // active border
    case 11: // inactive border
    case 22: // 3D light
        return palette.color(QPalette::Midlight);
    case 17: // grey text
    case 19: // inactive caption text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return palette.color(QPalette::ButtonText);
    case 20: // button highlight
        return palette.color(QPalette::Light);
    case 23: // tooltip text
        return palette.color(QPalette::ToolTipText);
    case 24: // tooltip background
        return palette.color(QPalette::ToolTipBase);
    case 26: // hot-tracked item
        return palette.color(QPalette::Link);
    default:
        return palette.color(QPalette::Text); // unknown indexes draw like text: never invisible
    }
}

bool IsFontInstalled(const QString& family) {
    // Blank or whitespace-only names never count as installed, and matching ignores case, so
    // "arial" matches a family listed as "Arial".
    const QString wanted = family.trimmed();
    if (wanted.isEmpty())
        return false;
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(), [&](const QString& f) {
        return f.compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

QFont ToQFont(const TAutoRunFont& font, const QString& fallbackFamily) {
    QFont result;
    const QString name = QString::fromStdString(font.Name).trimmed();
    // A name that is not installed falls back to fallbackFamily, not to Qt's default font.
    result.setFamily(IsFontInstalled(name) ? name : fallbackFamily);
    // Sizes are held to 1..200 points, so 0 or a negative size becomes 1 and 500 becomes 200.
    result.setPointSize(std::clamp(font.Size, 1, 200));
    result.setBold(font.Style.Contains(TFontStyle::fsBold));
    result.setItalic(font.Style.Contains(TFontStyle::fsItalic));
    result.setUnderline(font.Style.Contains(TFontStyle::fsUnderline));
    result.setStrikeOut(font.Style.Contains(TFontStyle::fsStrikeOut));
    return result;
}

TAppIniFormFont::TAppIniFormFont(QWidget* form) : QObject(form), form_(form) {}

// Clears the global slot only if this font holds it, so destroying another form's font leaves the
// global font in place.
TAppIniFormFont::~TAppIniFormFont() {
    if (GlobalFormFont() == this)
        GlobalFormFont() = nullptr;
}

void TAppIniFormFont::SetReference(TAppIniFormFont* value) {
    // A font cannot reference itself, which would make FontList call itself forever.
    if (value != this)
        reference_ = value;
}

QString TAppIniFormFont::FontList() const {
    return reference_ ? reference_->FontList() : fontList_;
}

void TAppIniFormFont::SetGlobal(bool value) {
    global_ = value;
    if (!loaded_)
        return;
    if (!value && GlobalFormFont() == this)
        GlobalFormFont() = nullptr;
    else if (value && GlobalFormFont() == nullptr)
        GlobalFormFont() = this;
}

TAppIniFormFont* TAppIniFormFont::GlobalInstance() {
    return GlobalFormFont();
}

void TAppIniFormFont::Loaded() {
    loaded_ = true;
    // A global font takes the slot at load even if another font holds it. A non-global font links
    // to the current global font instead.
    if (global_) {
        GlobalFormFont() = this;
    } else if (GlobalFormFont() != nullptr && GlobalFormFont() != this) {
        reference_ = GlobalFormFont();
    }
    if (active_)
        ApplyFontList();
}

QString TAppIniFormFont::ApplyFontList() {
    const QString list = FontList();
    if (list.isEmpty() || form_ == nullptr)
        return {};
    QString chosen;
    // Items are tried in order. For "Tahoma, Arial" with only Arial installed, Arial is chosen.
    for (const QString& item : list.split(',')) {
        const QString name = item.trimmed();
        if (IsFontInstalled(name)) {
            chosen = name;
            break;
        }
    }
    const bool installed = !chosen.isEmpty();
    if (!installed)
        chosen = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // Skips the work when the form already uses this family, unless forceUpdate_ is set. The
    // return value still tells whether a listed font was installed.
    if (!forceUpdate_ && form_->font().family().compare(chosen, Qt::CaseInsensitive) == 0)
        return installed ? chosen : QString();
    QFont formFont = form_->font();
    formFont.setFamily(chosen);
    form_->setFont(formFont);
    // Controls with a font of their own keep its size and style but take the family.
    for (QWidget* child : form_->findChildren<QWidget*>()) {
        // Only children with an explicitly set font need the family here; the others inherit it
        // from the form's new font.
        if (!child->testAttribute(Qt::WA_SetFont))
            continue;
        QFont own = child->font();
        own.setFamily(chosen);
        child->setFont(own);
    }
    // An empty result means no listed family was installed and the system's general font was used.
    return installed ? chosen : QString();
}

} // namespace lumora
