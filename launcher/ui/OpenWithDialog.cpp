/*
 * Builds a modal list of the programs that can open a file, grouped under Recommended and Other
 * headings. The choice is reported as an index into the caller's vector. Headings and the
 * empty-list note carry no kProgramIndexRole data, so the selection, the Ok button's state and
 * acceptance on activation all depend on that role.
 */
#include "OpenWithDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

namespace {

// The list holds group headings too; a program's row keeps its index into the programs.
constexpr int kProgramIndexRole = Qt::UserRole + 1;

void AddHeading(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(text, list);
    // NoItemFlags keeps the heading from being selected or activated. Because it carries no index
    // data, it can never count as a choice.
    item->setFlags(Qt::NoItemFlags);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
}

} // namespace

TOpenWithDialog::TOpenWithDialog(const std::string& path,
                                 const std::vector<TShellProgram>& programs, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Open With"));
    const QString fileName = QFileInfo(QString::fromStdString(path)).fileName();

    auto* prompt = new QLabel(tr("Choose the program you want to use to open this file:"), this);
    prompt->setWordWrap(true);
    prompt->setAccessibleName(prompt->text());
    auto* file = new QLabel(fileName, this);
    file->setAccessibleName(fileName);
    file->setToolTip(QString::fromStdString(path));

    auto* programsLabel = new QLabel(tr("&Programs:"), this);
    programsLabel->setAccessibleName(tr("Programs:"));
    list_ = new QListWidget(this);
    list_->setAccessibleName(tr("Programs:"));
    programsLabel->setBuddy(list_);

    bool headingOthers = false;
    // Only the first entry is checked, so the grouping relies on the caller putting recommended
    // programs first. When none is recommended, the list has no headings at all.
    const bool anyRecommended =
        !programs.empty() && programs.front().Recommended; // recommended ones come first
    if (anyRecommended)
        AddHeading(list_, tr("Recommended Programs"));
    for (std::size_t i = 0; i < programs.size(); ++i) {
        // The Other heading is added once, just before the first program that is not recommended,
        // and only if a Recommended heading opened the list.
        if (!programs[i].Recommended && anyRecommended && !headingOthers) {
            AddHeading(list_, tr("Other Programs"));
            headingOthers = true;
        }
        auto* item = new QListWidgetItem(QString::fromStdString(programs[i].Name), list_);
        // The index i is stored rather than the row, because heading rows shift the row numbers.
        // For example, with one recommended and one other program, program 1 sits at row 3.
        item->setData(kProgramIndexRole, static_cast<qulonglong>(i));
        item->setToolTip(QString::fromStdString(programs[i].Id));
    }
    if (programs.empty()) {
        auto* item = new QListWidgetItem(tr("No program on this computer opens this file."), list_);
        item->setFlags(Qt::NoItemFlags);
    }

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    for (QAbstractButton* button : buttons_->buttons())
        button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentItemChanged, this, &TOpenWithDialog::UpdateOkButton);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Activating a heading or the empty-list note does nothing; only a program row accepts the
        // dialog.
        if (item && item->data(kProgramIndexRole).isValid())
            accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(file);
    layout->addWidget(programsLabel);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons_);

    // The first program is preselected, so Enter opens the file with it.
    for (int row = 0; row < list_->count(); ++row) {
        // The first row that carries an index is the first program, so any heading above it is
        // skipped.
        if (list_->item(row)->data(kProgramIndexRole).isValid()) {
            list_->setCurrentRow(row);
            break;
        }
    }
    // Called directly because no currentItemChanged fires when the list holds no program. In that
    // case the Ok button is disabled here.
    UpdateOkButton();
    list_->setFocus();
    // Wide enough for the question on one line and program names of usual length.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

std::optional<std::size_t> TOpenWithDialog::SelectedProgram() const {
    const QListWidgetItem* item = list_->currentItem();
    if (!item || !item->data(kProgramIndexRole).isValid())
        return std::nullopt;
    return static_cast<std::size_t>(item->data(kProgramIndexRole).toULongLong());
}

void TOpenWithDialog::UpdateOkButton() {
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(SelectedProgram().has_value());
}

std::optional<std::size_t> TOpenWithDialog::Choose(QWidget* parent, const std::string& path,
                                                   const std::vector<TShellProgram>& programs) {
    TOpenWithDialog dialog(path, programs, parent);
    // Any result other than Accepted, including closing the window, counts as a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.SelectedProgram();
}

} // namespace lumora
