/*
 * Checks the first-run guidance in two places. In a fresh settings sandbox, the sign-in dialog
 * shows a hint label. Its text and its accessible name both give the command that creates the
 * first account. Once an account file exists, even an empty one, the label is gone and only the
 * dialog's two ordinary labels remain. A second test starts the GUI program itself with --help and
 * --version after removing the display variables, and requires a zero exit and the expected text
 * on standard output.
 */
#include "DialogTestTools.h"
#include "UserLoginDlg.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

using velmar::CUserLoginDlg;
using namespace velmar::testing;

namespace {

const QString kHint = QStringLiteral(
    "No account exists yet. Create the first one with:\nvelmar-cli users first-admin");

} // namespace

// A fresh installation tells how to make the first account: the sign-in dialog and --help.
class FirstAccountHintTest : public QObject {
    Q_OBJECT
  private slots:
    void hintOnlyWithoutAccountFile() {
        SettingsSandbox sandbox;
        {
            // The inner scope destroys this dialog before the account file is written, so the
            // second dialog is built from the changed state.
            CUserLoginDlg dlg;
            QVERIFY(dlg.FirstAccountHint() != nullptr);
            QCOMPARE(dlg.FirstAccountHint()->text(), kHint);
            QCOMPARE(dlg.FirstAccountHint()->accessibleName(), kHint);
            // A picture for review when asked for.
            const QString folder = qEnvironmentVariable("VELMAR_SCREENSHOT_DIR");
            if (!folder.isEmpty()) {
                dlg.show();
                dlg.grab().save(folder + QStringLiteral("/login-first-account.png"));
            }
        }
        // An account file, even one without accounts, means the silent dialog as before.
        sandbox.WriteAccounts("");
        CUserLoginDlg dlg;
        QVERIFY(dlg.FirstAccountHint() == nullptr);
        QVERIFY(dlg.findChildren<QLabel*>().size() == 2);
    }

    void helpAndVersionNeedNoDisplay() {
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, the child has no display
            // to open, so a zero exit shows that both options work without one.
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(VELMAR_GUI_PATH), {option});
            QVERIFY(program.waitForFinished(60000));
            QCOMPARE(program.exitCode(), 0);
            const QString out = QString::fromUtf8(program.readAllStandardOutput());
            if (option == QStringLiteral("--help")) {
                QVERIFY2(out.contains(QStringLiteral("velmar-cli users first-admin")),
                         qPrintable(out));
                QVERIFY(out.contains(QStringLiteral("~/.config/velmar")));
            } else {
                QVERIFY2(out.startsWith(QStringLiteral("velmar ")), qPrintable(out));
            }
        }
    }
};

QTEST_MAIN(FirstAccountHintTest)
#include "FirstAccountHintTest.moc"
