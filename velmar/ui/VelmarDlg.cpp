/*
 * Builds and runs the main programming window. The constructor creates the channel model over the
 * shared contents_, then the menus, toolbar and layout. Only after those does it create the edit,
 * file and transfer command objects, because they take references to the grid, panel and status
 * light. Menu actions are kept in commands_ by id, so toolbar buttons and ApplyLevel can reach
 * them. The command objects report back through hook lambdas that validate, redisplay the editor
 * or set the status text. Sign-in records the user name and level, whose rights enable commands
 * and editing; closing and logout first defer to a running transfer or ask MaybeSave.
 */
#include "VelmarDlg.h"

#include "AboutDlg.h"
#include "ChangePassword.h"
#include "EditCommands.h"
#include "KeyboardAccess.h"
#include "MessageBoxes.h"
#include "ScreenFit.h"
#include "SerialPortSetting.h"
#include "SettingsPanel.h"
#include "StatusLight.h"
#include "UserLoginDlg.h"
#include "UserManagement.h"
#include "data/Validation.h"
#include "grid/ChannelGrid.h"
#include "grid/ChannelModel.h"
#include "users/LevelRights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmar {
namespace {

// Used as the window title and accessible name; the title gets " *" appended while the editor is
// modified.
const QString kCaption = QStringLiteral("About Tervane T10 (For outside the USA and Canada)");

// The event type is checked before the cast to QKeyEvent, which is valid only for these three
// types. Return is the main key, and Enter is the keypad key. ShortcutOverride is included so that
// stage of the key's handling is swallowed too.
bool IsEnterKey(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::ShortcutOverride) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CVelmarDlg::CVelmarDlg(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(kCaption);
    setWindowIcon(ApplicationIcon());
    setAccessibleName(kCaption);

    // The model must exist before BuildLayout, which hands it to the grid.
    model_ = new CChannelModel(contents_, this);
    // Menus must come before the toolbar: BuildToolbar looks up each menu action with
    // commands_.at, which throws for an absent id.
    BuildMenus();
    BuildToolbar();
    BuildLayout();
    // Built after the layout because it takes references to grid_ and panel_. Its save hook
    // reaches files_, which is created on the next statement, before any hook can run.
    edit_ = std::make_unique<CEditCommands>(
        *this, contents_, *grid_, *panel_,
        CEditCommands::Hooks{[this] { ShowDecoded(); }, [this] { return Save(); },
                             [this](const QString& text) { statusText_->setText(text); }});
    // The second hook refreshes the editor and judges the emergency-times rule with no contents.
    // The third refreshes through ShowDecoded, which passes the contents.
    files_ = std::make_unique<CFileCommands>(
        *this, contents_, image_, *grid_, *edit_,
        CFileCommands::Hooks{[this] { return ValidateAll(); },
                             [this] {
                                 ShowEditor();
                                 panel_->SetEmergencyTimesEnabled(
                                     EmergencyTimesOffered(nullptr, level_));
                             },
                             [this] { ShowDecoded(); },
                             [this](const QString& text) { statusText_->setText(text); }});
    // The Edit menu is added only now because edit_ did not exist when BuildMenus ran.
    edit_->AddMenu(*menuBar());
    // The title marks an editor that changed since it was last new, opened, saved or read.
    connect(edit_.get(), &CEditCommands::ModifiedChanged, this, [this](bool modified) {
        setWindowTitle(modified ? kCaption + QStringLiteral(" *") : kCaption);
    });
    ApplyKeyboardAccess(*this);

    // Needs light_ from the toolbar. After a decode, the hook shows the contents and starts a new
    // edit history, so the just-read image counts as unmodified.
    transfers_ = std::make_unique<CTransferCommands>(
        *this, contents_, image_, *grid_, *light_,
        CTransferCommands::Hooks{[this] { return ValidateAll(); },
                                 [this] {
                                     ShowDecoded();
                                     edit_->StartHistory();
                                 },
                                 [this](const QString& text) { statusText_->setText(text); }});
    // Enter is swallowed everywhere in this window, so it neither ends a cell edit nor
    // reaches a control; dialogs of their own keep it.
    qApp->installEventFilter(this);
}

// The filter is removed first, so no more events reach this window while the transfer side shuts
// down.
CVelmarDlg::~CVelmarDlg() {
    qApp->removeEventFilter(this);
    transfers_->ShutDown();
}

// The id is kept both in the action's data and in commands_; a second call with the same id
// replaces the map entry.
QAction* CVelmarDlg::AddCommand(QMenu* menu, const QString& text, CommandId id,
                                std::function<void()> handler) {
    auto* action = menu->addAction(text);
    action->setData(static_cast<int>(id));
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    commands_[id] = action;
    return action;
}

// Returns null for an id never registered. ApplyLevel dereferences the result, so the ids it uses
// must have been added by BuildMenus.
QAction* CVelmarDlg::Command(CommandId id) const {
    const auto found = commands_.find(id);
    return found == commands_.end() ? nullptr : found->second;
}

void CVelmarDlg::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("  File"));
    // New, Open, Open backup and Read replace the editor's contents. Each first lets the user
    // save; a false MaybeSave (cancel) leaves everything as it was.
    AddCommand(file, QStringLiteral("New"), ID_FILE_NEW, [this] {
        if (edit_->MaybeSave()) {
            New();
        }
    });
    AddCommand(file, QStringLiteral("Open..."), ID_FILE_OPEN, [this] {
        if (edit_->MaybeSave()) {
            Open();
        }
    });
    file->addSeparator();
    AddCommand(file, QStringLiteral("Save"), ID_FILE_SAVE, [this] { Save(); });
    AddCommand(file, QStringLiteral("Save as..."), ID_FILE_SAVE_AS, [this] { SaveAs(); });
    AddCommand(file, QStringLiteral("Import CSV..."), ID_FILE_IMPORT_CSV, [this] { ImportCsv(); });
    AddCommand(file, QStringLiteral("Export CSV..."), ID_FILE_EXPORT_CSV, [this] { ExportCsv(); });
    AddCommand(file, QStringLiteral("Open backup..."), ID_FILE_OPEN_BACKUP, [this] {
        if (edit_->MaybeSave()) {
            OpenBackup();
        }
    });
    file->addSeparator();
    AddCommand(file, QStringLiteral("Print..."), ID_FILE_PRINT, [this] { Print(); });
    file->addSeparator();
    AddCommand(file, QStringLiteral("Exit"), ID_FILE_EXIT, [this] { close(); });

    QMenu* program = menuBar()->addMenu(QStringLiteral("Program"));
    AddCommand(program, QStringLiteral("Read"), ID_PROGRAM_READ, [this] {
        if (edit_->MaybeSave()) {
            Read();
        }
    });
    AddCommand(program, QStringLiteral("Write"), ID_PROGRAM_WRITE, [this] { Write(); });
    AddCommand(program, QStringLiteral("Write and verify"), ID_PROGRAM_WRITE_VERIFY,
               [this] { WriteAndVerify(); });
    AddCommand(program, QStringLiteral("Write to several radios..."), ID_PROGRAM_WRITE_FLEET,
               [this] { WriteToSeveralRadios(); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
    AddCommand(options, QStringLiteral("Serial Port Settings"), ID_OPTIONS_SERIAL_PORT,
               [this] { SerialPortSettings(); });

    QMenu* account = menuBar()->addMenu(QStringLiteral("Account"));
    AddCommand(account, QStringLiteral("Change Password"), ID_ACCOUNT_CHANGE_PASSWORD,
               [this] { ChangePassword(); });
    AddCommand(account, QStringLiteral("User Management"), ID_ACCOUNT_USER_MANAGEMENT,
               [this] { UserManagement(); });

    QMenu* logout = menuBar()->addMenu(QStringLiteral("Logout"));
    AddCommand(logout, QStringLiteral("Logout"), ID_LOGOUT, [this] { Logout(); });

    QMenu* about = menuBar()->addMenu(QStringLiteral("About"));
    AddCommand(about, QStringLiteral("About"), ID_ABOUT, [this] { About(); });

    // Titles are trimmed for the accessible names because the File title carries leading spaces.
    for (QMenu* menu : {file, program, options, account, logout, about}) {
        menu->setAccessibleName(menu->title().trimmed());
    }
}

void CVelmarDlg::BuildToolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without this, right-clicking the toolbar would offer QMainWindow's menu for hiding it.
    setContextMenuPolicy(Qt::NoContextMenu);
    QStyle* look = style();
    struct Button {
        CommandId id;
        CommandId menuId;
        QString text;
        QIcon icon;
    };
    const QIcon printIcon = QIcon::fromTheme(QStringLiteral("document-print"),
                                             look->standardIcon(QStyle::SP_FileDialogContentsView));
    const Button buttons[] = {
        {ID_TOOL_NEW, ID_FILE_NEW, QStringLiteral("New"), look->standardIcon(QStyle::SP_FileIcon)},
        {ID_TOOL_OPEN, ID_FILE_OPEN, QStringLiteral("Open"),
         look->standardIcon(QStyle::SP_DialogOpenButton)},
        {ID_TOOL_SAVE, ID_FILE_SAVE, QStringLiteral("Save"),
         look->standardIcon(QStyle::SP_DialogSaveButton)},
        {ID_TOOL_PRINT, ID_FILE_PRINT, QStringLiteral("Print"), printIcon},
        {ID_TOOL_READ, ID_PROGRAM_READ, QStringLiteral("Read"),
         look->standardIcon(QStyle::SP_ArrowDown)},
        {ID_TOOL_WRITE, ID_PROGRAM_WRITE, QStringLiteral("Write"),
         look->standardIcon(QStyle::SP_ArrowUp)},
    };
    // A separator splits the file buttons from the Read/Write pair. Each button triggers its menu
    // action rather than running its own handler, so both paths run the same code, MaybeSave
    // included. The toolbar id is also registered for Command.
    for (const Button& button : buttons) {
        if (button.id == ID_TOOL_READ) {
            bar->addSeparator();
        }
        QAction* action = bar->addAction(button.icon, button.text);
        action->setToolTip(button.text);
        action->setData(static_cast<int>(button.id));
        QAction* menuAction = commands_.at(button.menuId);
        connect(action, &QAction::triggered, menuAction, &QAction::trigger);
        commands_[button.id] = action;
        // widgetForAction can return null, so the accessible name is set only when a button widget
        // exists.
        if (QWidget* widget = bar->widgetForAction(action)) {
            widget->setAccessibleName(button.text);
        }
    }
    // The light sits at the right end, whatever the window's width.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    light_ = new CStatusLight(bar);
    // The light matches the toolbar's icon size.
    light_->setIconSize(bar->iconSize());
    bar->addWidget(light_);
}

