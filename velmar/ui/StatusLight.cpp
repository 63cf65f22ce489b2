#include "StatusLight.h"

#include <QIcon>

namespace velmar {

CStatusLight::CStatusLight(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connected_ = true; // so the first call draws the red lamp
    SetConnected(false);
}

void CStatusLight::SetConnected(bool connected) {
    if (connected == connected_) {
        return;
    }
    connected_ = connected;
    const QString text = connected ? QStringLiteral("Connected") : QStringLiteral("Disconnect");
    setIcon(QIcon(connected ? QStringLiteral(":/velmar/icons/lamp-green.svg")
                            : QStringLiteral(":/velmar/icons/lamp-red.svg")));
    setToolTip(text);
    setText(text);
    // The tooltip keeps its short word; a screen reader hears the state itself.
    setAccessibleName(connected ? text : QStringLiteral("Not connected"));
}

} // namespace velmar
