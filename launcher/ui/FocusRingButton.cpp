#include "FocusRingButton.h"

#include <QPainter>
#include <algorithm>

namespace lumora {

namespace {

// Draws a frame width pixels wide just inside rect.
void FillFrame(QPainter& painter, const QRect& rect, int width, const QColor& color) {
    painter.fillRect(rect.x(), rect.y(), rect.width(), width, color);
    painter.fillRect(rect.x(), rect.bottom() - width + 1, rect.width(), width, color);
    painter.fillRect(rect.x(), rect.y() + width, width, rect.height() - 2 * width, color);
    painter.fillRect(rect.right() - width + 1, rect.y() + width, width, rect.height() - 2 * width,
                     color);
}

} // namespace

TFocusRingButton::TFocusRingButton(QWidget* parent) : QPushButton(parent) {}

TFocusRingButton::TFocusRingButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {}

void TFocusRingButton::SetRingColors(const QColor& ring, const QColor& edge) {
    ring_ = ring;
    edge_ = edge;
    update();
}

int TFocusRingButton::RingWidth() const {
    // 2 px on the design's 25 px high button.
    return std::max(2, (std::min(width(), height()) + 6) / 12);
}

void TFocusRingButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    // The window's focus button keeps its ring while the window is inactive (as it is at first
    // without a window manager): it shows where the keys will go.
    if (!hasFocus() && window()->focusWidget() != this)
        return;
    const int ring = RingWidth();
    const int edge = std::max(1, ring / 2);
    if (width() <= 2 * (ring + edge) || height() <= 2 * (ring + edge))
        return; // too small to keep a face inside the ring
    QPainter painter(this);
    FillFrame(painter, rect(), ring, ring_);
    FillFrame(painter, rect().adjusted(ring, ring, -ring, -ring), edge, edge_);
}

} // namespace lumora
