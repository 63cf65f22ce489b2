#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace velmar {

// "Change Password" of the signed-in user `userName`: old, new and confirmed new password.
// OK closes (Accepted) once the password has been changed; the level stays as it is.
class CChangePassword : public QDialog {
    Q_OBJECT
  public:
    explicit CChangePassword(const QString& userName, QWidget* parent = nullptr);

  public slots:
    void accept() override;

  private:
    QString userName_;
    QLineEdit* oldEdit_;
    QLineEdit* newEdit_;
    QLineEdit* confirmEdit_;
};

} // namespace velmar
