#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace velmar {

// "Add User": a new account with a name, a password and a level. OK closes (Accepted) once
// the account has been created; every refused entry keeps the dialog open with its message.
class CAddUserDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAddUserDlg(QWidget* parent = nullptr);

  public slots:
    void accept() override;

  private:
    QLineEdit* nameEdit_;
    QLineEdit* passwordEdit_;
    QComboBox* levelList_;
};

} // namespace velmar
