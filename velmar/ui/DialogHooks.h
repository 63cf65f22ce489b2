#pragma once

#include "link/Progress.h"

#include <QString>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace velmar {

// The dialogs the main window opens, behind one small seam.
struct SignedInUser {
    std::string name;
    char level = '0';
};
std::optional<SignedInUser> RunLoginDialog(QWidget* parent);
void ShowNotifyBox(QWidget* parent, const QString& text);      // caption "Notify"
void ShowApplicationBox(QWidget* parent, const QString& text); // caption: application title
void ShowAboutBox(QWidget* parent);
bool RunSerialPortDialog(QWidget* parent); // true when confirmed
void RunChangePasswordDialog(QWidget* parent, const std::string& userName);
void RunUserManagementDialog(QWidget* parent, const std::string& userName);

// The transfers' progress window: set and closed from the transfer thread, shown modally by
// the window until a transfer closes it.
class IProgressWindow : public IProgress {
  public:
    virtual void ShowModal() = 0;
    virtual QDialog* Dialog() = 0;
};
std::unique_ptr<IProgressWindow> CreateProgressWindow(QWidget* parent);

} // namespace velmar
