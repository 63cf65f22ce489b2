/*
 * Checks, through Qt's accessibility interfaces, what assistive tools report for the account,
 * password and serial-port dialogs and for the account table. initTestCase points the settings
 * folder at a sandbox holding two accounts before any dialog is built, so dialogs that read
 * accounts see admin and fred; cleanupTestCase drops the sandbox. The data-driven test builds each
 * dialog from a factory and walks its line edits and combo boxes in child order. For each one it
 * checks the name, the labelled-by relation and the label buddy. A separate test reads the account
 * list as a table with headers and cells.
 */
#include "AboutDlg.h"
#include "AddUserDlg.h"
#include "ChangePassword.h"
#include "DialogTestTools.h"
#include "EditUserDlg.h"
#include "SerialPortSetting.h"
#include "UserLoginDlg.h"
#include "UserManagement.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

using namespace velmar;
using namespace velmar::testing;

// Declared before any use: a later declaration specialises a template already instantiated.
Q_DECLARE_METATYPE(std::function<QDialog*()>)

namespace {

// Returns the name the accessibility interface reports, not QWidget::accessibleName. When Qt
// offers no interface for the widget it returns an empty string, so a comparison against a real
// name fails instead of crashing.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// What a screen reader hears: every input control by its label, every button by its caption.
class AccessibilityTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // The sandbox must exist before any dialog is constructed, because it sets the environment
        // variable that points the settings folder at its temporary directory.
        sandbox_ = std::make_unique<SettingsSandbox>();
        // Two accounts, so the user-management table has exactly two rows with fred in row 1,
        // which accountListIsATableWithItsHeaders relies on.
        sandbox_->WriteAccounts("admin=1pw\nfred=2pw\n");
    }
    // Resetting unsets the environment variable and removes the temporary folder.
    void cleanupTestCase() { sandbox_.reset(); }

    // Each row pairs a factory with the label texts expected for the dialog's inputs, in child
    // order. A factory is used so the dialog is built, and owned, inside the test function.
    void controlsAreNamedByTheirLabels_data() {
        QTest::addColumn<std::function<QDialog*()>>("make");
        QTest::addColumn<QStringList>("names");
        using Make = std::function<QDialog*()>;
        QTest::newRow("login") << Make([] { return new CUserLoginDlg; })
                               << QStringList{"Username:", "Password:"};
        QTest::newRow("add user") << Make([] { return new CAddUserDlg; })
                                  << QStringList{"Username:", "Password:", "Permission:"};
        QTest::newRow("edit user") << Make([] { return new CEditUserDlg(QStringLiteral("fred")); })
                                   << QStringList{"Username:", "Password:", "Permission:"};
        QTest::newRow("change password")
            << Make([] { return new CChangePassword(QStringLiteral("admin")); })
            << QStringList{"Old password:", "New Password:", "Confirm new password:"};
        QTest::newRow("serial port") << Make([] { return new CSerialPortSetting; })
                                     << QStringList{"Baudrate:", "Serial Port:"};
    }
    void controlsAreNamedByTheirLabels() {
        QFETCH(std::function<QDialog*()>, make);
        QFETCH(QStringList, names);
        // The unique_ptr destroys the dialog even when a failed QCOMPARE returns early from the
        // function.
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        QStringList heard;
        // findChildren walks the children recursively in creation order, so the heard list follows
        // the order in which the dialog built its controls; that order is compared with names at
        // the end.
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(control) == nullptr &&
                qobject_cast<QComboBox*>(control) == nullptr) {
                continue;
            }
            // An editable list's own text box is heard as part of the list.
            if (qobject_cast<QComboBox*>(control->parentWidget()) != nullptr) {
                continue;
            }
            // This is the widget's own property. For line edits it must also equal what the
            // accessibility interface reports.
            const QString name = control->accessibleName();
            heard << name;
            // Qt on Linux names a combo box by its current text and points to its label through
            // the labelled-by relation, which is what screen readers announce with it.
            if (qobject_cast<QLineEdit*>(control) != nullptr) {
                QCOMPARE(AccessibleName(control), name);
            }
            QStringList labelledBy;
            // Each relation pairs the labelling interface with its relation flag. Mnemonic
            // ampersands and surrounding blanks are stripped before comparing, so a label
            // '&Username:' counts as 'Username:'.
            for (const auto& relation :
                 QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label)) {
                labelledBy << relation.first->text(QAccessible::Name).remove('&').trimmed();
            }
            // Exactly one labelling relation is expected, and its text must equal the control's
            // name.
            QCOMPARE(labelledBy, QStringList{name});
            // The label that names it is its buddy, so its mnemonic reaches it too.
            bool hasBuddy = false;
            // Every label whose buddy is this control must carry the same text. Several such
            // labels pass as long as all of them match.
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->buddy() == control) {
                    hasBuddy = true;
                    QCOMPARE(label->text().remove('&').trimmed(), name);
                }
            }
            // On failure the control's name is printed, to show which control has no buddy.
            QVERIFY2(hasBuddy, qPrintable(name));
        }
        // The same controls must appear in the same order as listed for the row, so an extra or
        // missing input fails here.
        QCOMPARE(heard, names);
        // Buttons are named by their caption with mnemonic markers removed, so '&Cancel' must be
        // heard as 'Cancel'.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            QCOMPARE(AccessibleName(button), button->text().remove('&'));
        }
    }

    // Reads the user-management list through QAccessibleTableInterface. It expects two columns
    // with header descriptions and two rows from the sandbox accounts, with fred in row 1 shown
    // with permission 'Factory'.
    void accountListIsATableWithItsHeaders() {
        CUserManagement dialog(QStringLiteral("admin"));
        dialog.show();
        // The first QTableWidget found under the dialog is the one checked.
        auto* list = dialog.findChild<QTableWidget*>();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->role(), QAccessible::Table);
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnDescription(0), QStringLiteral("Username"));
        QCOMPARE(table->columnDescription(1), QStringLiteral("Permission"));
        // cellAt takes the row first, then the column; row 1 is the second account written in
        // initTestCase.
        QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("fred"));
        QCOMPARE(table->cellAt(1, 1)->text(QAccessible::Name), QStringLiteral("Factory"));
    }

  private:
    std::unique_ptr<SettingsSandbox> sandbox_;
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
