/*
 * A frameless line edit for frequency cells. It turns Up and Down into step requests, and Ctrl
 * with a move key into a leave request for the grid.
 */
#include "FrequencyEdit.h"

#include <QKeyEvent>

namespace velmar {

CFrequencyEdit::CFrequencyEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
}

void CFrequencyEdit::SetEditText(const QString& text) {
    setText(text);
    end(false);
}

void CFrequencyEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool moveKey = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
                         key == Qt::Key_Right || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    // Ctrl is tested first, so Ctrl+Up leaves the cell rather than stepping. Left and Right
    // without Ctrl still move the caret.
    if (moveKey && (event->modifiers() & Qt::ControlModifier) != 0) {
        event->accept();
        emit LeaveRequested(key);
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        event->accept();
        emit StepRequested(key == Qt::Key_Up ? StepDirection::Up : StepDirection::Down);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace velmar
