/*
 * Drives the main window, CVelmarDlg, through its edit commands as a user would: keyboard
 * shortcuts, the context menu, clipboard copy and paste, undo and redo, and the prompt about
 * unsaved changes. Each test calls Window() to build a fresh window at a permission level, load
 * the sample image and focus the table. cleanup() restarts the edit history, so no Save question
 * blocks teardown, and then destroys the window. A local BoxAnswerer polls for the active modal
 * message box, keeps its text and buttons, and clicks a chosen answer. A title ending in ' *' is
 * how the tests read the unsaved-changes mark.
 */
#include "EditCommands.h"

#include "SettingsPanel.h"
#include "UiTestSupport.h"
#include "VelmarDlg.h"
#include "data/ChannelCsv.h"
#include "grid/ChannelDelegate.h"
#include "grid/ChannelGrid.h"
#include "grid/ChannelModel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <memory>

using namespace velmar;
using Command = CEditCommands::Command;

namespace {

// The window title when there are no unsaved changes; Marked() compares the title against this
// plus ' *'.
const QString kCaption = QStringLiteral("About Tervane T10 (For outside the USA and Canada)");

// Answers each message box with the given button and keeps its text.
class BoxAnswerer : public QObject {
  public:
    // Every 20 ms it looks at the active modal widget. A box already answered (last_) is skipped,
    // so each box is recorded once even if it stays visible for a moment after the click.
    explicit BoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box == last_) {
                return;
            }
            last_ = box;
            // texts keeps every box seen, while buttons holds the standard buttons of the latest
            // box only.
            texts << box->text();
            buttons.clear();
            for (QAbstractButton* button : box->buttons()) {
                buttons << box->standardButton(button);
            }
            // When the box lacks the chosen button, its first button is clicked instead, so no box
            // stays open and blocks the test.
            QAbstractButton* button = box->button(answer_);
            if (button == nullptr) {
                button = box->buttons().front();
            }
            button->click();
        });
        timer_.start();
    }
    QStringList texts;
    QList<QMessageBox::StandardButton> buttons;

  private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
    // The QPointer clears itself when the box is deleted, so a later box created at the same
    // address is not taken for the one already answered.
    QPointer<QMessageBox> last_;
};

} // namespace

class EditCommandsTest : public QObject {
    Q_OBJECT
  private:
    // The settings folder for the whole run.
    QTemporaryDir config_;
    std::unique_ptr<CVelmarDlg> window_;

