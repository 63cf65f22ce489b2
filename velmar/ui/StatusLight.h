#pragma once

#include <QToolButton>

namespace velmar {

// The lamp at the right end of the toolbar: red "Disconnect" until a radio answers the
// probe, green "Connected" while one does. It shows a state and carries no command.
class CStatusLight : public QToolButton {
    Q_OBJECT
  public:
    explicit CStatusLight(QWidget* parent = nullptr);

    void SetConnected(bool connected);
    bool Connected() const { return connected_; }

  private:
    bool connected_ = false;
};

} // namespace velmar
