#pragma once

class QComboBox;
class QDialog;
class QLineEdit;

namespace velmar {

// Lays out an account dialog ("Add User", "Edit User"): Username, Password and Permission rows
// with their mnemonics, then OK (the default) and Cancel centred below, wired to the dialog's
// accept() and reject().
void LayOutAccountForm(QDialog& dialog, QLineEdit* name, QLineEdit* password, QComboBox* level);

} // namespace velmar
