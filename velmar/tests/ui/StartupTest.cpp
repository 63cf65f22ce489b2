/*
 * Tests the program's start: the sign-in dialog comes first, and the main window is built only
 * after OK. `SignInThenOpenWindow` blocks while the dialog runs, so `AnswerLogin` answers the
 * dialog from a polling timer that is set up beforehand. `initTestCase` points the settings folder
 * at a temporary folder, writes port settings naming a file that is never created, and adds two
 * accounts that the later tests sign in with. The second-copy test claims a `CSingleInstance` in
 * its own socket folder, so it meets no running copy.
 */
#include "SingleInstance.h"
#include "UiTestSupport.h"
#include "UserLoginDlg.h"
#include "VelmarDlg.h"
#include "VelmarStartup.h"
#include "users/Accounts.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace velmar;

namespace {

// Checks every top-level widget for a `CVelmarDlg`. It is used to show that no window exists
// during the sign-in or after a cancel.
bool AnyMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<CVelmarDlg*>(widget) != nullptr) {
            return true;
        }
    }
    return false;
}

// Runs `whileUp` once the sign-in dialog is up, then fills it in and presses OK, or cancels
// it when name is empty.
void AnswerLogin(QObject* context, const QString& name, const QString& password,
                 std::function<void(CUserLoginDlg&)> whileUp = {}) {
    // The timer is parented to `context` and polls every 20 ms, because the caller is then blocked
    // inside the dialog's own event loop.
    auto* timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, context, [=] {
        auto* login = qobject_cast<CUserLoginDlg*>(QApplication::activeModalWidget());
        // Skips ticks that come before the dialog is shown, or while some other modal widget is
        // active.
        if (login == nullptr || !login->isVisible()) {
            return;
        }
        // The timer is stopped before `whileUp` runs, because `whileUp` may spin the event loop
        // (for example with `QTRY_COMPARE_WITH_TIMEOUT`), and a further tick would answer the
        // dialog a second time.
        timer->stop();
        timer->deleteLater();
        if (whileUp) {
            whileUp(*login);
        }
        if (name.isEmpty()) {
            login->reject();
            return;
        }
        // Each edit in password mode gets the password and every other edit gets the name.
        for (QLineEdit* edit : login->findChildren<QLineEdit*>()) {
            edit->setText(edit->echoMode() == QLineEdit::Password ? password : name);
        }
        login->accept();
    });
    timer->start();
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir config_;
    QTemporaryDir sockets_;

  private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        QVERIFY(sockets_.isValid());
        // Set before the accounts are created and before any test starts a sign-in.
        qputenv("VELMAR_CONFIG_DIR", config_.path().toUtf8());
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
        // Admin has level '1' and Dealer has level '0'. The tests check these levels on the
        // window, and check that user management is disabled for Dealer.
        QVERIFY(CreateAccount("Admin", '1', "secret"));
        QVERIFY(CreateAccount("Dealer", '0', "counter"));
    }

    // The dialog is alone on the screen: the window is built after OK, never before.
    void windowIsBuiltOnlyAfterOk() {
        bool windowWhileSigningIn = true;
        bool centred = false;
        AnswerLogin(this, QStringLiteral("DEALER"), QStringLiteral("counter"),
                    [&](CUserLoginDlg& login) {
                        windowWhileSigningIn = AnyMainWindow();
                        const QRect screen = login.screen()->availableGeometry();
                        const QPoint offset = login.frameGeometry().center() - screen.center();
                        // Placed before it is shown, when the frame is not known yet.
                        centred = std::abs(offset.x()) <= 8 && std::abs(offset.y()) <= 8;
                    });
        // Returns only after the timer has filled in the dialog and pressed OK.
        const std::unique_ptr<CVelmarDlg> window = SignInThenOpenWindow(nullptr);
        QVERIFY(!windowWhileSigningIn);
        QVERIFY(centred);
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        // The account was created as "Dealer" but signed in as "DEALER", so the name is kept as it
        // was typed.
        QCOMPARE(window->UserName(), std::string("DEALER")); // as typed
        QCOMPARE(window->Level(), '0');
        QVERIFY(!window->Command(CVelmarDlg::ID_ACCOUNT_USER_MANAGEMENT)->isEnabled());
        QVERIFY(window->ProbeTimer().isActive());
    }

    // The program's application: named, with its icon, and text-only dialog buttons in the
    // sign-in dialog and message boxes alike, whatever the desktop's style would show.
    void applicationIsSetUp() {
        SetUpApplication();
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Velmar"));
        QVERIFY(!QApplication::windowIcon().isNull());
        CUserLoginDlg login;
        const auto buttons = login.findChildren<QPushButton*>();
        QVERIFY(!buttons.isEmpty());
        for (const QPushButton* button : buttons) {
            QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
        }
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QVERIFY(box.button(QDialogButtonBox::Ok)->icon().isNull());
    }

    void cancelEndsWithoutWindow() {
        AnswerLogin(this, QString(), QString());
        QVERIFY(SignInThenOpenWindow(nullptr) == nullptr);
        QVERIFY(!AnyMainWindow());
    }

    // A second copy started during the sign-in and after it: both times this copy answers,
    // the second time by bringing the window back.
    void secondCopyReachesDialogAndWindow() {
        const QString name = QStringLiteral("startup-test");
        CSingleInstance first(name, sockets_.path());
        QCOMPARE(first.Claim(), CSingleInstance::ClaimResult::Claimed);
        QSignalSpy asked(&first, &CSingleInstance::ActivationRequested);
        // Starts as `Claimed`, so the later comparison with `OtherShown` proves that the claim ran
        // while the dialog was up.
        CSingleInstance::ClaimResult duringSignIn = CSingleInstance::ClaimResult::Claimed;
        AnswerLogin(this, QStringLiteral("Admin"), QStringLiteral("secret"), [&](CUserLoginDlg&) {
            CSingleInstance second(name, sockets_.path());
            duringSignIn = second.Claim();
            // This waits inside the dialog's loop, so the first copy must answer while the sign-in
            // is still open.
            QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 10000);
        });
        const std::unique_ptr<CVelmarDlg> window = SignInThenOpenWindow(&first);
        QVERIFY(window != nullptr);
        QCOMPARE(duringSignIn, CSingleInstance::ClaimResult::OtherShown);
        QCOMPARE(window->Level(), '1');

        // The window is minimised first so that the third claim's activation can be seen bringing
        // it back.
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        CSingleInstance third(name, sockets_.path());
        QCOMPARE(third.Claim(), CSingleInstance::ClaimResult::OtherShown);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized(), 10000);
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
