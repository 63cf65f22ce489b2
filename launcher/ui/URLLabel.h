#pragma once

#include "project/AutoRunTypes.h"

#include <QLabel>
#include <QString>
#include <functional>

class QMenu;

namespace lumora {

// A label that looks like a link and opens its address when clicked.
class TURLLabel : public QLabel {
    Q_OBJECT

  public:
    // Opens an address with the desktop's default program; true on success.
    using Opener = std::function<bool(const QString& url)>;

    explicit TURLLabel(QWidget* parent = nullptr);

    const QString& URL() const { return url_; }
    void SetURL(const QString& value) { url_ = value; }
    TColor HoverColor() const { return hoverColor_; }
    void SetHoverColor(TColor value) { hoverColor_ = value; }
    TColor NormalColor() const { return normalColor_; }
    void SetNormalColor(TColor value);
    TColor VisitColor() const { return visitColor_; }
    void SetVisitColor(TColor value) { visitColor_ = value; }
    bool ShowHover() const { return showHover_; }
    void SetShowHover(bool value) { showHover_ = value; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool value) { autoPopup_ = value; }
    bool Visited() const { return visited_; }
    // A popup menu of the label's own replaces the built-in one.
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    // The built-in menu, created on first use; null when AutoPopup is off and none is assigned.
    QMenu* PopupMenu();

    std::function<void()> OnClick;
    std::function<void()> OnOpenFailed;
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

    // OnClick, then the address opened with the busy cursor shown; a failure goes to
    // OnOpenFailed or, without it, to an error box.
    void Click();
    // The colour currently used for the text.
    QColor TextColor() const;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void SetTextColor(TColor color);
    TColor RestingColor() const { return visited_ ? visitColor_ : normalColor_; }

    QString url_;
    TColor hoverColor_ = 255;
    TColor normalColor_ = 16711680;
    TColor visitColor_ = 8388736;
    bool showHover_ = true;
    bool autoPopup_ = true;
    bool visited_ = false;
    bool pressed_ = false;
    QMenu* popupMenu_ = nullptr;
    QMenu* builtInMenu_ = nullptr;
    Opener opener_;
};

// The default opener: the launcher's shell opens the address with its default program.
bool OpenUrlWithDesktop(const QString& url);

} // namespace lumora
