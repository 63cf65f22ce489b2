/*
 * Builds the Login dialog and checks the typed credentials. The constructor lays out the two
 * boxes, and it adds the first-account hint only when the account file is known to be absent.
 * accept replaces QDialog's, so OK and Enter first run LoginCheck. The dialog closes only on
 * success, keeping the name and level digit for the getters; otherwise the dialog stays open.
 */
#include "UserLoginDlg.h"

#include "LabelledControls.h"
#include "MessageBoxes.h"
#include "users/AccountDialogs.h"
#include "users/Accounts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

namespace velmar {

CUserLoginDlg::CUserLoginDlg(QWidget* parent)
    : QDialog(parent), nameEdit_(new QLineEdit), passwordEdit_(new QLineEdit) {
    setWindowTitle(QStringLiteral("Login"));
    setWindowIcon(ApplicationIcon());
    passwordEdit_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(MakeBuddyLabel(QStringLiteral("&Username: "), nameEdit_), nameEdit_);
    form->addRow(MakeBuddyLabel(QStringLiteral("&Password: "), passwordEdit_), passwordEdit_);

    SetMinimumChars(nameEdit_, 20);
    SetMinimumChars(passwordEdit_, 20);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CUserLoginDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CUserLoginDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // Without an account file nobody can sign in; this says how to make the first account.
    std::error_code error;
    // The hint appears only when the file is confirmed missing; if the existence check itself
    // fails, error is set and no hint is shown.
    if (!std::filesystem::exists(AccountFilePath(), error) && !error) {
        const QString text = QStringLiteral(
            "No account exists yet. Create the first one with:\nvelmar-cli users first-admin");
        hint_ = new QLabel(text, this);
        hint_->setObjectName(QStringLiteral("firstAccountHint"));
        hint_->setAccessibleName(text);
        // Selectable so the command line can be copied out of the dialog.
        hint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(hint_);
    }
    layout->addWidget(buttons);
    // Focus starts in the name box so typing can begin at once.
    nameEdit_->setFocus();
}

void CUserLoginDlg::accept() {
    const LoginOutcome outcome =
        LoginCheck(ToStdString(nameEdit_->text()), ToStdString(passwordEdit_->text()));
    if (outcome.accepted) {
        // The name is kept exactly as typed, without trimming.
        userName_ = nameEdit_->text();
        levelDigit_ = outcome.levelDigit;
        QDialog::accept();
        return;
    }
    // On refusal the dialog stays open; whether the boxes are emptied is LoginCheck's decision.
    ShowNotify(this, ToQString(outcome.message));
    if (outcome.clearBoxes) {
        nameEdit_->clear();
        passwordEdit_->clear();
        nameEdit_->setFocus();
    }
}

} // namespace velmar
