/*
 * Exercises the main editor window end to end: sign-in and logout, menus and toolbar, the channel
 * grid and settings panel, level rules, opening and saving files, printing to PDF, and serial read
 * and write against a radio simulator. initTestCase points the program's configuration at a
 * temporary folder and a port path that does not exist, so only tests that start a Simulator and
 * write its port see a radio. Most tests build their window through Window, and cleanup destroys
 * it afterwards. Modal dialogs are answered from timers that poll the active modal widget, and
 * MessageBoxAnswerer records message boxes.
 */
#include "VelmarDlg.h"

#include "SerialPortSetting.h"
#include "SettingsPanel.h"
#include "StatusLight.h"
#include "UiTestSupport.h"
#include "UserLoginDlg.h"
#include "data/FileCommands.h"
#include "data/ImageFile.h"
#include "data/Validation.h"
#include "grid/ChannelDelegate.h"
#include "grid/ChannelGrid.h"
#include "grid/ChannelModel.h"
#include "grid/FrequencyEdit.h"
#include "users/Accounts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QProcess>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using namespace velmar;
using velmar::test::MessageBoxAnswerer;
using velmar::test::Simulator;

namespace {

// Loads the build's sample image into fresh contents, the reference for what opening, reading or
// saving that file must produce. A true result from OpenImageFile is treated as failure and stops
// the whole run.
EditorContents SampleContents() {
    EditorContents contents;
    RadioImage image{};
    if (OpenImageFile(VELMAR_SAMPLE_BIN, image, contents)) {
        qFatal("sample image missing");
    }
    return contents;
}

// Channels are numbered from 1 while model rows start at 0, so channel 1 is row 0. The Column enum
// value is used directly as the column number.
QModelIndex Cell(CVelmarDlg& window, std::size_t channel, Column column) {
    return window.Grid()->Model().index(static_cast<int>(channel) - 1, static_cast<int>(column));
}

// Answers the next sign-in dialog with name and password, or cancels it when name is empty.
void AnswerLogin(QObject* context, const QString& name, const QString& password) {
    // Polls every 20 ms because the login dialog appears only inside Start or Logout, which wait
    // in its modal loop. The timer is parented to context, so it goes with that object if no
    // dialog ever comes.
    auto* timer = new QTimer(context);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, context, [timer, name, password] {
        auto* login = qobject_cast<CUserLoginDlg*>(QApplication::activeModalWidget());
        if (login == nullptr || !login->isVisible()) {
            return;
        }
        timer->deleteLater();
        timer->stop();
        if (name.isEmpty()) {
            login->reject();
            return;
        }
        // The password edit is told apart by its echo mode; every other line edit receives the
        // name.
        const auto edits = login->findChildren<QLineEdit*>();
        for (QLineEdit* edit : edits) {
            edit->setText(edit->echoMode() == QLineEdit::Password ? password : name);
        }
        login->accept();
    });
    timer->start();
}

} // namespace

class VelmarDlgTest : public QObject {
    Q_OBJECT
  private:
    // Holds the configuration folder for the whole run and is removed when the test object is
    // destroyed.
    QTemporaryDir config_;
    // Kept as a member so that cleanup destroys the window after every test, even when a check
    // returns early.
    std::unique_ptr<CVelmarDlg> window_;

    // A window as after sign-in, not yet probing.
    CVelmarDlg& Window(char level = '1') {
        // ApplyLevel defaults to '1', which levelRules shows is the level that enables User
        // Management. New gives the empty editor the tests start from.
        window_ = std::make_unique<CVelmarDlg>();
        window_->ApplyLevel(level);
        window_->New();
        window_->show();
        return *window_;
    }

  private slots:
    void initTestCase() {
        // VELMAR_CONFIG_DIR is set before any window exists, so account files and port settings
        // land in the temporary folder.
        QVERIFY(config_.isValid());
        qputenv("VELMAR_CONFIG_DIR", config_.path().toUtf8());
        // No radio anywhere unless a test names one.
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }

    void cleanup() { window_.reset(); }

