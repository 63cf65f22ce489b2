#pragma once

#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <string_view>

class QWidget;

namespace velmar {

// The application title: caption of the boxes that are not "Notify" boxes.
inline constexpr const char* kAppTitle = "Velmar";

// Every message of Velmar goes through these; each box is modal and returns once answered.
// A box captioned "Notify" with one OK button.
void ShowNotify(QWidget* parent, const QString& text);
// A box captioned with the application title ("Velmar") and one OK button.
void ShowAppMessage(QWidget* parent, const QString& text);
// A "Notify" box with OK and Cancel; true when OK was chosen.
bool ConfirmNotify(QWidget* parent, const QString& text);
// The outcome of a command ("Import CSV", "Write and verify"): a box captioned, and named for
// screen readers, after the command, with one OK button.
void ShowOutcome(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                 const QString& text);

// The application icon: icons/velmar.svg, pre-rendered at 16 to 128 pixels.
QIcon ApplicationIcon();

// UTF-8 text of the core as a QString, and back.
QString ToQString(std::string_view text);
std::string ToStdString(const QString& text);

} // namespace velmar
