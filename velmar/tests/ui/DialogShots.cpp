// Saves a picture of every dialog into the folder given as argument, for looking at them
// under a real X server: xvfb-run -a velmar-dialog-shots OUT_DIR
#include "AboutDlg.h"
#include "AddUserDlg.h"
#include "ChangePassword.h"
#include "DialogTestTools.h"
#include "EditUserDlg.h"
#include "ProcessDlg.h"
#include "SerialPortSetting.h"
#include "UserLoginDlg.h"
#include "UserManagement.h"
#include "VelmarStartup.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTest>

using namespace velmar;
using namespace velmar::testing;

namespace {

// Shows the window and waits until the window system has exposed it, then 200 ms more for
// painting. It saves the contents as NAME.png in out and hides the window, so the next one is
// captured alone. A window that is not exposed in time is still grabbed, after a warning.
void Shoot(QWidget& window, const QDir& out, const QString& name) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        qWarning("%s was not shown", qPrintable(name));
    }
    QTest::qWait(200);
    window.grab().save(out.filePath(name + QStringLiteral(".png")));
    window.hide();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpApplication(); // as the program looks
    // Exits with status 2 when the output folder argument is missing.
    if (argc < 2) {
        qWarning("usage: velmar-dialog-shots OUT_DIR");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The sandbox sets the settings folder before any dialog is built, so every dialog reads these
    // three accounts and the COM2 port setting.
    SettingsSandbox sandbox;
    sandbox.WriteAccounts("admin=1pw\nfred=2pw\numa=0pw\n");
    sandbox.Write(QStringLiteral("SerialPort.dll"), "[SerialPort]\nComPort=COM2\n");

    CUserLoginDlg login;
    Shoot(login, out, QStringLiteral("login"));
    CUserManagement management(QStringLiteral("admin"));
    // Row 1 (fred) is selected so the picture shows a selection.
    management.findChild<QTableWidget*>()->selectRow(1);
    Shoot(management, out, QStringLiteral("user-management"));
    CAddUserDlg add;
    Shoot(add, out, QStringLiteral("add-user"));
    CEditUserDlg edit(QStringLiteral("fred"));
    Shoot(edit, out, QStringLiteral("edit-user"));
    CChangePassword change(QStringLiteral("admin"));
    Shoot(change, out, QStringLiteral("change-password"));
    CSerialPortSetting port;
    Shoot(port, out, QStringLiteral("serial-port"));
    CProcessDlg progress;
    progress.SetTitle("Reading...");
    progress.SetPosition(42);
    // Lets the new title and the 42 position take effect before the grab.
    QCoreApplication::processEvents();
    Shoot(progress, out, QStringLiteral("progress"));
    CAboutDlg about;
    Shoot(about, out, QStringLiteral("about"));

    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Notify"),
                    QStringLiteral("Are you sure you want to delete the selected item?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    Shoot(box, out, QStringLiteral("confirm"));
    return 0;
}
