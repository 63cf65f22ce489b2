/*
 * Sets up the application and starts the program, showing the sign-in dialog before the main
 * window exists. While the dialog runs, a second-instance request raises whatever modal dialog is
 * active. That connection is dropped after exec, and a built window then takes requests through
 * Activate. The window gets the name and level from the dialog and is returned to the caller, who
 * owns it.
 */
#include "VelmarStartup.h"

#include "MessageBoxes.h"
#include "ScreenFit.h"
#include "SingleInstance.h"
#include "UserLoginDlg.h"
#include "VelmarDlg.h"

#include <QApplication>
#include <QProxyStyle>

namespace velmar {

namespace {

// Turns off icons on dialog button boxes and passes every other hint to the base style.
class CTextButtonsStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void SetUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Velmar"));
    QApplication::setWindowIcon(ApplicationIcon());
    // QApplication takes ownership of the style object.
    QApplication::setStyle(new CTextButtonsStyle);
}

std::unique_ptr<CVelmarDlg> SignInThenOpenWindow(CSingleInstance* instance) {
    QMetaObject::Connection raiseDialog;
    if (instance != nullptr) {
        raiseDialog =
            QObject::connect(instance, &CSingleInstance::ActivationRequested, instance, [] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    modal->raise();
                    modal->activateWindow();
                }
            });
    }
    CUserLoginDlg login;
    CentreOnScreen(login);
    const bool accepted = login.exec() == QDialog::Accepted;
    // With no instance the connection was never made, and disconnecting it does nothing.
    QObject::disconnect(raiseDialog);
    if (!accepted) {
        return nullptr;
    }
    // The window is built only after OK, so a cancelled sign-in never constructs it.
    auto window = std::make_unique<CVelmarDlg>();
    if (instance != nullptr) {
        QObject::connect(instance, &CSingleInstance::ActivationRequested, window.get(),
                         &CVelmarDlg::Activate);
    }
    window->StartSignedIn(login.UserName(), login.LevelDigit());
    return window;
}

} // namespace velmar
