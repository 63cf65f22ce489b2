/*
 * Builds the shared form of the account dialogs. The caller creates the dialog and its three
 * controls, and this function places them in a labelled form with a centred OK/Cancel row beneath
 * it. Once the vertical layout is installed, every widget belongs to the caller's dialog.
 */
#include "AccountForm.h"

#include "LabelledControls.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

void LayOutAccountForm(QDialog& dialog, QLineEdit* name, QLineEdit* password, QComboBox* level) {
    auto* form = new QFormLayout;
    form->addRow(MakeBuddyLabel(QStringLiteral("&Username: "), name), name);
    form->addRow(MakeBuddyLabel(QStringLiteral("&Password: "), password), password);
    form->addRow(MakeBuddyLabel(QStringLiteral("Per&mission: "), level), level);

    SetMinimumChars(name, 20);
    SetMinimumChars(password, 20);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // OK is routed through QDialog::accept, a virtual slot, so a subclass that overrides accept()
    // can check the entries before the dialog closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // Passing the dialog makes this its top-level layout, which reparents the form rows and the
    // buttons to the dialog.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

} // namespace velmar
