/*
 * Collects a new account's name, masked password and level in the shared account form. On OK it
 * hands the entries to AddUserCheck, and only an accepted outcome closes the dialog.
 */
#include "AddUserDlg.h"

#include "AccountForm.h"
#include "LevelList.h"
#include "MessageBoxes.h"
#include "users/AccountDialogs.h"

#include <QComboBox>
#include <QLineEdit>

namespace velmar {

CAddUserDlg::CAddUserDlg(QWidget* parent)
    : QDialog(parent), nameEdit_(new QLineEdit), passwordEdit_(new QLineEdit),
      levelList_(MakeLevelList()) {
    setWindowTitle(QStringLiteral("Add User"));
    setWindowIcon(ApplicationIcon());
    passwordEdit_->setEchoMode(QLineEdit::Password);

    LayOutAccountForm(*this, nameEdit_, passwordEdit_, levelList_);
    nameEdit_->setFocus();
}

// Overrides the slot that OK reaches, so a refused entry leaves the dialog open. The level passed
// to the check is the list's row index.
void CAddUserDlg::accept() {
    const AddUserOutcome outcome =
        AddUserCheck(ToStdString(nameEdit_->text()), ToStdString(passwordEdit_->text()),
                     levelList_->currentIndex());
    if (outcome.accepted) {
        QDialog::accept();
        return;
    }
    ShowNotify(this, ToQString(outcome.message));
    // When the outcome asks for a reset, all three entries go back to empty and level row 0, with
    // the cursor in the name box. Otherwise the entries stay as typed, ready to be corrected.
    if (outcome.resetFields) {
        nameEdit_->clear();
        passwordEdit_->clear();
        levelList_->setCurrentIndex(0);
        nameEdit_->setFocus();
    }
}

} // namespace velmar
