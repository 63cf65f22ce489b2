#include "MyPanel.h"

#include <QPainter>

namespace lumora {

TMyPanel::TMyPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
}

void TMyPanel::SetParentBackground(bool value) {
    parentBackground_ = value;
    update();
}

void TMyPanel::SetCaption(const QString& value) {
    caption_ = value;
    update();
}

void TMyPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Visual styles are always on here: the background is filled only without the parent's.
    if (!parentBackground_)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!caption_.isEmpty())
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

} // namespace lumora
