/*
 * Builds the Edit User dialog from the shared account form with the name field fixed; on OK,
 * EditUserCheck decides, and the dialog closes only when it accepts, otherwise it shows the
 * check's message and stays open.
 */
#include "EditUserDlg.h"

#include "AccountForm.h"
#include "LevelList.h"
#include "MessageBoxes.h"
#include "users/AccountDialogs.h"
#include "users/Accounts.h"

#include <QComboBox>
#include <QLineEdit>

namespace velmar {

CEditUserDlg::CEditUserDlg(const QString& name, QWidget* parent)
    : QDialog(parent), name_(name), nameEdit_(new QLineEdit(name)), passwordEdit_(new QLineEdit),
      levelList_(MakeLevelList()) {
    setWindowTitle(QStringLiteral("Edit User"));
    setWindowIcon(ApplicationIcon());
    nameEdit_->setEnabled(false);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    // The level list starts at the index of the level stored for this account, read by its name.
    levelList_->setCurrentIndex(LevelIndexOfValue(ReadAccount(ToStdString(name_))));

    LayOutAccountForm(*this, nameEdit_, passwordEdit_, levelList_);
    passwordEdit_->setFocus();
}

void CEditUserDlg::accept() {
    const EditUserOutcome outcome = EditUserCheck(
        ToStdString(name_), ToStdString(passwordEdit_->text()), levelList_->currentIndex());
    if (outcome.accepted) {
        QDialog::accept();
        return;
    }
    ShowNotify(this, ToQString(outcome.message));
}

} // namespace velmar
