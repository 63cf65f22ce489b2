#pragma once

#include <QScrollArea>

namespace lumora {

// The scrolling area of the menu buttons: transparent, so the window's picture shows through,
// scrolling when its rows do not fit.
class TButtonsFrame : public QScrollArea {
    Q_OBJECT

  public:
    explicit TButtonsFrame(QWidget* parent = nullptr);

    // The widget that holds the buttons and labels.
    QWidget* Content() const { return content_; }
    // Sizes the content to the rectangle its controls cover.
    void UpdateContentSize();

  private:
    QWidget* content_;
};

} // namespace lumora