    // Start returns false when the first sign-in is cancelled. When the name is typed in another
    // case it opens the window, keeps "ADMIN" as typed, applies the level '1' and starts the probe
    // timer. A later Logout clears the editor, and cancelling the sign-in that follows hides the
    // window and stops probing.
    void signInLogoutAndCancel() {
        QVERIFY(CreateAccount("Admin", '1', "secret"));
        QVERIFY(CreateAccount("Dealer", '0', "counter"));
        // Cancelling the first sign-in ends without a window.
        window_ = std::make_unique<CVelmarDlg>();
        AnswerLogin(this, QString(), QString());
        QVERIFY(!window_->Start());
        QVERIFY(!window_->isVisible());

        window_ = std::make_unique<CVelmarDlg>();
        AnswerLogin(this, QStringLiteral("ADMIN"), QStringLiteral("secret"));
        QVERIFY(window_->Start());
        QVERIFY(window_->isVisible());
        QCOMPARE(window_->UserName(), std::string("ADMIN")); // as typed
        QCOMPARE(window_->Level(), '1');
        QVERIFY(window_->Command(CVelmarDlg::ID_ACCOUNT_USER_MANAGEMENT)->isEnabled());
        QVERIFY(window_->ProbeTimer().isActive());

        // Logout empties the editor and signs in the next user with that user's level.
        window_->OpenFile(VELMAR_SAMPLE_BIN);
        AnswerLogin(this, QStringLiteral("Dealer"), QStringLiteral("counter"));
        window_->Logout();
        QVERIFY(window_->isVisible());
        QCOMPARE(window_->Level(), '0');
        QVERIFY(!window_->Command(CVelmarDlg::ID_ACCOUNT_USER_MANAGEMENT)->isEnabled());
        QCOMPARE(window_->Contents(), EditorContents{});
        QVERIFY(window_->FilePath().empty());

        // Cancelling the sign-in after Logout closes the window.
        AnswerLogin(this, QString(), QString());
        window_->Logout();
        QVERIFY(!window_->isVisible());
        QVERIFY(!window_->ProbeTimer().isActive());
    }

    void menusToolbarAndLightAsTheProgramShowsThem() {
        CVelmarDlg& window = Window();
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("About Tervane T10 (For outside the USA and Canada)"));
        QStringList menus;
        QStringList items;
        for (QAction* menu : window.menuBar()->actions()) {
            // The underlined letters (mnemonics) aside, the texts are the program's.
            menus << QString(menu->text()).remove(QLatin1Char('&'));
            for (QAction* item : menu->menu()->actions()) {
                items << (item->isSeparator() ? QStringLiteral("|")
                                              : QString(item->text()).remove(QLatin1Char('&')));
            }
            items << QStringLiteral("/");
        }
        // The leading spaces of "  File" belong to the expected text.
        QCOMPARE(menus, (QStringList{"  File", "Edit", "Program", "Options", "Account", "Logout",
                                     "About"}));
        QCOMPARE(items.join(','),
                 QStringLiteral("New,Open...,|,Save,Save as...,Import CSV...,Export CSV...,"
                                "Open backup...,|,Print...,|,Exit,/,Undo,Redo,|,Cut,Copy,Paste,"
                                "Clear,|,Insert Channel,Delete Channels,Move Up,Move Down,/,"
                                "Read,Write,Write and verify,Write to several radios...,/,"
                                "Serial Port Settings,/,Change Password,User Management,/,"
                                "Logout,/,About,/"));
        // The command ids carried in the actions' data are checked as fixed numbers for these two
        // commands.
        QCOMPARE(window.Command(CVelmarDlg::ID_FILE_NEW)->data().toInt(), 32778);
        QCOMPARE(window.Command(CVelmarDlg::ID_TOOL_WRITE)->data().toInt(), 32816);

