#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace velmar {

// Sign-in: "Login" with a user name and a hidden password box. OK checks the account file
// and closes only on a match; Cancel, Escape or the close box end it with Rejected.
class CUserLoginDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CUserLoginDlg(QWidget* parent = nullptr);

    // After exec() returned Accepted: the user name as typed and the level digit ('0' User,
    // '1' Admin, '2' Factory).
    QString UserName() const { return userName_; }
    char LevelDigit() const { return levelDigit_; }
    // The line telling how to create the first account; null when the account file exists.
    QLabel* FirstAccountHint() const { return hint_; }

  public slots:
    void accept() override;

  private:
    QLineEdit* nameEdit_;
    QLineEdit* passwordEdit_;
    QLabel* hint_ = nullptr;
    QString userName_;
    char levelDigit_ = 0;
};

} // namespace velmar