void CVelmarDlg::BuildLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    panel_ = new CSettingsPanel(contents_, central);
    grid_ = new CChannelGrid(*model_, central);
    // Stretch 0 for the panel and 1 for the grid, so any extra height goes to the table.
    column->addWidget(FitPanel(panel_), 0);
    column->addWidget(grid_, 1);
    setCentralWidget(central);
    connect(panel_, &CSettingsPanel::CtcssCodeChanged, this, &CVelmarDlg::OnCtcssCodeChanged);
    statusText_ = new QLabel(this);
    statusBar()->addWidget(statusText_, 1);
    statusBar()->setSizeGripEnabled(true);
    // Wide enough for the whole table and tall enough for a good part of it.
    const int width = std::max(grid_->horizontalHeader()->length() +
                                   grid_->verticalHeader()->sizeHint().width() + 60,
                               panel_->sizeHint().width() + 30);
    // Height is the panel, 16 rows, the menu bar and 120 more. For example, a 300 panel, 24-pixel
    // rows and a 22 menu bar give 300+384+22+120 = 826, then clamped to the screen.
    resize(ClampToScreen(QSize(width, panel_->sizeHint().height() +
                                          grid_->verticalHeader()->defaultSectionSize() * 16 +
                                          menuBar()->sizeHint().height() + 120),
                         screen()));
}

