/*
 * Owns the window's editing commands for the channel table and settings panel. Each command is one
 * QAction built in the constructor and shared by the Edit menu and the table's context menu. Every
 * edit, from a cell, a setting, the radio ID or a command, becomes a step in history_, which
 * drives Undo, Redo and ModifiedChanged. A command ends any open cell editor, reads the selection
 * as 1-based channels and columns, changes contents_, then calls AfterChange to redraw and record
 * one step. editable_ gates every command except Copy.
 */
#include "EditCommands.h"

#include "MessageBoxes.h"
#include "SettingsPanel.h"
#include "data/ChannelClipboard.h"
#include "grid/ChannelGrid.h"
#include "grid/ChannelModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <algorithm>

namespace velmar {
namespace {

// An extra clipboard format offered alongside the tabbed text and the cell block, but only when
// CopyCells produced CSV text.
const QString kCsvMimeType = QStringLiteral("text/csv");

// Joins a command's keys in the platform's native notation, separated by commas, for its tool tip.
QString ShortcutsText(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& key : keys) {
        texts << key.toString(QKeySequence::NativeText);
    }
    return texts.join(QStringLiteral(", "));
}

} // namespace

CEditCommands::CEditCommands(QWidget& window, EditorContents& contents, CChannelGrid& grid,
                             CSettingsPanel& panel, Hooks hooks)
    : QObject(&window), window_(window), contents_(contents), grid_(grid), panel_(panel),
      hooks_(std::move(hooks)), history_(contents) {
    using Keys = QList<QKeySequence>;
    MakeAction(Command::Undo, QStringLiteral("&Undo"), {QKeySequence::Undo},
               QStringLiteral("Undo the last change"), &CEditCommands::Undo);
    // Redo answers to two keys, and the first in the list becomes the action's primary shortcut.
    MakeAction(
        Command::Redo, QStringLiteral("&Redo"),
        Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        QStringLiteral("Redo the change last undone"), &CEditCommands::Redo);
    MakeAction(Command::Cut, QStringLiteral("Cu&t"), {QKeySequence(Qt::CTRL | Qt::Key_X)},
               QStringLiteral("Copy the selected cells and empty them"), &CEditCommands::Cut);
    MakeAction(Command::Copy, QStringLiteral("&Copy"), {QKeySequence(Qt::CTRL | Qt::Key_C)},
               QStringLiteral("Copy the selected cells; whole channels also as CHIRP CSV"),
               &CEditCommands::Copy);
    MakeAction(Command::Paste, QStringLiteral("&Paste"), {QKeySequence(Qt::CTRL | Qt::Key_V)},
               QStringLiteral("Paste cells, or channels from CHIRP or a spreadsheet, at the "
                              "selected channel"),
               &CEditCommands::Paste);
    MakeAction(Command::Clear, QStringLiteral("C&lear"), {QKeySequence(Qt::Key_Delete)},
               QStringLiteral("Empty the selected cells"), &CEditCommands::Clear);
    MakeAction(Command::InsertChannel, QStringLiteral("&Insert Channel"),
               {QKeySequence(Qt::Key_Insert)},
               QStringLiteral("Insert an empty channel; the channels below move down"),
               &CEditCommands::InsertChannel);
    MakeAction(Command::DeleteChannels, QStringLiteral("&Delete Channels"),
               {QKeySequence(Qt::CTRL | Qt::Key_Delete)},
               QStringLiteral("Delete the selected channels; the channels below move up"),
               &CEditCommands::DeleteChannels);
    // Ctrl+Up and Ctrl+Down already leave a frequency cell's editor; Shift makes them move.
    MakeAction(Command::MoveUp, QStringLiteral("Move &Up"),
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)},
               QStringLiteral("Move the selected channels up one place"), &CEditCommands::MoveUp);
    MakeAction(Command::MoveDown, QStringLiteral("Move Do&wn"),
               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)},
               QStringLiteral("Move the selected channels down one place"),
               &CEditCommands::MoveDown);

    // The table's commands act on its cells, so their keys work while the table has focus;
    // Undo and Redo work anywhere in the window.
    for (const auto& [command, action] : actions_) {
        // Undo and Redo keep the default window-wide shortcut context. Every other action is
        // scoped to the table and its children, so Delete typed in a settings box does not clear
        // cells.
        if (command == Command::Undo || command == Command::Redo) {
            window_.addAction(action);
        } else {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            grid_.addAction(action);
        }
    }

    // The context menu holds the same action objects as the Edit menu, so enabled states and tool
    // tips stay in step across both.
    contextMenu_ = new QMenu(&grid_);
    contextMenu_->setAccessibleName(QStringLiteral("Channel commands"));
    for (const Command command : {Command::Cut, Command::Copy, Command::Paste, Command::Clear}) {
        contextMenu_->addAction(Action(command));
    }
    contextMenu_->addSeparator();
    for (const Command command :
         {Command::InsertChannel, Command::DeleteChannels, Command::MoveUp, Command::MoveDown}) {
        contextMenu_->addAction(Action(command));
    }
    grid_.setContextMenuPolicy(Qt::CustomContextMenu);
    // The request arrives in viewport coordinates and is mapped to the screen before the menu
    // opens.
    connect(&grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(grid_.viewport()->mapToGlobal(at)); });
    // The Menu key reaches the table as a context menu event; Shift+F10 is the other key.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &grid_);
    menuKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QRect cell = grid_.visualRect(grid_.currentIndex());
        // With no current cell, the menu opens at the viewport's top-left corner.
        const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
        ShowContextMenu(grid_.viewport()->mapToGlobal(at));
    });

    // Every change made in the table or the panel becomes a step.
    connect(&grid_.Model(), &QAbstractItemModel::dataChanged, this,
            [this] { OnEdited("Edit cell", false); });
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const auto setting = static_cast<Setting>(i);
        connect(panel_.List(setting), &QComboBox::currentIndexChanged, this,
                [this, setting] { OnEdited(std::string(SettingLabel(setting)), false); });
    }
    // This is the only edit recorded with merge set. Every other source records a separate step.
    connect(panel_.RadioIdBox(), &QLineEdit::textChanged, this,
            [this] { OnEdited("Radio ID", true); });
    // Sets the initial enabled states and tool tips before any step exists.
    UpdateState();
}

