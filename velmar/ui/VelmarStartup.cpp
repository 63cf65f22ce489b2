#include "VelmarStartup.h"

#include "ScreenFit.h"
#include "SingleInstance.h"
#include "UserLoginDlg.h"
#include "VelmarDlg.h"

#include <QApplication>

namespace velmar {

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
    QObject::disconnect(raiseDialog);
    if (!accepted) {
        return nullptr;
    }
    auto window = std::make_unique<CVelmarDlg>();
    if (instance != nullptr) {
        QObject::connect(instance, &CSingleInstance::ActivationRequested, window.get(),
                         &CVelmarDlg::Activate);
    }
    window->StartSignedIn(login.UserName(), login.LevelDigit());
    return window;
}

} // namespace velmar
