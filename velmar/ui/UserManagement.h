#pragma once

#include <QDialog>
#include <QString>

class QTableWidget;

namespace velmar {

// "User Management": the accounts as a two-column list ("Username", "Permission") with Add,
// Edit, Delete and Exit. `signedInName` is the signed-in user, whose own row cannot be
// deleted. Every change goes straight to the account file; Exit closes it (Rejected).
class CUserManagement : public QDialog {
    Q_OBJECT
  public:
    explicit CUserManagement(const QString& signedInName, QWidget* parent = nullptr);

    // Empties the list and fills it again from the account file, in file order.
    void FillList();

  private slots:
    void OnAdd();
    void OnEdit();
    void OnDelete();

  private:
    // The name in the marked row, or a null string when no row is marked.
    QString MarkedName() const;

    QString signedInName_;
    QTableWidget* list_;
};

} // namespace velmar