// Creates an action owned by this object, with its keys, a tool tip of the form "tip (keys)", and
// the same tip as status and what's-this text. The object name is the menu text without its
// mnemonic ampersand, so "Cu&t" gives "Cut". The triggered signal calls the given member function,
// and the action is stored under its command.
QAction* CEditCommands::MakeAction(Command command, const QString& text,
                                   const QList<QKeySequence>& keys, const QString& tip,
                                   void (CEditCommands::*handler)()) {
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    QString name = text;
    name.remove(QLatin1Char('&'));
    action->setToolTip(QStringLiteral("%1 (%2)").arg(tip, ShortcutsText(keys)));
    action->setStatusTip(tip);
    action->setWhatsThis(tip);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    actions_[command] = action;
    return action;
}

QAction* CEditCommands::Action(Command command) const {
    return actions_.at(command);
}

// Builds the Edit menu from the shared actions and inserts it before the bar's second entry. If
// the bar has one entry or none, insertMenu gets null and the menu is appended.
QMenu* CEditCommands::AddMenu(QMenuBar& bar) {
    auto* menu = new QMenu(QStringLiteral("&Edit"), &bar);
    menu->setAccessibleName(QStringLiteral("Edit"));
    menu->setToolTipsVisible(true);
    menu->addAction(Action(Command::Undo));
    menu->addAction(Action(Command::Redo));
    menu->addSeparator();
    for (const Command command : {Command::Cut, Command::Copy, Command::Paste, Command::Clear}) {
        menu->addAction(Action(command));
    }
    menu->addSeparator();
    for (const Command command :
         {Command::InsertChannel, Command::DeleteChannels, Command::MoveUp, Command::MoveDown}) {
        menu->addAction(Action(command));
    }
    const QList<QAction*> menus = bar.actions();
    bar.insertMenu(menus.size() > 1 ? menus[1] : nullptr, menu);
    contextMenu_->setToolTipsVisible(true);
    return menu;
}

