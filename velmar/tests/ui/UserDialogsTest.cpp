/*
 * Tests the Add User, Edit User, Change Password and User Management dialogs by driving their
 * widgets, against an account file that init writes fresh for every test. Each test finds line
 * edits, the level combo box and buttons by their label text, then clicks OK or Delete. A
 * BoxAnswerer records and dismisses any message box that appears. Results are checked both in what
 * the dialog shows or keeps and in the account file, which is read back through CheckLogin,
 * ListAccounts and Value. FullDisk scopes make the write of the account file fail, and WhenModal
 * answers the dialogs that User Management opens modally.
 */
#include "AddUserDlg.h"
#include "ChangePassword.h"
#include "DialogTestTools.h"
#include "EditUserDlg.h"
#include "UserManagement.h"
#include "users/Accounts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace velmar;
using namespace velmar::testing;

namespace {

// Finds the dialog's line edit filed under its label text, such as "Username:" or "Old password:";
// callers dereference the result at once, so the label must match exactly.
QLineEdit* Edit(QWidget* dialog, const char* label) {
    return FindByName<QLineEdit>(dialog, QString::fromLatin1(label));
}
// The permission list's indices 0, 1 and 2 are User, Admin and Factory, as addUserLayout checks.
QComboBox* LevelList(QWidget* dialog) {
    return FindByName<QComboBox>(dialog, QStringLiteral("Permission:"));
}
// Returns the stored value of an account: the level digit followed by the plain password for the
// records init writes, so Alice gives "1secret". The tests read an empty string as "no such
// account".
QString Value(const char* name) {
    return QString::fromStdString(ReadAccount(name));
}

// The one box a failed write of the account file shows.
void ExpectNotWritten(const BoxAnswerer& answerer) {
    // All four dialogs share this one message, so a change to its wording must be matched here for
    // every write-failure case.
    ExpectWriteFailureBox(answerer,
                          QStringLiteral("The account file could not be written, so nothing was "
                                         "changed:\n"),
                          QStringLiteral("PermissLevel.dll"));
}

} // namespace

