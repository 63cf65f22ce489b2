#pragma once

#include "data/ChannelList.h"
#include "data/EditHistory.h"
#include "data/EditorContents.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace velmar {

class CChannelGrid;
class CSettingsPanel;
struct PasteResult;

// The Edit menu, the table's context menu and their commands: undo and redo over the editor
// contents, the clipboard, the channel list operations, and the unsaved-changes guard. The
// rules are the core's (CEditHistory, ChannelList, ChannelClipboard); this class wires them to
// the window's widgets.
class CEditCommands : public QObject {
    Q_OBJECT
  public:
    enum class Command {
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        Clear,
        InsertChannel,
        DeleteChannels,
        MoveUp,
        MoveDown,
    };

    struct Hooks {
        std::function<void()> showContents; // the editor was replaced: show it again
        std::function<bool()> save;         // the File menu's Save; true when saved
        std::function<void(const QString&)> status;
    };

    CEditCommands(QWidget& window, EditorContents& contents, CChannelGrid& grid,
                  CSettingsPanel& panel, Hooks hooks);

    // The "&Edit" menu, placed after the bar's first menu.
    QMenu* AddMenu(QMenuBar& bar);
    QMenu* ContextMenu() const { return contextMenu_; }
    QAction* Action(Command command) const;

    // New, Open and Read: a new history whose start counts as saved.
    void StartHistory();
    // The editor's contents are now in a file.
    void MarkSaved();
    // A change the window made as a whole (Import CSV), one step named label.
    void RecordChange(const std::string& label);
    bool Modified() const { return history_.Modified(); }
    const CEditHistory& History() const { return history_; }
    // When the editor changed: "Save changes?" with Save, Discard and Cancel. True when the
    // caller may go on (saved or discarded).
    bool MaybeSave();
    // Factory level: no editing command.
    void SetEditable(bool editable);

    // The selected cells as a range, or the current cell; nothing without either.
    std::optional<CellRange> SelectedRange() const;
    void SelectRange(const CellRange& range);

    void Undo();
    void Redo();
    void Copy();
    void Cut();
    void Paste();
    void Clear();
    void InsertChannel();
    void DeleteChannels();
    void MoveUp();
    void MoveDown();

  signals:
    void ModifiedChanged(bool modified);

  private:
    QAction* MakeAction(Command command, const QString& text, const QList<QKeySequence>& keys,
                        const QString& tip, void (CEditCommands::*handler)());
    void OnEdited(const std::string& label, bool merge);
    void AfterChange(const std::string& label);
    void ShowPasteResult(const PasteResult& result);
    void UpdateState();
    void ShowContextMenu(const QPoint& at);

    QWidget& window_;
    EditorContents& contents_;
    CChannelGrid& grid_;
    CSettingsPanel& panel_;
    Hooks hooks_;
    CEditHistory history_;
    std::map<Command, QAction*> actions_;
    QMenu* contextMenu_ = nullptr;
    bool editable_ = true;
    bool applying_ = false; // the editor is being replaced; its widgets' signals are no edits
    bool lastModified_ = false;
};

// The MIME type of the program's own cell blocks on the clipboard.
inline const QString kCellBlockMimeType = QStringLiteral("application/x-velmar-cells");

} // namespace velmar