void CEditCommands::StartHistory() {
    history_.Reset(contents_);
    UpdateState();
}

// Any pending difference is recorded first under the label "Edit", so the saved mark lands on a
// step that matches the contents being saved.
void CEditCommands::MarkSaved() {
    history_.Record(contents_, "Edit");
    history_.MarkSaved();
    UpdateState();
}

void CEditCommands::RecordChange(const std::string& label) {
    history_.Record(contents_, label);
    UpdateState();
}

// Ignored while AfterChange redraws, because the model and panel signals raised by that redraw
// reflect a change the command records itself.
void CEditCommands::OnEdited(const std::string& label, bool merge) {
    if (applying_) {
        return;
    }
    history_.Record(contents_, label, merge);
    UpdateState();
}

// Returns true when the caller may go on: nothing was modified, the changes were saved, or they
// were discarded. Returns false on Cancel, on Escape, or when the save hook is missing or fails.
// The open editor is closed and recorded first, so a cell still being typed counts as a change.
bool CEditCommands::MaybeSave() {
    grid_.EndEditing();
    OnEdited("Edit cell", false);
    if (!history_.Modified()) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kAppTitle),
                    QStringLiteral("Save changes?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
    box.setAccessibleName(QStringLiteral("Save changes?"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return hooks_.save && hooks_.save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void CEditCommands::SetEditable(bool editable) {
    editable_ = editable;
    UpdateState();
}

void CEditCommands::UpdateState() {
    const bool modified = history_.Modified();
    Action(Command::Undo)->setEnabled(editable_ && history_.CanUndo());
    Action(Command::Redo)->setEnabled(editable_ && history_.CanRedo());
    // The tips name the step that Undo or Redo would take back or do again.
    const auto tip = [](QAction* action, const QString& what) {
        action->setToolTip(QStringLiteral("%1 (%2)").arg(what, ShortcutsText(action->shortcuts())));
    };
    // With nothing to undo, the tip falls back to the status tip, which is the plain description
    // given to MakeAction.
    tip(Action(Command::Undo), history_.CanUndo()
                                   ? QStringLiteral("Undo %1").arg(ToQString(history_.UndoLabel()))
                                   : Action(Command::Undo)->statusTip());
    tip(Action(Command::Redo), history_.CanRedo()
                                   ? QStringLiteral("Redo %1").arg(ToQString(history_.RedoLabel()))
                                   : Action(Command::Redo)->statusTip());
    for (const Command command :
         {Command::Cut, Command::Paste, Command::Clear, Command::InsertChannel,
          Command::DeleteChannels, Command::MoveUp, Command::MoveDown}) {
        Action(command)->setEnabled(editable_);
    }
    Action(Command::Copy)->setEnabled(true); // reading the table changes nothing
    // ModifiedChanged fires only when the modified state flips, not on every step.
    if (modified != lastModified_) {
        lastModified_ = modified;
        emit ModifiedChanged(modified);
    }
}

// Returns the bounding box of every selected cell, or of the current cell when nothing is
// selected, and nothing when neither exists. A scattered selection in model rows 2 and 7 yields
// rows 2 to 7 and everything between. Model rows become channels one higher, so row 2 is channel
// 3, while columns carry over unchanged.
std::optional<CellRange> CEditCommands::SelectedRange() const {
    const QModelIndexList selected =
        grid_.selectionModel() ? grid_.selectionModel()->selectedIndexes() : QModelIndexList();
    QModelIndexList cells = selected;
    if (cells.isEmpty() && grid_.currentIndex().isValid()) {
        cells << grid_.currentIndex();
    }
    if (cells.isEmpty()) {
        return std::nullopt;
    }
    int top = cells.front().row(), bottom = top;
    int left = cells.front().column(), right = left;
    for (const QModelIndex& index : cells) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    return CellRange{static_cast<std::size_t>(top) + 1, static_cast<std::size_t>(bottom) + 1,
                     static_cast<Column>(left), static_cast<Column>(right)};
}

// Reverses SelectedRange: channels go back to 0-based model rows, the first cell becomes current,
// and the rectangle replaces the old selection. An invalid range leaves the selection as it is.
void CEditCommands::SelectRange(const CellRange& range) {
    if (!range.Valid()) {
        return;
    }
    const QAbstractItemModel& model = grid_.Model();
    const QModelIndex first =
        model.index(static_cast<int>(range.firstChannel) - 1, static_cast<int>(range.firstColumn));
    const QModelIndex last =
        model.index(static_cast<int>(range.lastChannel) - 1, static_cast<int>(range.lastColumn));
    grid_.setCurrentIndex(first);
    grid_.selectionModel()->select(QItemSelection(first, last),
                                   QItemSelectionModel::ClearAndSelect);
}

// applying_ is held around the showContents hook so the signals from redrawing the table and panel
// record nothing. The change is then recorded once under the given label.
void CEditCommands::AfterChange(const std::string& label) {
    applying_ = true;
    if (hooks_.showContents) {
        hooks_.showContents();
    }
    applying_ = false;
    history_.Record(contents_, label);
    UpdateState();
}

void CEditCommands::Undo() {
    grid_.EndEditing();
    // A cell still being edited is recorded as its own step first, so Undo takes back that edit
    // rather than the one before it.
    OnEdited("Edit cell", false);
    if (!editable_ || !history_.Undo(contents_)) {
        return;
    }
    AfterChange({});
}

void CEditCommands::Redo() {
    grid_.EndEditing();
    if (!editable_ || !history_.Redo(contents_)) {
        return;
    }
    AfterChange({});
}

void CEditCommands::Copy() {
    grid_.EndEditing();
    const auto range = SelectedRange();
    if (!range) {
        return;
    }
    // Copy runs even when editing is off, since it only reads contents_. The clipboard gets the
    // tabbed text, the cell block for pasting back here, and CSV when there is any.
    const ClipboardTexts texts = CopyCells(contents_, *range);
    auto* data = new QMimeData;
    data->setText(ToQString(texts.tabbed));
    data->setData(kCellBlockMimeType, QByteArray::fromStdString(texts.cells));
    if (!texts.csv.empty()) {
        data->setData(kCsvMimeType, QByteArray::fromStdString(texts.csv));
    }
    QApplication::clipboard()->setMimeData(data);
    if (hooks_.status) {
        // The status line gets empty text unless whole channels were copied and CSV could not be
        // made; in that case it shows the reason.
        hooks_.status(texts.csvProblem.empty() || !range->WholeRows()
                          ? QString()
                          : QStringLiteral("Copied as cell texts only, not as CSV: %1")
                                .arg(ToQString(texts.csvProblem)));
    }
}

void CEditCommands::Cut() {
    // Checked here as well, because Copy alone does not test editable_ and would replace the
    // clipboard without clearing anything.
    if (!editable_) {
        return;
    }
    Copy();
    Clear();
}

void CEditCommands::Clear() {
    grid_.EndEditing();
    const auto range = SelectedRange();
    if (!editable_ || !range) {
        return;
    }
    ClearCells(contents_, *range);
    AfterChange("Clear");
}

void CEditCommands::Paste() {
    grid_.EndEditing();
    const auto range = SelectedRange();
    if (!editable_ || !range) {
        return;
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr) {
        return;
    }
    PasteResult result;
    std::optional<CellBlock> block;
    // This program's own cell block is tried first, then CSV, then plain text. A cell block that
    // fails to decode falls through to the CSV or text formats.
    if (data->hasFormat(kCellBlockMimeType)) {
        block = DecodeCellBlock(data->data(kCellBlockMimeType).toStdString());
    }
    if (block) {
        result = PasteCellBlock(contents_, *block, *range);
    } else if (data->hasFormat(kCsvMimeType)) {
        result = PasteText(contents_, data->data(kCsvMimeType).toStdString(), *range);
    } else {
        result = PasteText(contents_, ToStdString(data->text()), *range);
    }
    // contents_ is replaced only when something was pasted without error. The result is reported
    // in every case.
    if (!result.error && result.pasted > 0) {
        contents_ = result.contents;
        AfterChange("Paste");
        SelectRange(result.changed);
    }
    ShowPasteResult(result);
}

// Shows the error, or a count such as "Pasted 3 of 5 channels." followed by the problems, when
// some items were skipped. It shows nothing when everything offered was pasted without problems.
void CEditCommands::ShowPasteResult(const PasteResult& result) {
    QString text;
    if (result.error) {
        text = ToQString(*result.error);
    } else if (!result.problems.empty() || result.pasted < result.offered) {
        text = QStringLiteral("Pasted %1 of %2 %3.")
                   .arg(result.pasted)
                   .arg(result.offered)
                   .arg(result.channels ? QStringLiteral("channels") : QStringLiteral("cells"));
        if (!result.problems.empty()) {
            text += QLatin1Char('\n') + ToQString(JoinLimited(result.problems));
        }
    }
    if (text.isEmpty()) {
        return;
    }
    ShowOutcome(&window_, QMessageBox::Information, QStringLiteral("Paste"), text);
}

void CEditCommands::InsertChannel() {
    grid_.EndEditing();
    const auto range = SelectedRange();
    if (!editable_ || !range) {
        return;
    }
    // A returned message means the insert was refused; it is shown, and no step is recorded.
    if (const auto refusal = velmar::InsertChannel(contents_, range->firstChannel)) {
        ShowNotify(&window_, ToQString(*refusal));
        return;
    }
    AfterChange("Insert Channel");
    SelectRange(ChannelRows(range->firstChannel, range->firstChannel));
}

void CEditCommands::DeleteChannels() {
    grid_.EndEditing();
    const auto range = SelectedRange();
    if (!editable_ || !range) {
        return;
    }
    velmar::DeleteChannels(contents_, range->firstChannel, range->lastChannel);
    AfterChange("Delete Channels");
    // The selection goes to the first deleted position, which now holds whichever channel moved up
    // into it.
    SelectRange(ChannelRows(range->firstChannel, range->firstChannel));
}

void CEditCommands::MoveUp() {
    grid_.EndEditing();
    const auto range = SelectedRange();
    // A false result from MoveChannels means nothing moved, so no step is recorded.
    if (!editable_ || !range ||
        !MoveChannels(contents_, range->firstChannel, range->lastChannel, true)) {
        return;
    }
    AfterChange("Move Up");
    // The selection follows the moved block, keeping its columns; channels 4–6, for example,
    // become 3–5.
    SelectRange(
        {range->firstChannel - 1, range->lastChannel - 1, range->firstColumn, range->lastColumn});
}

void CEditCommands::MoveDown() {
    grid_.EndEditing();
    const auto range = SelectedRange();
    if (!editable_ || !range ||
        !MoveChannels(contents_, range->firstChannel, range->lastChannel, false)) {
        return;
    }
    AfterChange("Move Down");
    // Channels 4–6, for example, become 5–7 after a move down.
    SelectRange(
        {range->firstChannel + 1, range->lastChannel + 1, range->firstColumn, range->lastColumn});
}

// exec blocks until the menu closes or one of its actions is chosen.
void CEditCommands::ShowContextMenu(const QPoint& at) {
    contextMenu_->exec(at);
}

} // namespace velmar
