/*
 * Signs in through the login dialog with real key presses and clicks, against an account file that
 * init writes fresh for each test. The table-driven checks test types a name and password and
 * presses Return on the default OK button. It then expects either acceptance, reporting the name
 * as typed and the stored level digit, or exactly one Notify box with the fields kept or cleared.
 * Other tests cover layout and tab order, a missing account file, and the three ways of rejecting
 * the dialog.
 */
#include "UserLoginDlg.h"

#include "DialogTestTools.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using velmar::CUserLoginDlg;
using namespace velmar::testing;

// The sign-in dialog against a real account file in a temporary settings folder.
class UserLoginDlgTest : public QObject {
    Q_OBJECT
  private slots:
    // The "empty=" record has a name but no value; checks uses it to show that such a record
    // cannot be signed into.
    void init() {
        sandbox_ = std::make_unique<SettingsSandbox>();
        // Older plain-password records keep the test fast (no hashing to prepare them).
        sandbox_->WriteAccounts("Alice=1secret\nfred=2factory\numa=0pw\nempty=\n");
    }
    void cleanup() { sandbox_.reset(); }

    // After show, focus starts in the username edit, and Tab moves it to the password edit.
    // QTRY_COMPARE waits because focus arrives through events once the window is active.
    void layoutAndAccessibility() {
        CUserLoginDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Login"));
        auto* name = FindByName<QLineEdit>(&dlg, QStringLiteral("Username:"));
        auto* password = FindByName<QLineEdit>(&dlg, QStringLiteral("Password:"));
        QVERIFY(name != nullptr);
        QVERIFY(password != nullptr);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(name->echoMode(), QLineEdit::Normal);
        auto* ok = qobject_cast<QPushButton*>(FindButton(&dlg, QStringLiteral("OK")));
        QVERIFY(ok != nullptr);
        QVERIFY(ok->isDefault());
        QVERIFY(FindButton(&dlg, QStringLiteral("Cancel")) != nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), password);
    }

    // An empty message means the sign-in succeeds with level as the expected digit, and emptied
    // says whether a failure clears both fields. Empty fields are reported with the text kept. A
    // wrong password, compared case-sensitively, or an unknown name clears both fields behind one
    // shared message. A name in another case still matches, so "ALICE" gets Alice's '1'.
    void checks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: signed in
        QTest::addColumn<bool>("emptied");
        QTest::addColumn<QString>("level");

        QTest::newRow("both empty") << ""
                                    << ""
                                    << "The Username field is empty." << false << "";
        QTest::newRow("no password") << "Alice"
                                     << ""
                                     << "The password field is empty." << false << "";
        QTest::newRow("no name") << ""
                                 << "secret"
                                 << "The Username field is empty." << false << "";
        QTest::newRow("wrong password") << "Alice"
                                        << "Secret"
                                        << "Incorrect Username or Password." << true << "";
        QTest::newRow("unknown user") << "bob"
                                      << "secret"
                                      << "Incorrect Username or Password." << true << "";
        QTest::newRow("empty value is no account")
            << "empty"
            << "x"
            << "Incorrect Username or Password." << true << "";
        QTest::newRow("admin") << "Alice"
                               << "secret"
                               << "" << false << "1";
        QTest::newRow("name in other case") << "ALICE"
                                            << "secret"
                                            << "" << false << "1";
        QTest::newRow("factory") << "fred"
                                 << "factory"
                                 << "" << false << "2";
        QTest::newRow("user") << "uma"
                              << "pw"
                              << "" << false << "0";
    }
    void checks() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, emptied);
        QFETCH(QString, level);

        CUserLoginDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto* nameEdit = FindByName<QLineEdit>(&dlg, QStringLiteral("Username:"));
        auto* passwordEdit = FindByName<QLineEdit>(&dlg, QStringLiteral("Password:"));
        QTest::keyClicks(nameEdit, name);
        QTest::keyClicks(passwordEdit, password);
        // Focus moves to the password edit so that the Return below lands there and triggers the
        // default button.
        passwordEdit->setFocus();

        BoxAnswerer answerer;
        QTest::keyClick(passwordEdit, Qt::Key_Return); // the default button
        if (message.isEmpty()) {
            QVERIFY(answerer.Seen().isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(!dlg.isVisible());
            // The dialog reports the name exactly as it was typed, "ALICE" in that row, while the
            // level comes from the stored record.
            QCOMPARE(dlg.UserName(), name); // as typed, not as stored
            QCOMPARE(QString(QLatin1Char(dlg.LevelDigit())), level);
            return;
        }
        QCOMPARE(answerer.Seen().size(), 1);
        QCOMPARE(answerer.Seen().front().caption, QStringLiteral("Notify"));
        QCOMPARE(answerer.Seen().front().text, message);
        QCOMPARE(answerer.Seen().front().buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(dlg.isVisible());
        if (emptied) {
            QCOMPARE(nameEdit->text(), QString());
            QCOMPARE(passwordEdit->text(), QString());
            // After a wrong name or password, focus goes back to the name edit for a fresh try.
            QTRY_COMPARE(dlg.focusWidget(), nameEdit);
        } else {
            QCOMPARE(nameEdit->text(), name);
            QCOMPARE(passwordEdit->text(), password);
        }
    }

    // Without the account file even correct credentials are refused with the ordinary message, and
    // the attempt does not create the file.
    void missingAccountFileFailsEveryAttempt() {
        QFile::remove(sandbox_->FilePath(QStringLiteral("PermissLevel.dll")));
        CUserLoginDlg dlg;
        FindByName<QLineEdit>(&dlg, QStringLiteral("Username:"))->setText(QStringLiteral("Alice"));
        FindByName<QLineEdit>(&dlg, QStringLiteral("Password:"))->setText(QStringLiteral("secret"));
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("Incorrect Username or Password.")});
        QVERIFY(!sandbox_->Exists(QStringLiteral("PermissLevel.dll")));
    }

    // Uses a new dialog for each way of leaving: the Cancel button, Escape, and closing the
    // window. Each must reject without any box, even though the name edit holds text.
    void cancelEscapeAndCloseBoxReject() {
        for (int way = 0; way < 3; ++way) {
            CUserLoginDlg dlg;
            FindByName<QLineEdit>(&dlg, QStringLiteral("Username:"))->setText(QStringLiteral("x"));
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            BoxAnswerer answerer;
            if (way == 0) {
                FindButton(&dlg, QStringLiteral("Cancel"))->click();
            } else if (way == 1) {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            } else {
                dlg.close();
            }
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(!dlg.isVisible());
            QVERIFY(answerer.Seen().isEmpty());
        }
    }

  private:
    std::unique_ptr<SettingsSandbox> sandbox_;
};

QTEST_MAIN(UserLoginDlgTest)
#include "UserLoginDlgTest.moc"
