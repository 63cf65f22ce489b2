#pragma once

#include <QSize>

class QScreen;
class QWidget;

namespace velmar {

// A first window size no larger than the screen's available area (less room for the frame),
// so that a large scale factor never puts part of the window off-screen.
QSize ClampToScreen(QSize wanted, const QScreen* screen);

// The settings panel inside a frameless area that scrolls sideways when the window is
// narrower than the panel, so the panel never sets the window's minimum width.
QWidget* FitPanel(QWidget* panel);

// Puts a window that has no shown parent in the middle of its screen's available area; Qt
// would otherwise place it by the unused geometry of a parent not yet shown.
void CentreOnScreen(QWidget& window);

} // namespace velmar