        auto* bar = window.findChild<QToolBar*>();
        QVERIFY(bar != nullptr);
        QStringList tips;
        // Only actions with a tip and command data are counted, which leaves out separators and
        // any action without data.
        for (QAction* action : bar->actions()) {
            if (!action->isSeparator() && !action->toolTip().isEmpty() &&
                action->data().isValid()) {
                tips << action->toolTip();
            }
        }
        QCOMPARE(tips, (QStringList{"New", "Open", "Save", "Print", "Read", "Write"}));
        // The light is the last thing on the bar and starts red.
        QCOMPARE(bar->widgetForAction(bar->actions().last()), window.Light());
        QCOMPARE(window.Light()->toolTip(), QStringLiteral("Disconnect"));
        QCOMPARE(window.Light()->accessibleName(), QStringLiteral("Not connected"));
        QVERIFY(!window.Light()->Connected());
        // SetStatusLight(true) switches both the tooltip and the accessible name to "Connected".
        window.SetStatusLight(true);
        QCOMPARE(window.Light()->toolTip(), QStringLiteral("Connected"));
        QCOMPARE(window.Light()->accessibleName(), QStringLiteral("Connected"));
        test::Screenshot(&window, QStringLiteral("window-empty"));
    }

    // An empty editor still has 32 channel rows and 10 columns, and the vertical headers are
    // padded channel numbers, so row 6 reads "    7". Every panel list starts with no selection,
    // cannot be typed into, and carries its setting label as its accessible name.
    void gridAndPanelStartEmptyWithTheirHeaders() {
        CVelmarDlg& window = Window();
        CChannelModel& model = window.Grid()->Model();
        QCOMPARE(model.rowCount(), 32);
        QCOMPARE(model.columnCount(), 10);
        QStringList headers;
        for (int c = 0; c < 10; ++c) {
            headers << model.headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(headers, (QStringList{"RX Freq", "TX Freq", "  Step  ", "RX Code", "TX Code",
                                       "Power", "Busy Lock", " Scan ", "  Band ", "Priority"}));
        QCOMPARE(model.headerData(6, Qt::Vertical).toString(), QStringLiteral("    7"));
        QCOMPARE(model.Options(Column::Power), (QStringList{"High", "Low"}));
        QCOMPARE(model.Options(Column::Priority), (QStringList{"Enable", "Disable"}));
        QCOMPARE(model.Options(Column::RxCode).size(), 136);
        for (std::size_t i = 0; i < kSettingCount; ++i) {
            QComboBox* list = window.Panel()->List(static_cast<Setting>(i));
            QCOMPARE(list->currentIndex(), -1);
            QVERIFY(!list->isEditable());
            const std::string_view label = SettingLabel(static_cast<Setting>(i));
            QCOMPARE(list->accessibleName().toStdString(), std::string(label));
        }
        QCOMPARE(window.Panel()->List(Setting::CtcssCode)->itemText(0), QStringLiteral("38"));
        QCOMPARE(window.Panel()->RadioIdBox()->maxLength(), 6);
    }

    // Level '0' keeps the grid and panel editable but not User Management, and '1' enables User
    // Management. Level '2' leaves the grid enabled but read-only and disables the panel. After
    // '2', an unknown '7' only disables User Management, and the read-only grid stays.
    void levelRules() {
        CVelmarDlg& window = Window('0');
        QAction* users = window.Command(CVelmarDlg::ID_ACCOUNT_USER_MANAGEMENT);
        QVERIFY(!users->isEnabled());
        QVERIFY(window.Grid()->isEnabled());
        QVERIFY(window.Panel()->RadioIdBox()->isEnabled());
        window.ApplyLevel('1');
        QVERIFY(users->isEnabled());
        window.ApplyLevel('2');
        QVERIFY(!users->isEnabled());
        QVERIFY(window.Grid()->isEnabled()); // read-only, yet it scrolls
        QVERIFY(window.Grid()->Model().ReadOnly());
        QVERIFY(!window.Panel()->RadioIdBox()->isEnabled());
        for (std::size_t i = 0; i < kSettingCount; ++i) {
            QVERIFY(!window.Panel()->List(static_cast<Setting>(i))->isEnabled());
        }
        // Factory still opens files, and New keeps the emergency lists shut for it.
        window.OpenFile(VELMAR_SAMPLE_BIN);
        QCOMPARE(window.Contents(), SampleContents());
        QVERIFY(!window.Panel()->List(Setting::EmgRxTime)->isEnabled());
        test::Screenshot(&window, QStringLiteral("window-factory"));
        window.New();
        QVERIFY(!window.Panel()->List(Setting::EmgRxTime)->isEnabled());
        // An unknown level greys User Management only and leaves the editor as it was.
        window.ApplyLevel('7');
        QVERIFY(!users->isEnabled());
        QVERIFY(window.Grid()->Model().ReadOnly());
    }

    // Picking Enable turns the two emergency time lists on, and the contents store 1 as that
    // setting's selection.
    void emergencyCallEnablesTheTimeLists() {
        CVelmarDlg& window = Window();
        QComboBox* call = window.Panel()->List(Setting::EmergencyCall);
        call->setCurrentIndex(call->findText("Disable"));
        QVERIFY(!window.Panel()->List(Setting::EmgRxTime)->isEnabled());
        QVERIFY(!window.Panel()->List(Setting::EmgTxTime)->isEnabled());
        call->setCurrentIndex(call->findText("Enable"));
        QVERIFY(window.Panel()->List(Setting::EmgRxTime)->isEnabled());
        QCOMPARE(window.Contents().Selection(Setting::EmergencyCall), std::optional<int>(1));
    }

    // Validation runs before any file dialog, so an empty editor fails on Keypad Tone with one
    // Notify box. SaveTo with a path validates the same way, adds a second box, and creates no
    // file.
    void saveOnAnEmptyEditorShowsTheKeypadToneMessage() {
        CVelmarDlg& window = Window();
        MessageBoxAnswerer answerer;
        answerer.onBox = [&window](QMessageBox* box) {
            test::ScreenshotWithBox(&window, box, QStringLiteral("message-box"));
        };
        QVERIFY(!window.Save());
        QCOMPARE(answerer.boxes.size(), std::size_t{1});
        QCOMPARE(answerer.boxes[0].caption, QStringLiteral("Notify"));
        QCOMPARE(answerer.boxes[0].text,
                 QStringLiteral("The Keypad Tone setting is invalid [Enable / Disable]."));
        QVERIFY(window.FilePath().empty()); // no save dialog after a failed validation
        // Saving under a known name validates too, and writes nothing.
        const QString path = config_.filePath("empty.bin");
        QVERIFY(!window.SaveTo(path.toStdString()));
        QCOMPARE(answerer.boxes.size(), std::size_t{2});
        QVERIFY(!QFileInfo::exists(path));
    }

    // Opening sets the contents, path, panel and grid from the sample. After channel 2's power is
    // changed, saving writes a file of exactly 1632 bytes. New clears everything, and reopening
    // the saved file yields the changed contents.
    void openSaveRoundTripAndNew() {
        CVelmarDlg& window = Window();
        window.OpenFile(VELMAR_SAMPLE_BIN);
        QCOMPARE(window.Contents(), SampleContents());
        QCOMPARE(window.FilePath(), std::string(VELMAR_SAMPLE_BIN));
        const auto keypad = SelectedText(window.Contents(), Setting::KeypadTone);
        QCOMPARE(window.Panel()->List(Setting::KeypadTone)->currentText().toStdString(),
                 std::string(*keypad));
        // Columns fit their texts.
        const int rxWidth = window.Grid()->columnWidth(static_cast<int>(Column::RxFreq));
        QVERIFY(rxWidth >= window.Grid()->fontMetrics().horizontalAdvance(
                               QString::fromStdString(window.Contents().Cell(1, Column::RxFreq))));

        window.Grid()->Model().setData(Cell(window, 2, Column::Power), QStringLiteral("Low"));
        const QString path = config_.filePath("round.bin");
        QVERIFY(window.SaveTo(path.toStdString()));
        QCOMPARE(QFileInfo(path).size(), 1632);
        const EditorContents saved = window.Contents();

        window.New();
        QCOMPARE(window.Contents(), EditorContents{});
        QVERIFY(window.FilePath().empty());
        QCOMPARE(window.Panel()->List(Setting::KeypadTone)->currentIndex(), -1);
        QVERIFY(window.Panel()->RadioIdBox()->text().isEmpty());
        QCOMPARE(window.Grid()->Model().data(Cell(window, 1, Column::RxFreq)).toString(),
                 QString());

        window.OpenFile(path.toStdString());
        QCOMPARE(window.Contents(), saved);
        QCOMPARE(window.Contents().Cell(2, Column::Power), std::string("Low"));
    }

    // A failed open shows no box and leaves the editor empty with no path. A failed save shows one
    // box and names the path in the status bar label.
    void unreadableFileIsQuietButNamedInTheStatusBar() {
        CVelmarDlg& window = Window();
        MessageBoxAnswerer answerer;
        window.OpenFile(config_.filePath("missing.bin").toStdString());
        QCOMPARE(window.Contents(), EditorContents{});
        QVERIFY(answerer.boxes.empty());
        // A file that cannot be opened does not become the file Save writes to.
        QVERIFY(window.FilePath().empty());
        window.OpenFile(VELMAR_SAMPLE_BIN);
        // A save that fails is not quiet: work would be lost unnoticed.
        QVERIFY(!window.SaveTo(config_.filePath("no-folder/x.bin").toStdString()));
        QCOMPARE(answerer.boxes.size(), std::size_t{1});
        QVERIFY(window.statusBar()->findChild<QLabel*>()->text().contains("no-folder"));
    }

    // The start of a good file, or bytes that are no image, are refused: the editor keeps the
    // file it holds (no mix of this file's settings with the other's channels), and Save still
    // goes to that file.
    void incompleteFileIsRefusedAndTheEditorStays() {
        CVelmarDlg& window = Window();
        window.OpenFile(VELMAR_SAMPLE_BIN);
        QFile sample(QStringLiteral(VELMAR_SAMPLE_BIN));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QByteArray good = sample.readAll();
        // Three refused inputs: the first 160 bytes of the sample, 2048 copies of one byte, and
        // the sample followed by one mebibyte of spaces.
        const struct {
            const char* name;
            QByteArray bytes;
        } files[] = {{"first160.bin", good.left(160)},
                     {"noise.bin", QByteArray(2048, '\x9C')},
                     {"huge.bin", good + QByteArray((1 << 20), ' ')}};
        for (const auto& file : files) {
            const QString path = config_.filePath(QString::fromLatin1(file.name));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.bytes);
            out.close();
            window.OpenFile(path.toStdString());
            // After each refusal the contents and path are still the sample's, and the status
            // label names the refused path.
            QCOMPARE(window.Contents(), SampleContents());
            QCOMPARE(window.FilePath(), std::string(VELMAR_SAMPLE_BIN));
            const QString status = window.statusBar()->findChild<QLabel*>()->text();
            QVERIFY2(status.contains(path) && status.contains(QStringLiteral("radio image file")),
                     qPrintable(status));
        }
    }

    // Channel 1 steps by 12.5kHz: Up from 462.56250 gives 462.57500, writes the cell at once and
    // leaves the cursor at the end, and two Downs give 462.55000. Channel 2 has no step of its
    // own, so Up on 462.5625 yields 462.56250, the same frequency written with five decimals.
    void frequencyStepping() {
        CVelmarDlg& window = Window();
        CChannelGrid* grid = window.Grid();
        window.Contents().Cell(1, Column::Step) = "12.5kHz";
        window.Contents().Cell(1, Column::RxFreq) = "462.56250";
        window.Contents().Cell(2, Column::RxFreq) = "462.5625";
        const QModelIndex rx = Cell(window, 1, Column::RxFreq);
        grid->setCurrentIndex(rx);
        grid->edit(rx);
        auto* editor = qobject_cast<CFrequencyEdit*>(grid->Delegate().OpenEditor());
        QVERIFY(editor != nullptr);
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(editor->text(), QStringLiteral("462.57500"));
        QCOMPARE(editor->cursorPosition(), editor->text().size());
        QCOMPARE(window.Contents().Cell(1, Column::RxFreq), std::string("462.57500"));
        QTest::keyClick(editor, Qt::Key_Down);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(editor->text(), QStringLiteral("462.55000"));
        // Enter does nothing: the edit stays open.
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(grid->Delegate().OpenEditor() == editor);
        // Ctrl+Down ends the edit and moves down; the row has no step, so Up only rewrites.
        editor->setText(QStringLiteral("462.55"));
        QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
        QTRY_VERIFY(grid->Delegate().OpenEditor() == nullptr);
        QCOMPARE(window.Contents().Cell(1, Column::RxFreq), std::string("462.55"));
        QCOMPARE(grid->currentIndex(), Cell(window, 2, Column::RxFreq));
        QTest::keyClick(grid, Qt::Key_F2);
        editor = qobject_cast<CFrequencyEdit*>(grid->Delegate().OpenEditor());
        QVERIFY(editor != nullptr);
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(editor->text(), QStringLiteral("462.56250"));
    }

    // Picking the "-CDCSS-" or "-CTCSS-" heading commits "023" or "0.0 Hz" at once and closes the
    // editor. An ordinary code such as "67.0 Hz" is written only when EndEditing runs.
    void codeHeadingsCommitTheirCodeAtOnce() {
        CVelmarDlg& window = Window();
        CChannelGrid* grid = window.Grid();
        const struct {
            const char* choice;
            const char* committed;
        } cases[] = {{"-CDCSS-", "023"}, {"-CTCSS-", "0.0 Hz"}};
        for (const auto& c : cases) {
            const QModelIndex code = Cell(window, 4, Column::RxCode);
            grid->setCurrentIndex(code);
            grid->edit(code);
            auto* combo = qobject_cast<QComboBox*>(grid->Delegate().OpenEditor());
            QVERIFY(combo != nullptr);
            QCOMPARE(combo->count(), 136);
            const int at = combo->findText(c.choice);
            combo->setCurrentIndex(at);
            // setCurrentIndex alone does not emit activated, the signal for a user's choice, so
            // the test emits it by hand.
            emit combo->activated(at);
            QCOMPARE(window.Contents().Cell(4, Column::RxCode), std::string(c.committed));
            QTRY_VERIFY(grid->Delegate().OpenEditor() == nullptr);
        }
        // An ordinary choice waits for the edit to end.
        const QModelIndex code = Cell(window, 5, Column::TxCode);
        grid->setCurrentIndex(code);
        grid->edit(code);
        auto* combo = qobject_cast<QComboBox*>(grid->Delegate().OpenEditor());
        QVERIFY(combo != nullptr);
        const int at = combo->findText("67.0 Hz");
        combo->setCurrentIndex(at);
        emit combo->activated(at);
        QVERIFY(window.Contents().Cell(5, Column::TxCode).empty());
        grid->EndEditing();
        QCOMPARE(window.Contents().Cell(5, Column::TxCode), std::string("67.0 Hz"));
    }

    // Enabling priority on channel 12 turns the two other enabled channels, 3 and 7, to Disable.
    // The empty cell of channel 9 stays empty, and the model shows the change at once.
    void priorityRuleThroughTheGrid() {
        CVelmarDlg& window = Window();
        for (std::size_t channel : {3, 7, 12}) {
            window.Contents().Cell(channel, Column::Priority) = "Disable";
        }
        window.Contents().Cell(3, Column::Priority) = "Enable";
        window.Contents().Cell(7, Column::Priority) = "Enable";
        CChannelGrid* grid = window.Grid();
        const QModelIndex priority = Cell(window, 12, Column::Priority);
        grid->setCurrentIndex(priority);
        grid->edit(priority);
        auto* combo = qobject_cast<QComboBox*>(grid->Delegate().OpenEditor());
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->currentText(), QStringLiteral("Disable"));
        combo->setCurrentIndex(combo->findText("Enable"));
        grid->EndEditing();
        QCOMPARE(window.Contents().Cell(12, Column::Priority), std::string("Enable"));
        QCOMPARE(window.Contents().Cell(3, Column::Priority), std::string("Disable"));
        QCOMPARE(window.Contents().Cell(7, Column::Priority), std::string("Disable"));
        QVERIFY(window.Contents().Cell(9, Column::Priority).empty());
        QCOMPARE(grid->Model().data(Cell(window, 3, Column::Priority)).toString(),
                 QStringLiteral("Disable"));
    }

    // With CTCSS code 50 the cell takes "69.3 Hz" without any RX Code complaint. Switching to 38
    // cuts the RX Code options to 124, none of them "69.3 Hz", yet the cell keeps its text and
    // validation now fails. An editor opened on that cell shows no selection and writes nothing
    // when it closes.
    void ctcssCodeSwitchKeepsTheCellText() {
        CVelmarDlg& window = Window();
        window.OpenFile(VELMAR_SAMPLE_BIN);
        QComboBox* ctcss = window.Panel()->List(Setting::CtcssCode);
        ctcss->setCurrentIndex(ctcss->findText("50"));
        window.Grid()->Model().setData(Cell(window, 1, Column::RxCode), QStringLiteral("69.3 Hz"));
        // Either validation passes, or its message concerns something other than RX Code.
        QVERIFY(!velmar::ValidateAll(window.Contents()).has_value() ||
                velmar::ValidateAll(window.Contents())->find("RX Code") == std::string::npos);
        ctcss->setCurrentIndex(ctcss->findText("38"));
        QCOMPARE(window.Contents().Cell(1, Column::RxCode), std::string("69.3 Hz"));
        QCOMPARE(window.Grid()->Model().Options(Column::RxCode).size(), 124);
        QVERIFY(!window.Grid()->Model().Options(Column::RxCode).contains("69.3 Hz"));
        QVERIFY(velmar::ValidateAll(window.Contents()).has_value());
        // An editor on that cell shows no choice and leaves the text alone when it closes.
        const QModelIndex code = Cell(window, 1, Column::RxCode);
        window.Grid()->setCurrentIndex(code);
        window.Grid()->edit(code);
        auto* combo = qobject_cast<QComboBox*>(window.Grid()->Delegate().OpenEditor());
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->currentIndex(), -1);
        window.Grid()->EndEditing();
        QCOMPARE(window.Contents().Cell(1, Column::RxCode), std::string("69.3 Hz"));
    }

    // Without a printer the dialog prints to a PDF file; the pages carry the header block. The
    // file is put in place whole, as a saved file is: what a killed writer left beside it goes.
    void printThroughTheDialogToPdf() {
        CVelmarDlg& window = Window();
        window.OpenFile(VELMAR_SAMPLE_BIN);
        const QString pdf = config_.filePath("printed.pdf");
        // The leftover is named as a writer's temporary file would be: the PDF path, then ".tmp",
        // a process id that no longer runs, and "-0". Printing must remove it.
        const pid_t child = test::DeadProcessId();
        QVERIFY(child > 0);
        const QString leftover = pdf + QStringLiteral(".tmp%1-0").arg(child);
        for (const QString& name : {pdf, leftover}) {
            QVERIFY(test::WriteTestFile(name, "an older print"));
        }
        QStringList seen;
        auto* timer = new QTimer(this);
        // Records whether the dialog offers page range and selection (both expected off) and
        // whether it has the file name edit used for PDF output, then fills that edit and accepts.
        connect(timer, &QTimer::timeout, this, [&seen, pdf, timer] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            timer->stop();
            seen << (dialog->testOption(QAbstractPrintDialog::PrintPageRange) ? "range" : "")
                 << (dialog->testOption(QAbstractPrintDialog::PrintSelection) ? "selection" : "");
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                if (edit->objectName() == QStringLiteral("filename")) {
                    edit->setText(pdf);
                    seen << "file";
                }
            }
            test::ScreenshotWithBox(QApplication::activeWindow(), dialog,
                                    QStringLiteral("print-dialog"));
            dialog->accept();
        });
        timer->start(50);
        window.Print();
        // Print returns after the dialog's modal loop has ended, so the timer can be deleted here.
        delete timer;
        QCOMPARE(seen, (QStringList{"", "", "file"}));
        // The PDF may appear after Print returns, hence the wait of up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 20000);
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(window.statusBar()->findChild<QLabel*>()->text(),
                 QStringLiteral("Printed to ") + pdf);
        QProcess text;
        // pdftotext writes the page text to standard output ("-"), which must contain the header
        // labels and channel 1's frequency.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
        QVERIFY(text.waitForFinished(60000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains("Keypad Tone:") && out.contains("Roger Beep:"), qPrintable(out));
        QVERIFY(out.contains(QString::fromStdString(window.Contents().Cell(1, Column::RxFreq))));
    }

    // The radio id box takes at most six characters, dropping the seventh, and updates the
    // contents as it is typed. Return in it must not close the window.
    void enterIsDiscardedInThePanel() {
        CVelmarDlg& window = Window();
        QLineEdit* id = window.Panel()->RadioIdBox();
        id->setFocus();
        QTest::keyClicks(id, "1234567");
        QCOMPARE(id->text(), QStringLiteral("123456"));
        QCOMPARE(window.Contents().radioId, std::string("123456"));
        QTest::keyClick(id, Qt::Key_Return);
        QVERIFY(window.isVisible());
    }

    // The simulator is started with a file to save its memory to. The test points the port
    // settings at the simulator, then waits for the light and a probe. It reads, changes the data,
    // writes, and then compares the simulator's memory with the window's own saved image.
    void readAndWriteWithTheSimulator() {
        QTemporaryDir work;
        const QString saved = work.filePath("sim-memory.bin");
        Simulator sim({QStringLiteral("--save"), saved});
        const QString port = sim.WaitForPort();
        QVERIFY(!port.isEmpty());
        QVERIFY(test::WritePortSettings(config_.path(), port));
        CVelmarDlg& window = Window();
        MessageBoxAnswerer answerer;
        window.StartProbeTimer();
        QTRY_VERIFY_WITH_TIMEOUT(window.Light()->Connected(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 5000);

        window.Read();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy(), 60000);
        QVERIFY2(answerer.boxes.empty(),
                 answerer.boxes.empty() ? "" : qPrintable(answerer.boxes[0].text));
        QCOMPARE(window.Contents(), SampleContents());
        QCOMPARE(window.Panel()->List(Setting::KeypadTone)->currentIndex(),
                 *SampleContents().Selection(Setting::KeypadTone));
        test::Screenshot(&window, QStringLiteral("window-read"));

        // Channel 2's power is flipped whatever the read gave, so the write always changes
        // something.
        window.Grid()->Model().setData(Cell(window, 2, Column::Power),
                                       window.Contents().Cell(2, Column::Power) == "High"
                                           ? QStringLiteral("Low")
                                           : QStringLiteral("High"));
        window.Panel()->RadioIdBox()->setText(QStringLiteral("4711"));
        QTRY_VERIFY_WITH_TIMEOUT(window.Transfers().ProbeHasRun(), 5000);
        window.Write();
        // The probe timer running again after Busy ends marks the write as fully finished.
        QTRY_VERIFY_WITH_TIMEOUT(!window.Transfers().Busy() && window.ProbeTimer().isActive(),
                                 60000);
        QVERIFY2(answerer.boxes.empty(),
                 answerer.boxes.empty() ? "" : qPrintable(answerer.boxes[0].text));
        QVERIFY(window.Transfers().Results().empty());

        // The simulator's memory holds exactly the low copy the window would save.
        const QString ours = work.filePath("ours.bin");
        QVERIFY(window.SaveTo(ours.toStdString()));
        // SIGUSR1 prompts the simulator to write its memory to the save file, so the wait below
        // retries until that file loads as an image.
        sim.Signal(SIGUSR1);
        RadioImage simImage{};
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved) &&
                                     !LoadImageFile(saved.toStdString(), simImage).has_value(),
                                 10000);
        RadioImage ourImage{};
        QVERIFY(!LoadImageFile(ours.toStdString(), ourImage).has_value());
        // Only the bytes from offset 0x80 up to 0x220 are compared.
        QVERIFY(
            std::equal(simImage.begin() + 0x80, simImage.begin() + 0x220, ourImage.begin() + 0x80));

        // Serial Port Settings confirmed: the open port is closed and the light turns red; the
        // next probe opens the port again.
        auto* settingsAnswer = new QTimer(this);
        // Accepts the Serial Port Settings dialog as soon as it is visible, with its values
        // unchanged.
        connect(settingsAnswer, &QTimer::timeout, this, [settingsAnswer] {
            auto* dialog = qobject_cast<CSerialPortSetting*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->isVisible()) {
                settingsAnswer->stop();
                dialog->accept();
            }
        });
        settingsAnswer->start(20);
        window.SerialPortSettings();
        delete settingsAnswer;
        QVERIFY(!window.Light()->Connected());
        QVERIFY(test::WritePortSettings(config_.path(), port));
        QTRY_VERIFY_WITH_TIMEOUT(window.Light()->Connected(), 20000);

        // The light follows the radio going away.
        sim.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Light()->Connected(), 20000);
        QCOMPARE(window.Light()->toolTip(), QStringLiteral("Disconnect"));
        window.Read();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), std::size_t{1}, 20000);
        QCOMPARE(answerer.boxes[0].text, QStringLiteral("The serial port is disconnected."));
        // Points the port settings back at the missing port, so later tests see no radio.
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }

    // The simulator answers with a delay, so the read is still running when the timer closes the
    // progress dialog after 1.5 seconds and the window is then destroyed.
    void closingDuringATransferHangsNothing() {
        Simulator sim({QStringLiteral("--delay"), QStringLiteral("200")});
        const QString port = sim.WaitForPort();
        QVERIFY(!port.isEmpty());
        QVERIFY(test::WritePortSettings(config_.path(), port));
        CVelmarDlg& window = Window();
        MessageBoxAnswerer answerer;
        window.StartProbeTimer();
        QTRY_VERIFY_WITH_TIMEOUT(window.Light()->Connected(), 20000);
        // The progress window goes, then the window itself while the worker still reads.
        QTimer::singleShot(1500, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                static_cast<QDialog*>(modal)->done(0);
            }
        });
        window.Read();
        QVERIFY(window.Transfers().Busy());
        // Ends once the worker's bounded waits run out; a deadlock would hang the test here.
        window_.reset();
        QVERIFY(test::WritePortSettings(config_.path(), config_.filePath("no-such-port")));
    }
};

// Creates the application object and runs each private slot, with initTestCase once before the
// tests and cleanup after every test.
QTEST_MAIN(VelmarDlgTest)
#include "VelmarDlgTest.moc"
