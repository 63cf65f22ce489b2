/*
 * Shows the accounts from the account file and lets the user add, edit or delete them. FillList
 * rebuilds the table from ListAccounts. Add and Edit open their own dialogs and refill the table
 * only when they end Accepted. Delete passes the marked name and the signed-in name to
 * DeleteUserCheck, which decides whether to do nothing, refuse or ask first. The list is therefore
 * always reread from the file after a change rather than patched.
 */
#include "UserManagement.h"

#include "AddUserDlg.h"
#include "EditUserDlg.h"
#include "MessageBoxes.h"
#include "users/AccountDialogs.h"
#include "users/Accounts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <optional>

namespace velmar {

CUserManagement::CUserManagement(const QString& signedInName, QWidget* parent)
    : QDialog(parent), signedInName_(signedInName), list_(new QTableWidget(0, 2)) {
    setWindowTitle(QStringLiteral("User Management"));
    setWindowIcon(ApplicationIcon());

    list_->setAccessibleName(QStringLiteral("Users"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Username"), QStringLiteral("Permission")});
    list_->verticalHeader()->hide();
    // Whole-row single selection means selectedItems holds at most one row, which MarkedName
    // relies on.
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setTabKeyNavigation(false);
    list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->horizontalHeader()->setHighlightSections(false);

    auto* buttons = new QDialogButtonBox(Qt::Vertical);
    QPushButton* add = buttons->addButton(QStringLiteral("&Add"), QDialogButtonBox::ActionRole);
    QPushButton* edit = buttons->addButton(QStringLiteral("&Edit"), QDialogButtonBox::ActionRole);
    QPushButton* remove =
        buttons->addButton(QStringLiteral("&Delete"), QDialogButtonBox::ActionRole);
    // RejectRole makes Exit emit rejected, which the connect below turns into reject, so Exit and
    // Escape both end with Rejected.
    QPushButton* exit = buttons->addButton(QStringLiteral("E&xit"), QDialogButtonBox::RejectRole);
    // Enter in the list must not add or delete anything: no button acts as the default.
    for (QPushButton* button : {add, edit, remove, exit}) {
        button->setAutoDefault(false);
    }
    connect(add, &QPushButton::clicked, this, &CUserManagement::OnAdd);
    connect(edit, &QPushButton::clicked, this, &CUserManagement::OnEdit);
    connect(remove, &QPushButton::clicked, this, &CUserManagement::OnDelete);
    connect(buttons, &QDialogButtonBox::rejected, this, &CUserManagement::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    FillList();
    // Room for the two columns and a handful of rows, in units of the current font.
    const int lineHeight = fontMetrics().height();
    // Sized from the font: 40 average characters wide and 12 lines high, e.g. 7 px characters and
    // 16 px lines give 280 × 192 px.
    list_->setMinimumSize(fontMetrics().averageCharWidth() * 40, lineHeight * 12);
}

void CUserManagement::FillList() {
    // clearContents deletes the old items and setRowCount(0) drops the rows, so no rows from an
    // earlier fill remain.
    list_->clearContents();
    list_->setRowCount(0);
    const std::vector<AccountEntry> accounts = ListAccounts();
    list_->setRowCount(static_cast<int>(accounts.size()));
    int row = 0;
    for (const AccountEntry& account : accounts) {
        list_->setItem(row, 0, new QTableWidgetItem(ToQString(account.name)));
        list_->setItem(row, 1, new QTableWidgetItem(ToQString(account.levelText)));
        ++row;
    }
}

// selectedItems returns both cells of the marked row; only the column 0 cell carries the name.
QString CUserManagement::MarkedName() const {
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    for (QTableWidgetItem* item : selected) {
        if (item->column() == 0) {
            return item->text();
        }
    }
    // A default-constructed QString is null, which lets the callers tell that no row is marked.
    return {};
}

void CUserManagement::OnAdd() {
    CAddUserDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        FillList();
    }
}

void CUserManagement::OnEdit() {
    const QString name = MarkedName();
    // Without a marked row Edit does nothing and shows no message.
    if (name.isNull()) {
        return;
    }
    CEditUserDlg dialog(name, this);
    if (dialog.exec() == QDialog::Accepted) {
        FillList();
    }
}

void CUserManagement::OnDelete() {
    const QString name = MarkedName();
    const std::string marked = ToStdString(name);
    // marked owns the bytes the string_view points into and lives to the end of the function, so
    // the view stays valid through DeleteAccount.
    const std::optional<std::string_view> markedName =
        name.isNull() ? std::nullopt : std::optional<std::string_view>(marked);
    // The refusal, such as deleting the signed-in user's own row, is decided by DeleteUserCheck,
    // not here.
    switch (DeleteUserCheck(markedName, ToStdString(signedInName_))) {
    case DeleteDecision::Nothing:
        return;
    case DeleteDecision::Refuse:
        ShowNotify(this, ToQString(kCannotDelete));
        return;
    case DeleteDecision::AskToConfirm:
        if (ConfirmNotify(this, ToQString(kConfirmDelete))) {
            std::string error;
            if (!DeleteAccount(marked, &error)) {
                ShowNotify(this, ToQString(AccountNotWrittenMessage(error)));
            }
            // Refilled even after a failed delete, so the table shows what the file actually
            // holds.
            FillList();
        }
        return;
    }
}

} // namespace velmar
