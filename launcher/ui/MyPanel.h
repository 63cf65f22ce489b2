#pragma once

#include <QWidget>

namespace lumora {

// A panel that lets its parent's background (the window's picture) show through unless told to
// paint its own; a caption, when it has one, is drawn vertically centred.
class TMyPanel : public QWidget {
    Q_OBJECT

  public:
    explicit TMyPanel(QWidget* parent = nullptr);

    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool value);
    bool ParentBackgroundNonXP() const { return parentBackgroundNonXP_; }
    void SetParentBackgroundNonXP(bool value) { parentBackgroundNonXP_ = value; }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool parentBackground_ = true;
    bool parentBackgroundNonXP_ = false;
    QString caption_;
};

} // namespace lumora
