#include "ScreenFit.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace velmar {
namespace {

// Room for the window frame and title bar, which the size of a window leaves out.
constexpr int kFrameAllowance = 48;

// A scroll area as tall as its panel plus, when needed, its horizontal scroll bar.
class CPanelArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QSize panel = widget() != nullptr ? widget()->sizeHint() : QSize();
        return {panel.width(), panel.height() + ScrollBarRoom()};
    }
    QSize minimumSizeHint() const override {
        const QSize panel = widget() != nullptr ? widget()->sizeHint() : QSize();
        return {0, panel.height() + ScrollBarRoom()};
    }

  private:
    int ScrollBarRoom() const {
        const bool scrolling = widget() != nullptr && widget()->sizeHint().width() > width();
        return scrolling ? horizontalScrollBar()->sizeHint().height() : 0;
    }
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        updateGeometry(); // the scroll bar comes and goes with the width
    }
};

} // namespace

QSize ClampToScreen(QSize wanted, const QScreen* screen) {
    if (screen == nullptr) {
        return wanted;
    }
    const QSize room =
        screen->availableGeometry().size() - QSize(kFrameAllowance / 2, kFrameAllowance);
    return {std::clamp(wanted.width(), 1, std::max(1, room.width())),
            std::clamp(wanted.height(), 1, std::max(1, room.height()))};
}

QWidget* FitPanel(QWidget* panel) {
    auto* area = new CPanelArea(panel->parentWidget());
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    area->setWidget(panel);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

void CentreOnScreen(QWidget& window) {
    window.adjustSize();
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

} // namespace velmar