// On cancel, returns false without touching userName_ or level_.
bool CVelmarDlg::SignIn() {
    CUserLoginDlg login(this);
    if (!isVisible()) {
        // Over a window not yet shown (or hidden by Logout) Qt would centre it on that
        // window's unused geometry; the middle of the screen is where the user looks.
        CentreOnScreen(login);
    }
    if (login.exec() != QDialog::Accepted) {
        return false;
    }
    userName_ = ToStdString(login.UserName());
    ApplyLevel(login.LevelDigit());
    return true;
}

void CVelmarDlg::ChangePassword() {
    CChangePassword dialog(ToQString(userName_), this);
    dialog.exec();
}

void CVelmarDlg::UserManagement() {
    CUserManagement dialog(ToQString(userName_), this);
    dialog.exec();
}

void CVelmarDlg::About() {
    CAboutDlg dialog(this);
    dialog.exec();
}

bool CVelmarDlg::Start() {
    // The window was never shown, so close here only releases it; Start's caller sees false.
    if (!SignIn()) {
        close();
        return false;
    }
    ShowSignedIn();
    return true;
}

void CVelmarDlg::StartSignedIn(const QString& userName, char level) {
    userName_ = ToStdString(userName);
    ApplyLevel(level);
    ShowSignedIn();
}

