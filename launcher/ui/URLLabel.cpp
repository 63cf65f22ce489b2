/*
 * Makes a QLabel act as a link: it is underlined, shows the hand cursor, keeps its text colour in
 * the palette's WindowText role and switches it between the hover and resting colours. A left
 * click runs OnClick and then opens the address through a replaceable opener. A successful open
 * marks the label visited, which turns its resting colour to the visit colour.
 */
#include "URLLabel.h"

#include "DlgUtils.h"
#include "SWUtils.h"
#include "project/ShellExecution.h"
#include "project/WaitCursor.h"
#include "support/NewLangUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

namespace lumora {

namespace {

constexpr const char* kFailedLaunch =
    "URL.FailedLaunch=Can't open web-site. May be you do not have default browser installed.";

} // namespace

bool OpenUrlWithDesktop(const QString& url) {
    return ShellOpen(url.toStdString()).Success;
}

TURLLabel::TURLLabel(QWidget* parent) : QLabel(parent), opener_(OpenUrlWithDesktop) {
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(CursorForId(NamedCursor("URLHand", "SOMECURSORS_HAND")));
    SetTextColor(normalColor_);
}

void TURLLabel::SetNormalColor(TColor value) {
    normalColor_ = value;
    // Only the resting colour is applied, so a visited label keeps showing its visit colour.
    SetTextColor(RestingColor());
}

QColor TURLLabel::TextColor() const {
    return palette().color(QPalette::WindowText);
}

void TURLLabel::SetTextColor(TColor color) {
    QPalette p = palette();
    // A default colour falls back to the current text colour, which leaves the text colour
    // unchanged.
    p.setColor(QPalette::WindowText, ToQColor(color, p, p.color(QPalette::WindowText)));
    setPalette(p);
}

void TURLLabel::Click() {
    if (OnClick)
        OnClick();
    if (url_.isEmpty())
        return;
    BeginWaitCursor();
    // An empty opener counts as a failed open. After a success, the new resting colour shows only
    // at the next leave or press.
    const bool opened = opener_ && opener_(url_);
    EndWaitCursor();
    if (opened) {
        visited_ = true;
        return;
    }
    if (OnOpenFailed)
        OnOpenFailed();
    else
        ShowError(TranslateConstant(kFailedLaunch));
}

// An assigned menu wins even with AutoPopup off. The built-in menu is built only once, so its Copy
// URL entry keeps the address of that moment, and it has no such entry if the address was empty
// then.
QMenu* TURLLabel::PopupMenu() {
    if (popupMenu_ != nullptr)
        return popupMenu_;
    if (!autoPopup_)
        return nullptr;
    if (builtInMenu_ == nullptr) {
        builtInMenu_ = new QMenu(this);
        QAction* open = builtInMenu_->addAction("Open...", this, [this] { Click(); });
        builtInMenu_->setDefaultAction(open);
        if (!url_.isEmpty()) {
            const QString url = url_;
            builtInMenu_->addAction("Copy URL", this,
                                    [url] { QApplication::clipboard()->setText(url); });
        }
    }
    return builtInMenu_;
}

void TURLLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (showHover_)
        SetTextColor(hoverColor_);
}

void TURLLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    SetTextColor(RestingColor());
}

void TURLLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    SetTextColor(RestingColor());
    pressed_ = event->button() == Qt::LeftButton;
}

void TURLLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press that leaves the label before the release opens nothing.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        Click();
}

void TURLLabel::contextMenuEvent(QContextMenuEvent* event) {
    if (QMenu* menu = PopupMenu())
        menu->popup(event->globalPos());
}

} // namespace lumora
