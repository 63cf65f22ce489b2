#pragma once

#include "data/FrequencyStep.h"

#include <QLineEdit>

namespace velmar {

// The in-place editor of a frequency cell. Up and Down ask for a step instead of moving to
// another cell; with Ctrl, the arrow and page keys end the edit so the grid moves as usual.
class CFrequencyEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit CFrequencyEdit(QWidget* parent = nullptr);

    // Replaces the text after a step, caret at the end.
    void SetEditText(const QString& text);

  signals:
    void StepRequested(velmar::StepDirection direction);
    void LeaveRequested(int key);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velmar