void CVelmarDlg::ShowSignedIn() {
    // Clears the radio image to zeros and sizes the columns while still hidden, then starts the
    // probe before showing.
    image_.fill(0);
    grid_->SizeColumns();
    ProbeTimer().start();
    show();
}

void CVelmarDlg::ApplyLevel(char level) {
    level_ = level;
    const LevelRights rights = RightsOf(level);
    // Admin rights always gate User Management and the fleet write. Editing rights apply only for
    // a known level, so an unknown digit leaves the previous editing state.
    Command(ID_ACCOUNT_USER_MANAGEMENT)->setEnabled(rights.adminCommands);
    Command(ID_PROGRAM_WRITE_FLEET)->setEnabled(rights.adminCommands);
    if (rights.known) {
        const bool editable = rights.edit;
        panel_->SetControlsEnabled(editable);
        edit_->SetEditable(editable);
        // Read-only rather than disabled, so a Factory user can still scroll to every channel.
        grid_->EndEditing();
        model_->SetReadOnly(!editable);
    }
}

void CVelmarDlg::ShowEditor() {
    // The model gets the panel's current CTCSS selection before it reloads its rows.
    model_->SetToneSelection(contents_.Selection(Setting::CtcssCode));
    panel_->Load();
    model_->Reload();
    grid_->SizeColumns();
}

void CVelmarDlg::ShowDecoded() {
    ShowEditor();
    // Unlike the file commands' New hook, this judges the emergency-times rule against the decoded
    // contents.
    panel_->SetEmergencyTimesEnabled(EmergencyTimesOffered(&contents_, level_));
}

void CVelmarDlg::OnCtcssCodeChanged() {
    // Commits any open cell edit before the code selection changes under it.
    grid_->EndEditing();
    model_->SetToneSelection(contents_.Selection(Setting::CtcssCode));
}

QString CVelmarDlg::StatusText() const {
    return statusText_->text();
}

void CVelmarDlg::WriteToSeveralRadios() {
    // Rights are checked again here because this method is public, not only reached through the
    // menu entry that ApplyLevel disables.
    if (RightsOf(level_).adminCommands) {
        transfers_->WriteToSeveralRadios();
    }
}

void CVelmarDlg::SerialPortSettings() {
    CSerialPortSetting dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        // The port is closed after OK, so the next transfer opens it with the new settings.
        transfers_->ClosePort();
    }
}

void CVelmarDlg::Logout() {
    if (!edit_->MaybeSave()) {
        return;
    }
    // Asked once: the sign-in that follows starts a new editor or closes the window.
    edit_->StartHistory();
    // Any open port is closed, so the next user starts without the previous link.
    transfers_->ClosePort();
    hide();
    if (!SignIn()) {
        // A hidden window's close does not end the program; without this the process would
        // stay, invisible, holding the single-instance claim.
        close();
        QCoreApplication::quit();
        return;
    }
    // The new user starts with an empty editor; the level was already applied by SignIn.
    New();
    show();
}

void CVelmarDlg::Activate() {
    // A minimized window is restored first; raising alone would leave it minimized.
    if (isMinimized()) {
        showNormal();
    }
    if (isVisible()) {
        raise();
        activateWindow();
    }
    // An open modal dialog is raised after the window, so it is not left behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CVelmarDlg::closeEvent(QCloseEvent* event) {
    if (transfers_->Busy()) {
        // Closing mid-write would leave the radio half written; the transfer ends first,
        // whether or not its progress window is still up.
        event->ignore();
        return;
    }
    if (!edit_->MaybeSave()) {
        event->ignore();
        return;
    }
    // Reached only when no transfer runs and the user did not cancel saving.
    transfers_->ShutDown();
    event->accept();
}

bool CVelmarDlg::eventFilter(QObject* watched, QEvent* event) {
    // isWidgetType is checked before the static_cast. The window() test limits swallowing to
    // widgets inside this main window, so separate top-level dialogs keep Enter.
    if (IsEnterKey(event) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CVelmarDlg::ValidateAll() {
    // Commits an open cell edit first so the value being typed is validated too. The qualified
    // call reaches the free function, which returns a message when something fails.
    grid_->EndEditing();
    if (const auto failure = velmar::ValidateAll(contents_)) {
        ShowNotify(this, ToQString(*failure));
        return false;
    }
    return true;
}

} // namespace velmar
