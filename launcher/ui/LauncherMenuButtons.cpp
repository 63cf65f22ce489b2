/*
 * Builds the transparent scroll area for the menu's buttons. Callers place controls on Content()
 * and then call UpdateContentSize, so the scroll range matches what the controls cover.
 */
#include "LauncherMenuButtons.h"

#include <QScrollBar>

namespace lumora {

TButtonsFrame::TButtonsFrame(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
    setObjectName("ButtonsFrame");
    setProperty("lumoraFrame", true);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    content_->setObjectName("ButtonsContent");
    content_->setAutoFillBackground(false);
    setWidget(content_);
    content_->setAutoFillBackground(false); // setWidget switched it on; the picture shows through
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

void TButtonsFrame::UpdateContentSize() {
    const QRect covered = content_->childrenRect();
    // childrenRect is in content coordinates, so right()+1 and bottom()+1 measure from the origin.
    // With no children the rect's right and bottom are -1, which gives a 0 by 0 content.
    content_->resize(std::max(0, covered.right() + 1), std::max(0, covered.bottom() + 1));
}

} // namespace lumora
