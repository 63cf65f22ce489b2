/*
 * Changes the password of the user named at construction, using three masked boxes with OK and
 * Cancel below. OK runs accept(), which passes the stored user name and the three texts to
 * ChangePasswordCheck. An accepted outcome closes the dialog. A refused one clears only the boxes
 * the outcome names, then shows its message and keeps the dialog open.
 */
#include "ChangePassword.h"

#include "LabelledControls.h"
#include "MessageBoxes.h"
#include "users/AccountDialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

CChangePassword::CChangePassword(const QString& userName, QWidget* parent)
    : QDialog(parent), userName_(userName), oldEdit_(new QLineEdit), newEdit_(new QLineEdit),
      confirmEdit_(new QLineEdit) {
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowIcon(ApplicationIcon());

    auto* form = new QFormLayout;
    form->addRow(MakeBuddyLabel(QStringLiteral("&Old password:"), oldEdit_), oldEdit_);
    form->addRow(MakeBuddyLabel(QStringLiteral("&New Password: "), newEdit_), newEdit_);
    form->addRow(MakeBuddyLabel(QStringLiteral("&Confirm new password: "), confirmEdit_),
                 confirmEdit_);
    // The old password is masked too, not just the new one and its confirmation.
    for (QLineEdit* edit : {oldEdit_, newEdit_, confirmEdit_}) {
        edit->setEchoMode(QLineEdit::Password);
    }

    SetMinimumChars(oldEdit_, 20);
    SetMinimumChars(newEdit_, 20);
    SetMinimumChars(confirmEdit_, 20);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // Connected to this class's accept, so OK runs the check below instead of closing at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangePassword::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChangePassword::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    oldEdit_->setFocus();
}

// The user name is fixed at construction rather than typed, so this dialog only ever changes that
// one account.
void CChangePassword::accept() {
    const ChangePasswordOutcome outcome =
        ChangePasswordCheck(ToStdString(userName_), ToStdString(oldEdit_->text()),
                            ToStdString(newEdit_->text()), ToStdString(confirmEdit_->text()));
    if (outcome.accepted) {
        QDialog::accept();
        return;
    }
    // The boxes are emptied before the message, so the box shows over the emptied fields.
    if (outcome.clearOld) {
        oldEdit_->clear();
    }
    if (outcome.clearNew) {
        newEdit_->clear();
    }
    if (outcome.clearConfirm) {
        confirmEdit_->clear();
    }
    ShowNotify(this, ToQString(outcome.message));
}

} // namespace velmar
