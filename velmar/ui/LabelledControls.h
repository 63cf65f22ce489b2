#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace velmar {

// A label for control: the label is the control's buddy (its mnemonic moves the focus there)
// and the control's accessible name is the label's text without the mnemonic marker and the
// blanks around it, so screen readers and tests find the control by its label.
QLabel* MakeBuddyLabel(const QString& text, QWidget* control);

// Gives control room for about `chars` characters of its own font (no fixed pixel sizes).
void SetMinimumChars(QWidget* control, int chars);

} // namespace velmar
