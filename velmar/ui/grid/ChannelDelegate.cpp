#include "ChannelDelegate.h"

#include "ChannelModel.h"
#include "FrequencyEdit.h"
#include "data/CellEdit.h"

#include <QComboBox>

namespace velmar {
namespace {

constexpr int kVisibleCodes = 20;

} // namespace

CChannelDelegate::CChannelDelegate(CChannelModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QWidget* CChannelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    const Column column = CChannelModel::ColumnOf(index);
    const QString header = ChannelHeaderText(column).trimmed();
    if (CChannelModel::IsFrequencyColumn(column)) {
        auto* edit = new CFrequencyEdit(parent);
        edit->setAccessibleName(header);
        openEditor_ = edit;
        emit FrequencyEditorCreated(edit);
        return edit;
    }
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->addItems(model_.Options(column));
    combo->setAccessibleName(header);
    if (column == Column::RxCode || column == Column::TxCode) {
        // The code lists are long: a scrolling popup of about 20 entries, not one the height
        // of the screen (styles that open combo lists as menus ignore the visible count
        // otherwise). Typing a code's first characters selects it.
        combo->setMaxVisibleItems(kVisibleCodes);
        combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    }
    // A heading is no value: choosing it ends the edit with the code it stands for.
    connect(combo, &QComboBox::activated, this, [this, combo](int) {
        if (IsCodeHeading(combo->currentText().toStdString())) {
            auto* self = const_cast<CChannelDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        }
    });
    openEditor_ = combo;
    return combo;
}

void CChannelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
    }
}

void CChannelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A text outside the list (a code of the other tone set) stays until a choice is made.
        if (combo->currentIndex() < 0) {
            return;
        }
        const std::string text = combo->currentText().toStdString();
        model->setData(index, QString::fromStdString(std::string(MapCodeHeading(text))));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, edit->text());
    }
}

void CChannelDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

} // namespace velmar
