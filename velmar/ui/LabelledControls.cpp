/*
 * Builds labels bound to their controls, and sizes controls in characters of their own font
 * instead of pixels.
 */
#include "LabelledControls.h"

#include <QLabel>
#include <QWidget>

namespace velmar {

QLabel* MakeBuddyLabel(const QString& text, QWidget* control) {
    auto* label = new QLabel(text);
    label->setBuddy(control);
    QString plain = text;
    // A doubled "&&" is parked as \x01 so that only single markers are removed: "Save &&Load &As"
    // becomes "Save &Load As".
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    control->setAccessibleName(plain.trimmed());
    return label;
}

void SetMinimumChars(QWidget* control, int chars) {
    control->setMinimumWidth(control->fontMetrics().averageCharWidth() * chars);
}

} // namespace velmar
