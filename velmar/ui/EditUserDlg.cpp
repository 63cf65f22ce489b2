#include "EditUserDlg.h"

#include "LabelledControls.h"
#include "LevelList.h"
#include "MessageBoxes.h"
#include "users/AccountDialogs.h"
#include "users/Accounts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace velmar {

CEditUserDlg::CEditUserDlg(const QString& name, QWidget* parent)
    : QDialog(parent), name_(name), nameEdit_(new QLineEdit(name)), passwordEdit_(new QLineEdit),
      levelList_(MakeLevelList()) {
    setWindowTitle(QStringLiteral("Edit User"));
    setWindowIcon(ApplicationIcon());
    nameEdit_->setEnabled(false);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    levelList_->setCurrentIndex(LevelIndexOfValue(ReadAccount(ToStdString(name_))));

    auto* form = new QFormLayout;
    form->addRow(MakeBuddyLabel(QStringLiteral("&Username: "), nameEdit_), nameEdit_);
    form->addRow(MakeBuddyLabel(QStringLiteral("&Password: "), passwordEdit_), passwordEdit_);
    form->addRow(MakeBuddyLabel(QStringLiteral("Per&mission: "), levelList_), levelList_);

    SetMinimumChars(nameEdit_, 20);
    SetMinimumChars(passwordEdit_, 20);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditUserDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEditUserDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    passwordEdit_->setFocus();
}

void CEditUserDlg::accept() {
    const EditUserOutcome outcome = EditUserCheck(
        ToStdString(name_), ToStdString(passwordEdit_->text()), levelList_->currentIndex());
    if (outcome.accepted) {
        if (!outcome.writeError.empty()) {
            // Not shown to the user: a failed write of the account file is silent.
            qWarning("Edit User: %s", outcome.writeError.c_str());
        }
        QDialog::accept();
        return;
    }
    ShowNotify(this, ToQString(outcome.message));
}

} // namespace velmar