// Add User, Edit User, Change Password and User Management against a real account file.
class UserDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    // The digits 1, 2, 7 and 0 give Admin, Factory, a digit outside the three levels, and User.
    // Later tests rely on that mix and on this exact order of accounts.
    void init() {
        sandbox_ = std::make_unique<SettingsSandbox>();
        // Older plain-password records: no hashing needed to prepare them.
        sandbox_->WriteAccounts("Alice=1secret\nfred=2factory\nodd=7pw\numa=0pw\n");
    }
    // Releases the sandbox made by init, so every test function and every data row gets its own.
    void cleanup() { sandbox_.reset(); }

    // Checks the dialog before anything is typed: the password is masked, the level list is fixed
    // with three entries starting at User, and OK is the default button, so Enter submits.
    void addUserLayout() {
        CAddUserDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Add User"));
        QVERIFY(Edit(&dlg, "Username:") != nullptr);
        QCOMPARE(Edit(&dlg, "Password:")->echoMode(), QLineEdit::Password);
        QComboBox* levels = LevelList(&dlg);
        QVERIFY(levels != nullptr);
        QVERIFY(!levels->isEditable());
        QCOMPARE(levels->count(), 3);
        QCOMPARE(levels->itemText(0), QStringLiteral("User"));
        QCOMPARE(levels->itemText(1), QStringLiteral("Admin"));
        QCOMPARE(levels->itemText(2), QStringLiteral("Factory"));
        QCOMPARE(levels->currentIndex(), 0);
        QVERIFY(qobject_cast<QPushButton*>(FindButton(&dlg, QStringLiteral("OK")))->isDefault());
    }

    // Each row produces exactly one Notify box, and reset says whether the dialog then clears both
    // fields and puts the level back to User. The rows fix the order of the checks. An empty name
    // comes first. An existing name, compared without regard to case ("ALICE" against Alice), is
    // reported next and wins over an empty password, as fred shows. Only then comes the empty
    // password. Names containing "=" or starting with "[" are refused with their own message.
    void addUserChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reset");

        QTest::newRow("both empty") << ""
                                    << ""
                                    << "The Username field is empty." << false;
        QTest::newRow("no password") << "bob"
                                     << ""
                                     << "The password field is empty." << false;
        QTest::newRow("exists, other case")
            << "ALICE"
            << "x"
            << "That Username already exists, please choose another one." << true;
        QTest::newRow("exists before empty password")
            << "fred"
            << ""
            << "That Username already exists, please choose another one." << true;
        QTest::newRow("name with equals sign")
            << "a=b"
            << "x"
            << "The Username cannot contain \"=\" or line breaks, nor begin with \";\" or \"[\"."
            << false;
        QTest::newRow("name opening a section")
            << "[x"
            << "x"
            << "The Username cannot contain \"=\" or line breaks, nor begin with \";\" or \"[\"."
            << false;
    }
    // The level is set to Admin (index 1) so that the reset column can tell a cleared level from
    // one left untouched.
    void addUserChecks() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, reset);
        // Raw bytes are taken before the dialog exists, so the final comparison also catches a
        // rewrite that happens to keep the same accounts.
        const QByteArray before = sandbox_->Read(QStringLiteral("PermissLevel.dll"));

        CAddUserDlg dlg;
        // The dialog is shown so that isVisible afterwards tells whether OK closed it.
        dlg.show();
        Edit(&dlg, "Username:")->setText(name);
        Edit(&dlg, "Password:")->setText(password);
        LevelList(&dlg)->setCurrentIndex(1);
        // Created just before the click, so Seen holds only the boxes that this click raises.
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();

        QCOMPARE(answerer.Texts(), QStringList{message});
        QCOMPARE(answerer.Seen().front().caption, QStringLiteral("Notify"));
        QCOMPARE(answerer.Seen().front().buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(dlg.isVisible());
        // For example, the "exists, other case" row expects both fields empty and level 0, while
        // the "a=b" row keeps "a=b", "x" and level 1.
        QCOMPARE(Edit(&dlg, "Username:")->text(), reset ? QString() : name);
        QCOMPARE(Edit(&dlg, "Password:")->text(), reset ? QString() : password);
        QCOMPARE(LevelList(&dlg)->currentIndex(), reset ? 0 : 1);
        QCOMPARE(sandbox_->Read(QStringLiteral("PermissLevel.dll")), before);
    }

    // A new name and a password containing a space are accepted without any box. CheckLogin then
    // finds the account under the lower-case "zoe", and level index 2 comes back as the digit '2'.
    void addUserCreatesTheAccount() {
        CAddUserDlg dlg;
        dlg.show();
        Edit(&dlg, "Username:")->setText(QStringLiteral("Zoe"));
        Edit(&dlg, "Password:")->setText(QStringLiteral("pa ss"));
        LevelList(&dlg)->setCurrentIndex(2);
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QVERIFY(answerer.Seen().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(CheckLogin("zoe", "pa ss"), std::optional<char>('2'));
        // The other accounts are untouched and keep their order.
        QCOMPARE(ListAccounts().size(), size_t(5));
        // Alice's record still reads "1secret", so adding an account left the existing plain
        // records byte for byte as they were.
        QCOMPARE(Value("Alice"), QStringLiteral("1secret"));
    }

    // Maps each stored digit to the index Edit User opens with: 1 gives Admin (1), 2 gives Factory
    // (2) and 0 gives User (0). The unknown digit 7 falls back to User. A name typed in another
    // case ("FRED") still finds fred's record.
    void editUserOpensWithTheAccountsLevel_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("level");
        QTest::newRow("admin") << "Alice" << 1;
        QTest::newRow("factory") << "fred" << 2;
        QTest::newRow("user") << "uma" << 0;
        QTest::newRow("unknown digit") << "odd" << 0;
        QTest::newRow("name in other case") << "FRED" << 2;
    }
    void editUserOpensWithTheAccountsLevel() {
        QFETCH(QString, name);
        QFETCH(int, level);
        CEditUserDlg dlg(name);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit User"));
        QLineEdit* nameEdit = Edit(&dlg, "Username:");
        // The name is shown exactly as passed in, so "FRED" rather than "fred". The edit is
        // disabled, so the account under edit cannot be renamed, and the password field starts
        // empty.
        QCOMPARE(nameEdit->text(), name);
        QVERIFY(!nameEdit->isEnabled());
        QCOMPARE(Edit(&dlg, "Password:")->text(), QString());
        QCOMPARE(Edit(&dlg, "Password:")->echoMode(), QLineEdit::Password);
        QCOMPARE(LevelList(&dlg)->currentIndex(), level);
    }

    // An empty password field is refused even though only the level was changed to User, and
    // fred's record stays "2factory".
    void editUserNeedsAPassword() {
        CEditUserDlg dlg(QStringLiteral("fred"));
        dlg.show();
        LevelList(&dlg)->setCurrentIndex(0);
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QCOMPARE(answerer.Texts(), QStringList{QStringLiteral("The password field is empty.")});
        QVERIFY(dlg.isVisible());
        QCOMPARE(Value("fred"), QStringLiteral("2factory"));
    }

    // OK with only a new password keeps fred's Factory level: CheckLogin gives '2' for the new
    // password and nothing for the old one.
    void editUserKeepsAnUntouchedLevel() {
        CEditUserDlg dlg(QStringLiteral("fred"));
        dlg.show();
        Edit(&dlg, "Password:")->setText(QStringLiteral("new"));
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QVERIFY(answerer.Seen().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(CheckLogin("fred", "new"), std::optional<char>('2'));
        QVERIFY(!CheckLogin("fred", "factory"));
    }

    // left lists which fields keep their text after the box: o for old, n for new, c for confirm.
    // The rows show the order of checks: old empty, new empty, confirmation empty (reported as a
    // mismatch), then a wrong old password, then differing new passwords. Each of the first three
    // keeps all fields. A wrong old password, compared case-sensitively ("Secret" against
    // "secret"), clears all three and wins over a mismatch. A mismatch found after the old
    // password was right keeps only the old one.
    void changePasswordChecks_data() {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left"); // which boxes keep their text: o, n, c

        const QString differ =
            QStringLiteral("Please type the same password in both password fields.");
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "The old password field is empty."
                                   << "onc";
        QTest::newRow("old empty") << ""
                                   << "n"
                                   << "n"
                                   << "The old password field is empty."
                                   << "onc";
        QTest::newRow("new empty") << "secret"
                                   << ""
                                   << "n"
                                   << "The new password field is empty."
                                   << "onc";
        QTest::newRow("confirmation empty") << "secret"
                                            << "n"
                                            << "" << differ << "onc";
        QTest::newRow("old wrong") << "Secret"
                                   << "n"
                                   << "n"
                                   << "The old password field is incorrect."
                                   << "";
        QTest::newRow("old wrong and new differ") << "Secret"
                                                  << "n"
                                                  << "m"
                                                  << "The old password field is incorrect."
                                                  << "";
        QTest::newRow("last character differs") << "secret"
                                                << "abc"
                                                << "abd" << differ << "o";
    }
    // Always signs in as Alice, whose stored password is "secret", and first checks that all three
    // fields are masked.
    void changePasswordChecks() {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, left);

        CChangePassword dlg(QStringLiteral("Alice"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Change Password"));
        dlg.show();
        QLineEdit* oldEdit = Edit(&dlg, "Old password:");
        QLineEdit* newEdit = Edit(&dlg, "New Password:");
        QLineEdit* confirmEdit = Edit(&dlg, "Confirm new password:");
        QVERIFY(oldEdit && newEdit && confirmEdit);
        for (QLineEdit* edit : {oldEdit, newEdit, confirmEdit}) {
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        }
        oldEdit->setText(oldPw);
        newEdit->setText(newPw);
        confirmEdit->setText(confirm);
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();

        QCOMPARE(answerer.Texts(), QStringList{message});
        QCOMPARE(answerer.Seen().front().caption, QStringLiteral("Notify"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(oldEdit->text(), left.contains('o') ? oldPw : QString());
        QCOMPARE(newEdit->text(), left.contains('n') ? newPw : QString());
        QCOMPARE(confirmEdit->text(), left.contains('c') ? confirm : QString());
        // Whatever the row, Alice's record must still be "1secret": no refused attempt writes the
        // file.
        QCOMPARE(Value("Alice"), QStringLiteral("1secret"));
    }

    // The dialog gets "alice" while the record is "Alice", so both the old-password check and the
    // rewrite find the account without regard to case. Level digit 1 survives the change.
    void changePasswordKeepsTheLevel() {
        CChangePassword dlg(QStringLiteral("alice")); // signed in with the name in other case
        dlg.show();
        Edit(&dlg, "Old password:")->setText(QStringLiteral("secret"));
        Edit(&dlg, "New Password:")->setText(QStringLiteral("n3w"));
        Edit(&dlg, "Confirm new password:")->setText(QStringLiteral("n3w"));
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QVERIFY(answerer.Seen().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(CheckLogin("Alice", "n3w"), std::optional<char>('1'));
        QVERIFY(!CheckLogin("Alice", "secret"));
    }

    // The account is deleted after the dialog opened, so the old password is checked against the
    // file as it stands at OK time and no account is found. Value then confirms that nothing
    // recreated it.
    void changePasswordOfADeletedAccountFailsAtTheOldPassword() {
        CChangePassword dlg(QStringLiteral("Alice"));
        dlg.show();
        QVERIFY(DeleteAccount("Alice"));
        Edit(&dlg, "Old password:")->setText(QStringLiteral("secret"));
        Edit(&dlg, "New Password:")->setText(QStringLiteral("x"));
        Edit(&dlg, "Confirm new password:")->setText(QStringLiteral("x"));
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("OK"))->click();
        QCOMPARE(answerer.Texts(),
                 QStringList{QStringLiteral("The old password field is incorrect.")});
        QVERIFY(Value("Alice").isEmpty());
    }

    // The table lists accounts in file order rather than sorted and shows each level digit by its
    // name, so odd's unknown 7 appears as User.
    void managementListsAccountsInFileOrder() {
        CUserManagement dlg(QStringLiteral("Alice"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("User Management"));
        QTableWidget* list = List(&dlg);
        QVERIFY(list != nullptr);
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Username"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Permission"));
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(Rows(list), (QStringList{"Alice|Admin", "fred|Factory", "odd|User", "uma|User"}));
        for (const char* caption : {"Add", "Edit", "Delete", "Exit"}) {
            QVERIFY2(FindButton(&dlg, QString::fromLatin1(caption)) != nullptr, caption);
        }
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape); // Exit is the cancel button
        QVERIFY(!dlg.isVisible());
    }

    // Nothing is selected after opening, so both buttons must return without a box and must leave
    // all four accounts in place.
    void managementDeleteAndEditWithoutAMarkedRowDoNothing() {
        CUserManagement dlg(QStringLiteral("Alice"));
        dlg.show();
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("Delete"))->click();
        FindButton(&dlg, QStringLiteral("Edit"))->click(); // would block if it opened a dialog
        QVERIFY(answerer.Seen().isEmpty());
        QCOMPARE(ListAccounts().size(), size_t(4));
    }

    void managementRefusesToDeleteTheSignedInUser_data() {
        QTest::addColumn<QString>("signedIn");
        QTest::newRow("same case") << "Alice";
        // Names are one account whatever their case, so "ALICE" is refused as well.
        QTest::newRow("other case") << "ALICE";
    }
    // Row 0 is Alice. A signed-in name in either case makes Delete refuse with its box before any
    // confirmation question, and both the file bytes and the four table rows stay as they were.
    void managementRefusesToDeleteTheSignedInUser() {
        QFETCH(QString, signedIn);
        const QByteArray before = sandbox_->Read(QStringLiteral("PermissLevel.dll"));
        CUserManagement dlg(signedIn);
        dlg.show();
        List(&dlg)->selectRow(0);
        BoxAnswerer answerer;
        FindButton(&dlg, QStringLiteral("Delete"))->click();
        QCOMPARE(answerer.Texts(),
                 QStringList{QStringLiteral("Can not delete the selected item.")});
        QCOMPARE(answerer.Seen().front().caption, QStringLiteral("Notify"));
        QCOMPARE(sandbox_->Read(QStringLiteral("PermissLevel.dll")), before);
        QCOMPARE(Rows(List(&dlg)).size(), 4);
    }

    // Row 1 is fred. The first Delete is answered Cancel and must leave him in place. The same
    // answerer is then switched to OK, and a second Delete removes him and refills the table.
    void managementDeletesAfterConfirmation() {
        CUserManagement dlg(QStringLiteral("Alice"));
        dlg.show();
        List(&dlg)->selectRow(1);
        BoxAnswerer answerer(QMessageBox::Cancel);
        FindButton(&dlg, QStringLiteral("Delete"))->click();
        QCOMPARE(answerer.Texts(),
                 QStringList{QStringLiteral("Are you sure you want to delete the selected item?")});
        QCOMPARE(answerer.Seen().front().caption, QStringLiteral("Notify"));
        QCOMPARE(answerer.Seen().front().buttons,
                 (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
        QCOMPARE(Value("fred"), QStringLiteral("2factory"));

        answerer.SetAnswer(QMessageBox::Ok);
        FindButton(&dlg, QStringLiteral("Delete"))->click();
        QVERIFY(Value("fred").isEmpty());
        QCOMPARE(Rows(List(&dlg)), (QStringList{"Alice|Admin", "odd|User", "uma|User"}));
    }

    // A change the account file cannot take is said rather than passed over as done: nothing
    // changes, and the dialog keeps what was typed for another try.
    void accountFileThatCannotBeWrittenIsSaid() {
        // These bytes must still match after the failed add. Later, withZoe holds the file after
        // the successful retry and is the baseline for the three failures that follow.
        const QByteArray before = sandbox_->Read(QStringLiteral("PermissLevel.dll"));
        {
            CAddUserDlg dlg;
            dlg.show();
            Edit(&dlg, "Username:")->setText(QStringLiteral("Zoe"));
            Edit(&dlg, "Password:")->setText(QStringLiteral("pw"));
            BoxAnswerer answerer;
            {
                // FullDisk lives only for the click, so the write fails during OK and works again
                // once the inner block ends.
                FullDisk full;
                FindButton(&dlg, QStringLiteral("OK"))->click();
            }
            ExpectNotWritten(answerer);
            QVERIFY(dlg.isVisible());
            QCOMPARE(Edit(&dlg, "Username:")->text(), QStringLiteral("Zoe"));
            QCOMPARE(Edit(&dlg, "Password:")->text(), QStringLiteral("pw"));
            QCOMPARE(sandbox_->Read(QStringLiteral("PermissLevel.dll")), before);
            // With room on the disk again, the same OK adds the account.
            answerer.Clear();
            FindButton(&dlg, QStringLiteral("OK"))->click();
            QVERIFY(answerer.Seen().isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // The level list was left at index 0, so Zoe is stored as User, '0'.
            QCOMPARE(CheckLogin("Zoe", "pw"), std::optional<char>('0'));
        }
        const QByteArray withZoe = sandbox_->Read(QStringLiteral("PermissLevel.dll"));
        {
            CEditUserDlg dlg(QStringLiteral("Alice"));
            dlg.show();
            Edit(&dlg, "Password:")->setText(QStringLiteral("other"));
            BoxAnswerer answerer;
            {
                FullDisk full;
                FindButton(&dlg, QStringLiteral("OK"))->click();
            }
            ExpectNotWritten(answerer);
            QVERIFY(dlg.isVisible());
            // A refused Edit User keeps the typed password in its field for another try.
            QCOMPARE(Edit(&dlg, "Password:")->text(), QStringLiteral("other"));
        }
        {
            CChangePassword dlg(QStringLiteral("Alice"));
            dlg.show();
            Edit(&dlg, "Old password:")->setText(QStringLiteral("secret"));
            Edit(&dlg, "New Password:")->setText(QStringLiteral("n3w"));
            Edit(&dlg, "Confirm new password:")->setText(QStringLiteral("n3w"));
            BoxAnswerer answerer;
            {
                FullDisk full;
                FindButton(&dlg, QStringLiteral("OK"))->click();
            }
            ExpectNotWritten(answerer);
            QVERIFY(dlg.isVisible());
            QCOMPARE(Edit(&dlg, "New Password:")->text(), QStringLiteral("n3w"));
        }
        {
            CUserManagement dlg(QStringLiteral("Alice"));
            dlg.show();
            List(&dlg)->selectRow(1);
            // Answered OK, so the delete goes on to the write. The confirmation box comes first
            // and the failure box second, and the table keeps all five rows: the four accounts
            // plus Zoe.
            BoxAnswerer answerer(QMessageBox::Ok);
            {
                FullDisk full;
                FindButton(&dlg, QStringLiteral("Delete"))->click();
            }
            QCOMPARE(answerer.Texts().front(),
                     QStringLiteral("Are you sure you want to delete the selected item?"));
            QCOMPARE(answerer.Seen().size(), 2);
            QCOMPARE(answerer.Seen().back().caption, QStringLiteral("Notify"));
            QVERIFY(answerer.Seen().back().text.startsWith(
                QStringLiteral("The account file could not be written, so nothing was changed:")));
            QCOMPARE(Rows(List(&dlg)).size(), 5);
        }
        // After three failed writes the file still equals withZoe, and Alice signs in with her old
        // password at level 1.
        QCOMPARE(sandbox_->Read(QStringLiteral("PermissLevel.dll")), withZoe);
        QCOMPARE(CheckLogin("Alice", "secret"), std::optional<char>('1'));
    }

    // Add and Edit show their dialogs modally, so each WhenModal is set up before the click that
    // opens the dialog. The new account is appended as the last row, and an edited account keeps
    // its row.
    void managementAddAndEditOpenTheirDialogsAndRefill() {
        CUserManagement dlg(QStringLiteral("Alice"));
        dlg.show();
        WhenModal<CAddUserDlg>([](CAddUserDlg* add) {
            Edit(add, "Username:")->setText(QStringLiteral("newbie"));
            Edit(add, "Password:")->setText(QStringLiteral("pw"));
            LevelList(add)->setCurrentIndex(1);
            FindButton(add, QStringLiteral("OK"))->click();
        });
        FindButton(&dlg, QStringLiteral("Add"))->click();
        QCOMPARE(Rows(List(&dlg)).last(), QStringLiteral("newbie|Admin"));

        List(&dlg)->selectRow(2); // odd, level digit 7
        QString shownName;
        int shownLevel = -1;
        // Edit User opens on odd with User (0) for its unknown digit 7. Choosing Factory and
        // pressing OK rewrites odd in place at row 2.
        WhenModal<CEditUserDlg>([&](CEditUserDlg* edit) {
            shownName = Edit(edit, "Username:")->text();
            shownLevel = LevelList(edit)->currentIndex();
            Edit(edit, "Password:")->setText(QStringLiteral("pw2"));
            LevelList(edit)->setCurrentIndex(2);
            FindButton(edit, QStringLiteral("OK"))->click();
        });
        FindButton(&dlg, QStringLiteral("Edit"))->click();
        QCOMPARE(shownName, QStringLiteral("odd"));
        QCOMPARE(shownLevel, 0);
        QCOMPARE(Rows(List(&dlg)).at(2), QStringLiteral("odd|Factory"));

        // Cancel in Edit writes nothing.
        List(&dlg)->selectRow(0);
        WhenModal<CEditUserDlg>([](CEditUserDlg* edit) {
            Edit(edit, "Password:")->setText(QStringLiteral("zzz"));
            FindButton(edit, QStringLiteral("Cancel"))->click();
        });
        FindButton(&dlg, QStringLiteral("Edit"))->click();
        // Alice's record is unchanged, so Cancel discarded the password typed into the dialog.
        QCOMPARE(Value("Alice"), QStringLiteral("1secret"));
    }

  private:
    // The accounts table is found under the name "Users".
    static QTableWidget* List(QWidget* dialog) {
        return FindByName<QTableWidget>(dialog, QStringLiteral("Users"));
    }
    // Joins the two cells of each row as "name|level", for example "fred|Factory", so that one
    // QStringList comparison checks names, levels and order together.
    static QStringList Rows(QTableWidget* list) {
        QStringList rows;
        for (int row = 0; row < list->rowCount(); ++row) {
            rows << list->item(row, 0)->text() + '|' + list->item(row, 1)->text();
        }
        return rows;
    }

    // Recreated by init for every test and released by cleanup.
    std::unique_ptr<SettingsSandbox> sandbox_;
};

// Creates the application object the dialogs need and runs each private slot, with init and
// cleanup around every test and every data row.
QTEST_MAIN(UserDialogsTest)
#include "UserDialogsTest.moc"
