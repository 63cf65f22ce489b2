#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

namespace velmar {

// "Edit User": a new password and level for the account `name`, whose name cannot change.
// OK closes (Accepted) once the account has been rewritten.
class CEditUserDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CEditUserDlg(const QString& name, QWidget* parent = nullptr);

  public slots:
    void accept() override;

  private:
    QString name_;
    QLineEdit* nameEdit_;
    QLineEdit* passwordEdit_;
    QComboBox* levelList_;
};

} // namespace velmar
