#pragma once

#include <QColor>
#include <QPushButton>

namespace lumora {

// A push button that shows the keyboard focus as a ring on its edge in colours chosen against
// the disc's own (FocusRingColors), whether or not the style draws one: Fusion's faint
// highlight disappears on many discs' backgrounds and is not drawn before the first key press.
class TFocusRingButton : public QPushButton {
    Q_OBJECT

  public:
    explicit TFocusRingButton(QWidget* parent = nullptr);
    TFocusRingButton(const QString& text, QWidget* parent);

    // ring is drawn outermost, against the window; edge lines it inside.
    void SetRingColors(const QColor& ring, const QColor& edge);
    QColor RingColor() const { return ring_; }
    QColor EdgeColor() const { return edge_; }
    // The ring's width in pixels: 2 at the design size, growing with the button.
    int RingWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor ring_{Qt::black};
    QColor edge_{Qt::white};
};

} // namespace lumora