    // Builds a new window at the given level and discards the previous one. New() runs before
    // OpenFile loads the sample image, so loading starts from empty contents. A window that does
    // not become active only draws a warning, because Keys reactivates it before typing.
    CVelmarDlg& Window(char level = '1') {
        window_ = std::make_unique<CVelmarDlg>();
        window_->ApplyLevel(level);
        window_->New();
        window_->OpenFile(VELMAR_SAMPLE_BIN);
        window_->show();
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get())) {
            qWarning("window not active");
        }
        // Focus is put on the table so typed keys reach the grid and its shortcuts.
        window_->Grid()->setFocus();
        return *window_;
    }
    CEditCommands& Edit() { return window_->Edit(); }
    CChannelGrid& Grid() { return *window_->Grid(); }
    // Channels count from 1 and model rows from 0, so channel 3 is row 2.
    QModelIndex Cell(std::size_t channel, Column column) {
        return Grid().Model().index(static_cast<int>(channel) - 1, static_cast<int>(column));
    }
    // Selects whole channels, for example channels 1 to 3.
    void SelectChannels(std::size_t first, std::size_t last) {
        Edit().SelectRange(ChannelRows(first, last));
    }
    // Keys as typed into the focused widget (the table unless a test moved the focus).
    void Keys(QKeySequence keys) {
        // A message box that just closed may leave no window active, and shortcuts need one.
        if (QApplication::activeWindow() != window_.get()) {
            window_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        }
        // Keys go to the focused widget, or to the grid when nothing has focus. processEvents then
        // lets triggered actions run before the caller checks results.
        QWidget* focus = QApplication::focusWidget();
        QTest::keySequence(focus != nullptr ? focus : &Grid(), keys);
        QApplication::processEvents();
    }
    bool Marked() const { return window_->windowTitle() == kCaption + QStringLiteral(" *"); }

  private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Set before any window is built, so every window reads its settings from config_.
        qputenv("VELMAR_CONFIG_DIR", config_.path().toUtf8());
        // The port setting names a path inside config_ that does not exist.
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }

    void cleanup() {
        if (window_) {
            window_->Edit().StartHistory(); // no question when the window goes
        }
        window_.reset();
    }

    // Checks that the Edit menu comes right after File. For each edit command it checks the key
    // list, joined with ', ' when there are several (Redo has two), a tooltip that mentions the
    // first key, an object name, and that the action sits in the Edit menu.
    void editMenuFollowsFileWithNamesKeysAndTips() {
        CVelmarDlg& window = Window();
        const QList<QAction*> menus = window.menuBar()->actions();
        // The File caption has two leading blanks, and the comparison keeps them.
        QCOMPARE(menus.at(0)->text(), QStringLiteral("  &File"));
        QCOMPARE(menus.at(1)->text(), QStringLiteral("&Edit"));
        QCOMPARE(menus.at(1)->menu()->accessibleName(), QStringLiteral("Edit"));
        const struct {
            Command command;
            const char* keys;
        } expected[] = {
            {Command::Undo, "Ctrl+Z"},          {Command::Redo, "Ctrl+Shift+Z, Ctrl+Y"},
            {Command::Cut, "Ctrl+X"},           {Command::Copy, "Ctrl+C"},
            {Command::Paste, "Ctrl+V"},         {Command::Clear, "Del"},
            {Command::InsertChannel, "Ins"},    {Command::DeleteChannels, "Ctrl+Del"},
            {Command::MoveUp, "Ctrl+Shift+Up"}, {Command::MoveDown, "Ctrl+Shift+Down"},
        };
        for (const auto& entry : expected) {
            QAction* action = Edit().Action(entry.command);
            QStringList keys;
            for (const QKeySequence& key : action->shortcuts()) {
                keys << key.toString();
            }
            QCOMPARE(keys.join(QStringLiteral(", ")), QString::fromLatin1(entry.keys));
            // keys.front() is the text of the first shortcut, for example 'Ctrl+Shift+Z' for Redo.
            QVERIFY2(action->toolTip().contains(keys.front()), qPrintable(action->toolTip()));
            QVERIFY(!action->objectName().isEmpty());
            QVERIFY(menus.at(1)->menu()->actions().contains(action));
        }
        // The file and transfer commands have their keys too.
        QCOMPARE(window.Command(CVelmarDlg::ID_FILE_NEW)->shortcut(), QKeySequence("Ctrl+N"));
        QCOMPARE(window.Command(CVelmarDlg::ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(window.Command(CVelmarDlg::ID_FILE_SAVE)->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(window.Command(CVelmarDlg::ID_FILE_PRINT)->shortcut(), QKeySequence("Ctrl+P"));
        QCOMPARE(window.Command(CVelmarDlg::ID_PROGRAM_READ)->shortcut(), QKeySequence("Ctrl+R"));
        QCOMPARE(window.Command(CVelmarDlg::ID_PROGRAM_WRITE)->shortcut(),
                 QKeySequence("Ctrl+Shift+W"));
    }

    // Three kinds of change make three history steps: a model cell, a panel list, and typed Radio
    // ID text. Three undos return to the loaded contents and clear the mark. Three redos
    // (Ctrl+Shift+Z once, then Ctrl+Y twice) restore the edited contents and the mark.
    void everyKindOfEditUndoesAndRedoesFromTheKeyboard() {
        CVelmarDlg& window = Window();
        const EditorContents start = window.Contents();
        QVERIFY(!Marked());
        QVERIFY(!Edit().Action(Command::Undo)->isEnabled());

        // A cell, as the cell editor ends its edit.
        const bool low = start.Cell(3, Column::Power) == "Low";
        // Sets the opposite of channel 3's current power, so the set is always a real change.
        Grid().Model().setData(Cell(3, Column::Power),
                               low ? QStringLiteral("High") : QStringLiteral("Low"));
        QVERIFY(Marked());
        // A panel list and the Radio ID (typing is one step).
        window.Panel()->List(Setting::SquelchLevel)->setCurrentIndex(0);
        QLineEdit* id = window.Panel()->RadioIdBox();
        id->clear();
        // Four keystrokes into the Radio ID box count as a single step, which the Steps() count of
        // 3 confirms.
        QTest::keyClicks(id, QStringLiteral("4242"));
        const EditorContents edited = window.Contents();
        QCOMPARE(edited.radioId, std::string("4242"));
        QCOMPARE(Edit().History().Steps(), std::size_t{3});

        Grid().setFocus();
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(window.Contents().radioId, start.radioId);
        QCOMPARE(id->text(), QString::fromStdString(start.radioId)); // the panel shows it
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(window.Contents(), start);
        // Back at the loaded contents, the title carries no mark again.
        QVERIFY(!Marked());
        QCOMPARE(Grid().Model().data(Cell(3, Column::Power)).toString(),
                 QString::fromStdString(start.Cell(3, Column::Power)));

        Keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(window.Contents(), edited);
        QVERIFY(Marked());
        QCOMPARE(window.Panel()->List(Setting::SquelchLevel)->currentIndex(), 0);

        // Import CSV is one step.
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("one.csv"));
        {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One CSV row for Location 1, under the program's own header line.
            file.write(QByteArray(kChannelCsvHeader.data()) +
                       "\n1,,446.006250,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,"
                       "High,,,,,\n");
        }
        // Any box the import shows is confirmed with Ok, so the call does not block.
        BoxAnswerer answers(QMessageBox::Ok);
        window.ImportCsvFile(csv.toStdString());
        // The import's effect shows in channel 2's RX frequency. A single Ctrl+Z then restores
        // edited exactly, so the whole import was one step.
        QCOMPARE(window.Contents().Cell(2, Column::RxFreq), std::string());
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(window.Contents(), edited);
    }

    void copyAndPasteChannelsThroughTheClipboard() {
        CVelmarDlg& window = Window();
        const EditorContents start = window.Contents();
        SelectChannels(1, 3);
        Keys(QKeySequence(Qt::CTRL | Qt::Key_C));
        // Copy puts three forms on the clipboard: CSV under text/csv, tab-separated plain text for
        // spreadsheets, and the grid's own cell-block format.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data != nullptr);
        QVERIFY(data->hasFormat(QStringLiteral("text/csv")));
        QVERIFY(data->data(QStringLiteral("text/csv")).startsWith("Location,Name,Frequency,"));
        QVERIFY(data->text().startsWith(QStringLiteral("Location\tName\tFrequency\t")));
        QVERIFY(data->hasFormat(kCellBlockMimeType));

        // Into channels 20-22, every cell as it was.
        SelectChannels(20, 20);
        // With only channel 20 selected, the three copied rows fill channels 20 to 22 (rows[19] to
        // rows[21]), and the pasted range becomes the selection.
        Keys(QKeySequence(Qt::CTRL | Qt::Key_V));
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(window.Contents().rows[19 + i], start.rows[i]);
        }
        QCOMPARE(*Edit().SelectedRange(), ChannelRows(20, 22));
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(window.Contents(), start);

        // From a spreadsheet: only tab-separated text, one row the radio cannot hold.
        auto* sheet = new QMimeData;
        sheet->setText(
            QStringLiteral("Location\tName\tFrequency\tDuplex\tOffset\tMode\tTStep\tPower\n"
                           "1\tA\t446.006250\t\t0.000000\tNFM\t12.50\t0.5W\n"
                           "2\tB\t146.520000\t\t0.000000\tFM\t5.00\t5.0W\n"
                           "3\tC\t462.562500\t+\t5.000000\tFM\t25.00\tHigh\n"));
        // QClipboard takes ownership of the QMimeData.
        QApplication::clipboard()->setMimeData(sheet);
        BoxAnswerer answers(QMessageBox::Ok);
        SelectChannels(30, 30);
        Keys(QKeySequence(Qt::CTRL | Qt::Key_V));
        // 446.006250 is stored as '446.00625', and power 0.5W as 'Low'. On channel 31, 462.5625
        // with the '+' offset of 5 gives a TX frequency of 467.56250.
        QCOMPARE(window.Contents().Cell(30, Column::RxFreq), std::string("446.00625"));
        QCOMPARE(window.Contents().Cell(30, Column::Power), std::string("Low"));
        QCOMPARE(window.Contents().Cell(31, Column::TxFreq), std::string("467.56250"));
        QCOMPARE(window.Contents().rows[31], start.rows[31]);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.front().startsWith(QStringLiteral("Pasted 2 of 3 channels.\n"
                                                                 "Line 3 (Location 2): ")),
                 qPrintable(answers.texts.front()));
    }

    void cutClearAndTheListKeysInTheTable() {
        CVelmarDlg& window = Window();
        const EditorContents start = window.Contents();
        QVERIFY(!IsEmptyChannel(start.rows[0]));

        // Delete empties the selected cells; Ctrl+X copies them first.
        Edit().SelectRange({1, 2, Column::Step, Column::Power});
        // SelectRange takes first and last channel, then first and last column: here channels 1 to
        // 2, from Step through Power. Delete empties only those cells and leaves the RX frequency.
        Keys(QKeySequence(Qt::Key_Delete));
        QCOMPARE(window.Contents().Cell(1, Column::Step), std::string());
        QCOMPARE(window.Contents().Cell(2, Column::Power), std::string());
        QCOMPARE(window.Contents().Cell(1, Column::RxFreq), start.Cell(1, Column::RxFreq));
        Edit().SelectRange({3, 3, Column::Scan, Column::Scan});
        // Cut empties channel 3's Scan cell and leaves its old text on the clipboard.
        Keys(QKeySequence(Qt::CTRL | Qt::Key_X));
        QCOMPARE(window.Contents().Cell(3, Column::Scan), std::string());
        QCOMPARE(QApplication::clipboard()->text().trimmed(),
                 QString::fromStdString(start.Cell(3, Column::Scan)));

        // The baseline after the cell edits; the insert, move and delete that follow must return
        // to it.
        EditorContents expected = window.Contents();
        // Insert at channel 2 (channel 32 of the sample is empty).
        QVERIFY(IsEmptyChannel(expected.rows[31]));
        SelectChannels(2, 2);
        // Inserting at channel 2 shifts the channels below it down by one. The new empty channel
        // is at index 1 and the old channel 2 at index 2. This needs channel 32 to be empty, as
        // the refusal further down shows.
        Keys(QKeySequence(Qt::Key_Insert));
        QVERIFY(IsEmptyChannel(window.Contents().rows[1]));
        QCOMPARE(window.Contents().rows[2], expected.rows[1]);
        // Ctrl+Shift+Down moves channel 1 down, Ctrl+Shift+Up back.
        SelectChannels(1, 1);
        Keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
        QCOMPARE(window.Contents().rows[1], expected.rows[0]);
        // The selection moves with the channel, to channel 2.
        QCOMPARE(*Edit().SelectedRange(), ChannelRows(2, 2));
        Keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
        QCOMPARE(window.Contents().rows[0], expected.rows[0]);
        // Ctrl+Delete removes the inserted channel again.
        SelectChannels(2, 2);
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Delete));
        QCOMPARE(window.Contents(), expected);

        // With channel 32 in use, Insert is refused with a reason.
        window.Contents().rows[31] = start.rows[0];
        // Channel 32 is filled directly in the contents, and RecordChange then registers that as a
        // history step.
        Edit().RecordChange("test");
        BoxAnswerer answers(QMessageBox::Ok);
        SelectChannels(1, 1);
        Keys(QKeySequence(Qt::Key_Insert));
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(answers.texts.front().contains(QStringLiteral("Channel 32 is not empty")));

        // Every step undoes back to the start.
        for (int i = 0; i < 20 && Edit().Action(Command::Undo)->isEnabled(); ++i) {
            Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        }
        QCOMPARE(window.Contents(), start);
    }

    // Checks the menu items in order, with '|' for separators. The same menu must then open on
    // Shift+F10, on a keyboard context-menu event at the current cell, and on a mouse event at
    // (20, 20) in the viewport.
    void contextMenuOpensFromTheMouseAndTheKeyboard() {
        Window();
        QMenu* menu = Edit().ContextMenu();
        QStringList items;
        for (QAction* action : menu->actions()) {
            items << (action->isSeparator() ? QStringLiteral("|")
                                            : QString(action->text()).remove(QLatin1Char('&')));
        }
        QCOMPARE(items.join(','), QStringLiteral("Cut,Copy,Paste,Clear,|,Insert Channel,"
                                                 "Delete Channels,Move Up,Move Down"));
        // The 50 ms timer is armed before request() runs. When it fires it records whether the
        // menu is the active popup, takes a screenshot and closes the menu, which lets request()
        // return with shown set.
        const auto opensOn = [&](const std::function<void()>& request) {
            bool shown = false;
            QTimer::singleShot(50, menu, [&] {
                shown = QApplication::activePopupWidget() == menu;
                test::ScreenshotWithBox(window_.get(), menu, QStringLiteral("context-menu"));
                menu->close();
            });
            request();
            return shown;
        };
        // The current cell gives the keyboard requests a place to open at.
        Grid().setCurrentIndex(Cell(4, Column::Step));
        QVERIFY(opensOn([&] { Keys(QKeySequence(Qt::SHIFT | Qt::Key_F10)); }));
        QVERIFY(opensOn([&] {
            const QPoint at = Grid().visualRect(Grid().currentIndex()).center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, at,
                                    Grid().viewport()->mapToGlobal(at));
            QApplication::sendEvent(Grid().viewport(), &event);
        }));
        QVERIFY(opensOn([&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                    Grid().viewport()->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(Grid().viewport(), &event);
        }));
    }

    void unsavedChangesAreMarkedAndAskedFor() {
        CVelmarDlg& window = Window();
        // A copy of the sample the window may save over.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("copy.bin"));
        // A copy, so that saving writes over a temporary file rather than the sample.
        QVERIFY(QFile::copy(QStringLiteral(VELMAR_SAMPLE_BIN), path));
        window.OpenFile(path.toStdString());
        QVERIFY(!Marked());
        Grid().Model().setData(Cell(1, Column::Scan), QStringLiteral("Del"));
        QVERIFY(Marked());
        const EditorContents edited = window.Contents();

        // Cancel keeps everything as it is, for each command that would drop the editor.
        for (const auto id : {CVelmarDlg::ID_FILE_NEW, CVelmarDlg::ID_FILE_OPEN,
                              CVelmarDlg::ID_FILE_OPEN_BACKUP, CVelmarDlg::ID_PROGRAM_READ}) {
            BoxAnswerer cancel(QMessageBox::Cancel);
            window.Command(id)->trigger();
            QCOMPARE(cancel.texts, QStringList{QStringLiteral("Save changes?")});
            QCOMPARE(cancel.buttons.size(), 3);
            QVERIFY(cancel.buttons.contains(QMessageBox::Save));
            QVERIFY(cancel.buttons.contains(QMessageBox::Discard));
            QCOMPARE(window.Contents(), edited);
        }
        {
            BoxAnswerer cancel(QMessageBox::Cancel);
            // Logout asks as well; while Cancel is the answer, close() returns false and the
            // window stays.
            window.Logout();
            QCOMPARE(cancel.texts.size(), 1);
            QVERIFY(window.isVisible());
            QVERIFY(!window.close());
            QVERIFY(window.isVisible());
        }
        // Undoing the change is no change: nothing to ask.
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(!Marked());
        {
            BoxAnswerer none(QMessageBox::Cancel);
            // With no mark, New clears the editor and shows no box.
            window.Command(CVelmarDlg::ID_FILE_NEW)->trigger();
            QVERIFY(none.texts.isEmpty());
            QCOMPARE(window.Contents(), EditorContents{});
        }
        // Save writes the file and clears the mark; Discard goes on without saving.
        window.OpenFile(path.toStdString());
        Grid().Model().setData(Cell(1, Column::Scan), QStringLiteral("Del"));
        {
            BoxAnswerer save(QMessageBox::Save);
            // Answering Save writes copy.bin before New clears the editor, and reopening shows the
            // saved 'Del'.
            window.Command(CVelmarDlg::ID_FILE_NEW)->trigger();
            QCOMPARE(save.texts.size(), 1);
        }
        QCOMPARE(window.Contents(), EditorContents{});
        window.OpenFile(path.toStdString());
        QCOMPARE(window.Contents().Cell(1, Column::Scan), std::string("Del"));
        Grid().Model().setData(Cell(1, Column::Scan), QStringLiteral("Add"));
        // Ctrl+S saves 'Add' and clears the mark. The later 'Del' is dropped by Discard on close,
        // so reopening reads 'Add'.
        Keys(QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(!Marked());
        Grid().Model().setData(Cell(1, Column::Scan), QStringLiteral("Del"));
        {
            BoxAnswerer discard(QMessageBox::Discard);
            QVERIFY(window.close());
            QCOMPARE(discard.texts.size(), 1);
        }
        window.OpenFile(path.toStdString());
        QCOMPARE(window.Contents().Cell(1, Column::Scan), std::string("Add"));
    }

    // At level '2' every editing command is disabled and only Copy stays enabled. Calling Clear
    // and InsertChannel directly changes nothing either. Applying level '1' afterwards enables
    // editing again.
    void factoryLevelGetsNoEditingCommand() {
        CVelmarDlg& window = Window('2');
        for (const auto command : {Command::Undo, Command::Redo, Command::Cut, Command::Paste,
                                   Command::Clear, Command::InsertChannel, Command::DeleteChannels,
                                   Command::MoveUp, Command::MoveDown}) {
            QVERIFY(!Edit().Action(command)->isEnabled());
        }
        QVERIFY(Edit().Action(Command::Copy)->isEnabled());
        const EditorContents start = window.Contents();
        Edit().SelectRange(ChannelRows(1, 1));
        Edit().Clear();
        Edit().InsertChannel();
        QCOMPARE(window.Contents(), start);
        window.ApplyLevel('1');
        QVERIFY(Edit().Action(Command::Clear)->isEnabled());
    }

    void keyboardReachesMenusAndLeavesTheTable() {
        CVelmarDlg& window = Window();
        // F10 opens the first menu.
        QTimer::singleShot(0, &window, [&] { QTest::keyClick(&window, Qt::Key_F10); });
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QCOMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                 window.menuBar()->actions().front()->menu());
        QApplication::activePopupWidget()->close();
        // Alt and the underlined letter open a menu.
        QMenu* editMenu = window.menuBar()->actions().at(1)->menu();
        QTimer::singleShot(0, &window,
                           [&] { QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier); });
        QTRY_COMPARE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), editMenu);
        QTest::qWait(100);
        test::ScreenshotWithBox(&window, editMenu, QStringLiteral("edit-menu"));
        editMenu->close();
        // Alt pressed and released alone puts the focus on the menu bar.
        Grid().setFocus();
        // Alt pressed and released on its own.
        QTest::keyClick(&Grid(), Qt::Key_Alt, Qt::AltModifier);
        QTRY_VERIFY(window.menuBar()->activeAction() != nullptr);
        QTest::keyClick(window.menuBar(), Qt::Key_Escape);
        // The style must support Alt navigation of the menu bar, which the check above depends on.
        QVERIFY(window.menuBar()->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr,
                                                     window.menuBar()));

        // Ctrl+Tab and Ctrl+Shift+Tab leave the table; plain Tab stays in it.
        Grid().setFocus();
        Grid().setCurrentIndex(Cell(1, Column::RxFreq));
        // Plain Tab moves inside the table, from channel 1's RX Freq to its TX Freq.
        QTest::keyClick(&Grid(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &Grid());
        QCOMPARE(Grid().currentIndex(), Cell(1, Column::TxFreq));
        // Ctrl+Tab moves the focus out of the table and out of any of its editors.
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Tab));
        QVERIFY(QApplication::focusWidget() != &Grid());
        QVERIFY(!Grid().isAncestorOf(QApplication::focusWidget()));
        Grid().setFocus();
        Keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
        // Ctrl+Shift+Tab goes back to the CTCSS Code list, which the Tab check below shows is the
        // control just before the table.
        QCOMPARE(QApplication::focusWidget(), window.Panel()->List(Setting::CtcssCode));

        // Tab follows the panel's rows: Radio ID after Low Battery Alert, then Emg TX Time.
        CSettingsPanel* panel = window.Panel();
        panel->List(Setting::LowBatteryAlert)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), panel->RadioIdBox());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), panel->List(Setting::EmgTxTime));
        panel->List(Setting::CtcssCode)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &Grid());
    }

    // The window must fit the screen's available area; its sizes are logged and a screenshot is
    // saved.
    void windowFitsTheScreenAndCodeListsScroll() {
        CVelmarDlg& window = Window();
        const QRect room = window.screen()->availableGeometry();
        QVERIFY2(window.width() <= room.width() && window.height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(window.width())
                                .arg(window.height())
                                .arg(room.width())
                                .arg(room.height())));
        qInfo("window %dx%d, least width %d, panel width %d, screen %dx%d", window.width(),
              window.height(), window.minimumSizeHint().width(), window.Panel()->sizeHint().width(),
              room.width(), room.height());
        test::Screenshot(&window, QStringLiteral("window-fitted"));
        // The panel scrolls rather than setting the window's least width.
        QVERIFY2(window.minimumSizeHint().width() < window.Panel()->sizeHint().width(),
                 qPrintable(QString::number(window.minimumSizeHint().width())));

        // Opens the RX code editor for channel 1; the delegate's open editor must be a combo box
        // holding more than 100 codes.
        Grid().setCurrentIndex(Cell(1, Column::RxCode));
        Grid().edit(Cell(1, Column::RxCode));
        auto* combo = qobject_cast<QComboBox*>(Grid().Delegate().OpenEditor());
        QVERIFY(combo != nullptr);
        QVERIFY(combo->count() > 100);
        QCOMPARE(combo->maxVisibleItems(), 20);
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        const int rowHeight = list->sizeHintForRow(0);
        // The popup may be at most 21 rows high plus 8 px, which covers 20 visible items with room
        // for frame and margins. For example, rows of 20 px allow 428 px.
        QVERIFY2(
            list->height() <= rowHeight * 21 + 8,
            qPrintable(QStringLiteral("%1 px for rows of %2").arg(list->height()).arg(rowHeight)));
        combo->hidePopup();
        // Typing a code's first characters picks it.
        QTest::keyClicks(combo, QStringLiteral("10"));
        QVERIFY2(combo->currentText().startsWith(QStringLiteral("10")),
                 qPrintable(combo->currentText()));
        // Ends the edit so the open editor closes before cleanup.
        Grid().EndEditing();
    }
};

QTEST_MAIN(EditCommandsTest)
#include "EditCommandsTest.moc"
