/*
 * Table view of the channels, with spreadsheet-like editing, column sizing and a painted corner
 * title. SizeColumns measures each column's content width and stores it. FillWidth, run from there
 * and on each resize, sets each column to that width plus an even share of the spare viewport
 * width. Frequency editors created by the delegate are wired here, so their step and leave
 * requests change the value or move the current cell. EndEditing lets the window commit an open
 * edit before it validates, reloads or locks the model.
 */
#include "ChannelGrid.h"

#include "ChannelDelegate.h"
#include "ChannelModel.h"
#include "FrequencyEdit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>

namespace velmar {

CChannelGrid::CChannelGrid(CChannelModel& model, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(new CChannelDelegate(model, this)) {
    setModel(&model_);
    setItemDelegate(delegate_);
    setAccessibleName(QStringLiteral("Channels"));
    // A block of cells or whole rows (through the row header) for the Edit commands.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // As a spreadsheet: a click on the current cell, a double click, F2 or typing starts an edit;
    // arrows move between cells.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setCornerButtonEnabled(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    // The corner button is the only place for the row header's title.
    corner_ = findChild<QAbstractButton*>();
    if (corner_ != nullptr) {
        corner_->installEventFilter(this);
    }
    connect(delegate_, &CChannelDelegate::FrequencyEditorCreated, this,
            &CChannelGrid::OnFrequencyEditor);
    SizeColumns();
}

void CChannelGrid::SizeColumns() {
    // The row height is the font height plus 8 pixels, reset on each call so it follows font
    // changes.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    resizeColumnsToContents();
    contentWidths_.clear();
    for (int column = 0; column < model_.columnCount(); ++column) {
        contentWidths_.push_back(columnWidth(column));
    }
    FillWidth();
    // The row header is as wide as " Channel".
    const int cornerWidth = fontMetrics().horizontalAdvance(kChannelCornerText) +
                            2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
    verticalHeader()->setMinimumWidth(cornerWidth);
}

void CChannelGrid::FillWidth() {
    // Columns never get narrower than their texts; room to spare is shared out evenly.
    int used = 0;
    for (const int width : contentWidths_) {
        used += width;
    }
    const int count = static_cast<int>(contentWidths_.size());
    // For example, widths 80, 100 and 120 (300 used) in a 420 viewport give spare 120/3 = 40, so
    // 120, 140 and 160. A viewport narrower than 300 gives spare 0. Integer division leaves the
    // remainder unused.
    const int spare = count == 0 ? 0 : std::max(0, viewport()->width() - used) / count;
    for (int column = 0; column < count; ++column) {
        setColumnWidth(column, contentWidths_[static_cast<std::size_t>(column)] + spare);
    }
}

void CChannelGrid::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so the viewport already has its new width.
    QTableView::resizeEvent(event);
    FillWidth();
}

void CChannelGrid::EndEditing() {
    QWidget* editor = delegate_->OpenEditor();
    // Acts only when an editor is open and the view is editing; otherwise it does nothing.
    // commitData writes through the delegate's setModelData.
    if (editor != nullptr && state() == QAbstractItemView::EditingState) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CChannelGrid::OnFrequencyEditor(QWidget* editor) {
    // The delegate emits this signal only with a CFrequencyEdit, so the cast holds.
    auto* edit = static_cast<CFrequencyEdit*>(editor);
    connect(edit, &CFrequencyEdit::StepRequested, this,
            [this, edit](StepDirection direction) { StepFocusCell(edit, direction); });
    connect(edit, &CFrequencyEdit::LeaveRequested, this,
            [this, edit](int key) { LeaveEditor(edit, key); });
}

void CChannelGrid::StepFocusCell(CFrequencyEdit* editor, StepDirection direction) {
    const QModelIndex focus = currentIndex();
    // Steps by the channel's Step cell. Nothing happens when the focus is not a frequency cell or
    // StepFrequency gives no result.
    if (!focus.isValid() || !CChannelModel::IsFrequencyColumn(CChannelModel::ColumnOf(focus))) {
        return;
    }
    const std::size_t channel = CChannelModel::ChannelOf(focus);
    const std::string& step = model_.Contents().Cell(channel, Column::Step);
    const auto stepped = StepFrequency(editor->text().toStdString(), step, direction);
    if (!stepped) {
        return;
    }
    const QString text = QString::fromStdString(*stepped);
    // The model takes the new value at once, and the editor shows it without closing.
    model_.setData(focus, text);
    editor->SetEditText(text);
}

void CChannelGrid::LeaveEditor(CFrequencyEdit* editor, int key) {
    // Any key not listed, Down among them, moves down.
    CursorAction action = MoveDown;
    switch (key) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Left:
        action = MoveLeft;
        break;
    case Qt::Key_Right:
        action = MoveRight;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    default:
        break;
    }
    // The edit is committed and closed before moving; moveCursor works from the current index,
    // which is still the edited cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next = moveCursor(action, Qt::NoModifier);
    if (next.isValid()) {
        setCurrentIndex(next);
    }
    // Focus returns to the table because the editor that held it is gone.
    setFocus();
}

bool CChannelGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner_ && event->type() == QEvent::Paint) {
        auto* button = static_cast<QWidget*>(watched);
        QStyleOptionHeader option;
        option.initFrom(button);
        // The button is disabled only so that it selects nothing; its title reads as enabled
        // whenever the table is.
        if (isEnabled()) {
            // The state is added by hand because initFrom takes the disabled button's own state.
            option.state |= QStyle::State_Enabled;
            option.palette.setCurrentColorGroup(QPalette::Active);
        }
        option.rect = button->rect();
        option.text = kChannelCornerText;
        option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        QPainter painter(button);
        button->style()->drawControl(QStyle::CE_Header, &option, &painter, button);
        // Returning true stops the button's own paint from drawing over this title.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace velmar
