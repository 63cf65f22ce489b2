#include "AddUserDlg.h"

#include "LabelledControls.h"
#include "LevelList.h"
#include "MessageBoxes.h"
#include "users/AccountDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace velmar {

CAddUserDlg::CAddUserDlg(QWidget* parent)
    : QDialog(parent), nameEdit_(new QLineEdit), passwordEdit_(new QLineEdit),
      levelList_(MakeLevelList()) {
    setWindowTitle(QStringLiteral("Add User"));
    setWindowIcon(ApplicationIcon());
    passwordEdit_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(MakeBuddyLabel(QStringLiteral("&Username: "), nameEdit_), nameEdit_);
    form->addRow(MakeBuddyLabel(QStringLiteral("&Password: "), passwordEdit_), passwordEdit_);
    form->addRow(MakeBuddyLabel(QStringLiteral("Per&mission: "), levelList_), levelList_);

    SetMinimumChars(nameEdit_, 20);
    SetMinimumChars(passwordEdit_, 20);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddUserDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddUserDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    nameEdit_->setFocus();
}

void CAddUserDlg::accept() {
    const AddUserOutcome outcome =
        AddUserCheck(ToStdString(nameEdit_->text()), ToStdString(passwordEdit_->text()),
                     levelList_->currentIndex());
    if (outcome.accepted) {
        if (!outcome.writeError.empty()) {
            // Not shown to the user: a failed write of the account file is silent.
            qWarning("Add User: %s", outcome.writeError.c_str());
        }
        QDialog::accept();
        return;
    }
    ShowNotify(this, ToQString(outcome.message));
    if (outcome.resetFields) {
        nameEdit_->clear();
        passwordEdit_->clear();
        levelList_->setCurrentIndex(0);
        nameEdit_->setFocus();
    }
}

} // namespace velmar
