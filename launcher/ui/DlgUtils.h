#pragma once

#include "support/DlgRules.h"

#include <QMessageBox>
#include <QPointer>
#include <cstdint>
#include <string>

class QCheckBox;

namespace lumora {

// The message window of the family: remembers which of its buttons closed it (closing by the
// title bar gives mrCancel), beeps on show, keeps on top when asked, and disables its question
// when the "don't ask again" box is ticked.
class TMyMessageForm : public QMessageBox {
    Q_OBJECT

  public:
    TMyMessageForm(TMsgDlgKind kind, std::uint32_t buttons, const std::string& key,
                   std::uint32_t flags, QWidget* parent);

    TMsgDlgKind Kind() const { return kind_; }
    const std::string& Key() const { return key_; }
    bool StayOnTop() const { return stayOnTop_; }
    bool OwnedByActive() const { return ownedByActive_; }
    QCheckBox* DontAskCheckBox() const { return dontAsk_; }
    // The button of a bit, or null when the box does not show it.
    QPushButton* Button(TMsgDlgButton button) const;
    int Result() const { return result_; }
    // Shows the box modally and returns its result.
    int Run();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Finish(int result);

    TMsgDlgKind kind_;
    std::string key_;
    bool stayOnTop_ = false;
    bool ownedByActive_ = false;
    bool forceForeground_ = false;
    bool shownOnce_ = false;
    int result_ = mrCancel;
    QCheckBox* dontAsk_ = nullptr;
    QPushButton* buttons_[kMsgDlgButtonCount] = {};
};

// The main window the boxes centre on when no other window of the program is active.
void SetMainForm(QWidget* form);
QWidget* MainForm();

// Returns the default result at once when key names a question switched off in
// "Confirmations"; otherwise shows the box modally and returns its result.
int ShowMessageBox(const std::string& text, TMsgDlgKind kind, std::uint32_t buttons,
                   int defaultResult, const std::string& key = {}, std::uint32_t flags = 0,
                   int helpContext = 0);
// Builds the box without showing it; the caller owns it.
TMyMessageForm* CreateMessageBox(const std::string& text, TMsgDlgKind kind, std::uint32_t buttons,
                                 const std::string& key = {}, std::uint32_t flags = 0,
                                 int helpContext = 0);

bool AskConfirmation(const std::string& text, const std::string& key = {});
void ShowError(const std::string& text);
void ShowInformation(const std::string& text, const std::string& key = {});
void ShowWarning(const std::string& text);

// "Confirmations" of the settings store: a question is off while its key is present.
bool IsConfirmationEnabled(const std::string& key);
void DisableConfirmation(const std::string& key);

// Restores (when allowed) and shows the window, then brings it to the front.
bool ForceForegroundWindow(QWidget* window, bool restore);
// Centres the window on the monitor of the active window, else of the main form, else on the
// first monitor, without activating it.
void CenterOnMonitor(QWidget* window);

} // namespace lumora
