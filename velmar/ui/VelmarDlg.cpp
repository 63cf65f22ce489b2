#include "VelmarDlg.h"

#include "AboutDlg.h"
#include "ChangePassword.h"
#include "ChannelPages.h"
#include "EditCommands.h"
#include "FleetWriteDlg.h"
#include "KeyboardAccess.h"
#include "MessageBoxes.h"
#include "ProcessDlg.h"
#include "QtWindowThread.h"
#include "ScreenFit.h"
#include "SerialPortSetting.h"
#include "SettingsPanel.h"
#include "StatusLight.h"
#include "UserLoginDlg.h"
#include "UserManagement.h"
#include "data/AtomicFile.h"
#include "data/ChannelCsv.h"
#include "data/CopyCodec.h"
#include "data/CsvImportReport.h"
#include "data/FileCommands.h"
#include "data/PrintHeader.h"
#include "data/Validation.h"
#include "grid/ChannelGrid.h"
#include "grid/ChannelModel.h"
#include "link/OfferedPorts.h"
#include "users/Accounts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <system_error>

namespace velmar {
namespace {

const QString kCaption = QStringLiteral("About Tervane T10 (For outside the USA and Canada)");
constexpr int kProbePeriodMs = 1000;
constexpr int kVerifyPollMs = 100;
const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");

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

    model_ = new CChannelModel(contents_, this);
    BuildMenus();
    BuildToolbar();
    BuildLayout();
    edit_ = std::make_unique<CEditCommands>(
        *this, contents_, *grid_, *panel_,
        CEditCommands::Hooks{[this] { ShowDecoded(); }, [this] { return Save(); },
                             [this](const QString& text) { statusText_->setText(text); }});
    edit_->AddMenu(*menuBar());
    // The title marks an editor that changed since it was last new, opened, saved or read.
    connect(edit_.get(), &CEditCommands::ModifiedChanged, this, [this](bool modified) {
        setWindowTitle(modified ? kCaption + QStringLiteral(" *") : kCaption);
    });
    ApplyKeyboardAccess(*this);

    windowThread_ = std::make_unique<CQtWindowThread>([this](WindowMessage& message) {
        if (control_) {
            control_->HandleMessage(message);
        }
    });
    port_ = std::make_unique<CCommPort>();
    port_->AddReceiver(windowThread_.get(), WM_PACKET_RECEIVED);
    protocol_ = std::make_unique<CRadioProtocol>(*port_, image_);
    progress_ = std::make_unique<CProcessDlg>(this);
    control_ = std::make_unique<CTransferControl>(*protocol_, *windowThread_, *progress_, *this);

    verifyPoll_.setInterval(kVerifyPollMs);
    connect(&verifyPoll_, &QTimer::timeout, this, [this] { PollWriteForVerify(); });
    probeTimer_.setInterval(kProbePeriodMs);
    connect(&probeTimer_, &QTimer::timeout, this, [this] { control_->OnTimer(); });
    // Enter is swallowed everywhere in this window, so it neither ends a cell edit nor
    // reaches a control; dialogs of their own keep it.
    qApp->installEventFilter(this);
}

CVelmarDlg::~CVelmarDlg() {
    qApp->removeEventFilter(this);
    ShutDownLink();
}

QAction* CVelmarDlg::AddCommand(QMenu* menu, const QString& text, CommandId id,
                                std::function<void()> handler) {
    auto* action = menu->addAction(text);
    action->setData(static_cast<int>(id));
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    commands_[id] = action;
    return action;
}

QAction* CVelmarDlg::Command(CommandId id) const {
    const auto found = commands_.find(id);
    return found == commands_.end() ? nullptr : found->second;
}

void CVelmarDlg::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("  File"));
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
        if (QWidget* widget = bar->widgetForAction(action)) {
            widget->setAccessibleName(button.text);
        }
    }
    // The light sits at the right end, whatever the window's width.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    light_ = new CStatusLight(bar);
    light_->setIconSize(bar->iconSize());
    bar->addWidget(light_);
}

void CVelmarDlg::BuildLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    panel_ = new CSettingsPanel(contents_, central);
    grid_ = new CChannelGrid(*model_, central);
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
    resize(ClampToScreen(QSize(width, panel_->sizeHint().height() +
                                          grid_->verticalHeader()->defaultSectionSize() * 16 +
                                          menuBar()->sizeHint().height() + 120),
                         screen()));
}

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
    image_.fill(0);
    grid_->SizeColumns();
    probeTimer_.start();
    show();
}

void CVelmarDlg::ApplyLevel(char level) {
    level_ = level;
    Command(ID_ACCOUNT_USER_MANAGEMENT)->setEnabled(level == kLevelAdmin);
    Command(ID_PROGRAM_WRITE_FLEET)->setEnabled(level == kLevelAdmin);
    if (level == kLevelUser || level == kLevelAdmin || level == kLevelFactory) {
        const bool editable = level != kLevelFactory;
        panel_->SetControlsEnabled(editable);
        edit_->SetEditable(editable);
        // Read-only rather than disabled, so a Factory user can still scroll to every channel.
        grid_->EndEditing();
        model_->SetReadOnly(!editable);
    }
}

void CVelmarDlg::ShowEditor() {
    model_->SetToneSelection(contents_.Selection(Setting::CtcssCode));
    panel_->Load();
    model_->Reload();
    grid_->SizeColumns();
}

void CVelmarDlg::ShowDecoded() {
    ShowEditor();
    panel_->SetEmergencyTimesEnabled(SelectedText(contents_, Setting::EmergencyCall) ==
                                         std::optional<std::string_view>("Enable") &&
                                     level_ != kLevelFactory);
}

void CVelmarDlg::OnCtcssCodeChanged() {
    grid_->EndEditing();
    model_->SetToneSelection(contents_.Selection(Setting::CtcssCode));
}

void CVelmarDlg::New() {
    grid_->EndEditing();
    filePath_.clear();
    contents_ = EditorContents{};
    statusText_->clear();
    ShowEditor();
    panel_->SetEmergencyTimesEnabled(level_ != kLevelFactory);
    edit_->StartHistory();
}

void CVelmarDlg::Open() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                      QStringLiteral("Binary Files (*.bin)"));
    if (!path.isEmpty()) {
        OpenFile(path.toStdString());
    }
}

void CVelmarDlg::OpenFile(const std::string& path) {
    grid_->EndEditing();
    // A file that is refused leaves the editor and the file path as they were, so that Save
    // still goes to the file the editor came from.
    if (const auto error = OpenImageFile(path, image_, contents_)) {
        ReportFileError(*error);
        return;
    }
    filePath_ = path;
    ShowDecoded();
    edit_->StartHistory();
    statusText_->setText(QStringLiteral("Opened %1").arg(QString::fromStdString(path)));
}

void CVelmarDlg::ReportFileError(const std::string& error) {
    // Not a message box: file errors stay quiet, but the user can see nothing was done.
    statusText_->setText(QString::fromStdString(error));
}

void CVelmarDlg::ReportSaveError(const std::string& error) {
    // Unlike a file that cannot be opened, work that was not saved must not go unnoticed.
    ReportFileError(error);
    ShowNotify(error);
}

namespace {

std::string WithBinExtension(QString path) {
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".bin");
    }
    return path.toStdString();
}

} // namespace

bool CVelmarDlg::SaveTo(const std::string& path) {
    grid_->EndEditing();
    const SaveOutcome outcome = SaveEditorToFile(contents_, path, image_);
    if (outcome.kind == SaveOutcome::Kind::Invalid) {
        ShowNotify(outcome.message);
        return false;
    }
    if (outcome.kind == SaveOutcome::Kind::WriteFailed) {
        ReportSaveError(outcome.message);
        return false;
    }
    edit_->MarkSaved();
    statusText_->setText(QStringLiteral("Saved %1").arg(QString::fromStdString(path)));
    return true;
}

bool CVelmarDlg::Save() {
    if (!ValidateAll()) {
        return false;
    }
    if (filePath_.empty()) {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save"), QString(),
                                                          QStringLiteral("Binary Files (*.bin)"));
        if (path.isEmpty()) {
            return false;
        }
        filePath_ = WithBinExtension(path);
    }
    return SaveTo(filePath_);
}

bool CVelmarDlg::SaveAs() {
    if (!ValidateAll()) {
        return false;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as"), QString(),
                                                      QStringLiteral("Binary Files (*.bin)"));
    if (path.isEmpty()) {
        return false;
    }
    filePath_ = WithBinExtension(path);
    return SaveTo(filePath_);
}

void CVelmarDlg::Print() {
    grid_->EndEditing();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // All pages only; printing to a PDF file stays available for users without a printer.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (PaintChannelPages(printer, PrintHeaderLines(contents_), contents_) == 0) {
        statusText_->setText(QStringLiteral("The printer could not be opened."));
    }
}

QString CVelmarDlg::StatusText() const {
    return statusText_->text();
}

void CVelmarDlg::ImportCsv() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import CSV"), QString(), kCsvFilter);
    if (!path.isEmpty()) {
        ImportCsvFile(path.toStdString());
    }
}

void CVelmarDlg::ImportCsvFile(const std::string& path) {
    grid_->EndEditing();
    std::string text;
    if (const auto error = ReadCsvFile(path, text)) {
        ShowNotify(*error);
        return;
    }
    const CsvImport csvImport = ImportChannelsCsv(text, contents_, false);
    QStringList lines;
    for (const std::string& line : CsvImportReport(csvImport)) {
        lines << ToQString(line);
    }
    // A file that gave no channel leaves the editor as it was.
    const bool taken = !csvImport.fileError && csvImport.imported > 0;
    if (taken) {
        contents_ = csvImport.contents;
        ShowDecoded();
        edit_->RecordChange("Import CSV");
        statusText_->setText(QStringLiteral("Imported %1").arg(QString::fromStdString(path)));
        if (csvImport.invalid) {
            lines << QStringLiteral("The imported channels need correcting before they are saved "
                                    "or written: %1")
                         .arg(ToQString(*csvImport.invalid));
        }
    }
    if (!taken || csvImport.imported < csvImport.rows || !csvImport.notes.empty() ||
        csvImport.invalid) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Import CSV"),
                        lines.join(QLatin1Char('\n')), QMessageBox::Ok, this);
        box.setAccessibleName(QStringLiteral("Import CSV"));
        box.exec();
    }
}

void CVelmarDlg::ExportCsv() {
    if (!ValidateAll()) {
        return;
    }
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"), QString(), kCsvFilter);
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    ExportCsvFile(path.toStdString());
}

bool CVelmarDlg::ExportCsvFile(const std::string& path) {
    grid_->EndEditing();
    std::string csv;
    if (const auto invalid = ExportChannelsCsv(contents_, csv)) {
        ShowNotify(*invalid);
        return false;
    }
    if (const auto error = WriteFileAtomically(path, csv)) {
        ReportSaveError(*error);
        return false;
    }
    statusText_->setText(QStringLiteral("Exported %1").arg(QString::fromStdString(path)));
    return true;
}

void CVelmarDlg::OpenBackup() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open backup"), QString::fromStdString(BackupFolder().string()),
        QStringLiteral("Binary Files (*.bin)"));
    if (path.isEmpty()) {
        return;
    }
    OpenFile(path.toStdString());
    // Save must not write over the backup itself; it asks for a name instead.
    filePath_.clear();
}

void CVelmarDlg::Read() {
    grid_->EndEditing();
    control_->ReadCommand();
}

void CVelmarDlg::Write() {
    grid_->EndEditing();
    control_->WriteCommand();
}

void CVelmarDlg::WriteAndVerify() {
    // A transfer already running makes the write do nothing; the connection check may run.
    if (verify_.pending) {
        return;
    }
    grid_->EndEditing();
    verify_.pending = true;
    verify_.resultsBefore = control_->Results().size();
    verify_.transfersBefore = control_->TransfersStarted();
    control_->WriteCommand();
    if (control_->TransfersStarted() == verify_.transfersBefore) {
        // Nothing was sent (not validated, no port, or the probe has not run yet).
        verify_.pending = false;
        StartProbeTimer();
        return;
    }
    verifyPoll_.start();
}

void CVelmarDlg::PollWriteForVerify() {
    // The write, its automatic repeat and the reset follow-up end before the read back starts;
    // the probe stays off meanwhile, since its handshake would fail on the restarting radio.
    if (control_->Busy()) {
        return;
    }
    verifyPoll_.stop();
    // A failed transfer posts one result (its message is shown); a successful write none.
    const std::size_t failures = control_->Results().size() - verify_.resultsBefore;
    const std::size_t transfers = control_->TransfersStarted() - verify_.transfersBefore;
    if (failures >= transfers) {
        verify_.pending = false;
        StartProbeTimer();
        return;
    }
    StartReadBack();
}

void CVelmarDlg::StartReadBack() {
    const PortSettings settings = GetPortSettings();
    const std::uint64_t ticket = protocol_->Conversation().TakeTicket();
    progress_->Begin();
    progress_->SetTitle("Verifying...");
    progress_->SetPosition(0);
    try {
        verifyThread_ = std::thread([this, settings, ticket] {
            RadioImage back{};
            ReadBackResult result;
            {
                CConversationGate::Turn talk(protocol_->Conversation(), ticket);
                result = WaitAndReadBack(*protocol_, settings);
                back = protocol_->Image();
            }
            const VerifyOutcome outcome = JudgeReadBack(result, verify_.written, back);
            progress_->Close();
            QMetaObject::invokeMethod(
                this,
                [this, outcome, back, complete = result.complete] {
                    if (verifyThread_.joinable()) {
                        verifyThread_.join();
                    }
                    if (complete) {
                        const BackupResult backup = KeepBackup(back, BackupKind::Read);
                        if (!backup.Kept()) {
                            statusText_->setText(ToQString(backup.error));
                        }
                    }
                    FinishVerify(outcome);
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        protocol_->Conversation().Abandon(ticket);
        verify_.pending = false;
        ShowNotify("System error.");
        StartProbeTimer();
        return;
    }
    progress_->ShowModal();
}

void CVelmarDlg::FinishVerify(const VerifyOutcome& outcome) {
    // The read back went into the image of the write; it holds what was written again.
    image_ = verify_.written;
    verify_.pending = false;
    StartProbeTimer();
    QMessageBox box(outcome.ok ? QMessageBox::Information : QMessageBox::Warning,
                    QStringLiteral("Write and verify"), ToQString(outcome.text), QMessageBox::Ok,
                    this);
    box.setAccessibleName(QStringLiteral("Write and verify"));
    box.exec();
}

void CVelmarDlg::WriteToSeveralRadios() {
    if (level_ != kLevelAdmin || verify_.pending || !ValidateAll()) {
        return;
    }
    RadioImage prepared = image_;
    velmar::PrepareForWrite(contents_, prepared);
    // While the dialog is open the ports are its own, the stored one as well.
    StopProbeTimer();
    ClosePort();
    {
        const PortSettings settings = GetPortSettings();
        CFleetWriteDlg dialog(prepared, FleetPortChoices("/", settings.name), this);
        FleetOptions options;
        options.baud = settings.baud;
        dialog.SetOptions(options);
        dialog.exec();
    }
    StartProbeTimer();
}

void CVelmarDlg::ClosePort() {
    if (port_->IsOpen()) {
        port_->Close();
        SetStatusLight(false);
    }
}

void CVelmarDlg::SerialPortSettings() {
    CSerialPortSetting dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        ClosePort();
    }
}

void CVelmarDlg::Logout() {
    if (!edit_->MaybeSave()) {
        return;
    }
    // Asked once: the sign-in that follows starts a new editor or closes the window.
    edit_->StartHistory();
    ClosePort();
    hide();
    if (!SignIn()) {
        // A hidden window's close does not end the program; without this the process would
        // stay, invisible, holding the single-instance claim.
        close();
        QCoreApplication::quit();
        return;
    }
    New();
    show();
}

void CVelmarDlg::Activate() {
    if (isMinimized()) {
        showNormal();
    }
    if (isVisible()) {
        raise();
        activateWindow();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CVelmarDlg::ShutDownLink() {
    if (linkDown_) {
        return;
    }
    linkDown_ = true;
    probeTimer_.stop();
    verifyPoll_.stop();
    // A read back ends within its limit; its report to the window is dropped with the window.
    if (verifyThread_.joinable()) {
        verifyThread_.join();
    }
    // Refuse the workers' posts and release any that wait for the window, then wait for them.
    windowThread_->Shutdown();
    control_.reset();
    port_->Close();
}

void CVelmarDlg::closeEvent(QCloseEvent* event) {
    if ((control_ && control_->TransferRunning()) || verify_.pending || verifyThread_.joinable()) {
        // Closing mid-write would leave the radio half written; the transfer ends first,
        // whether or not its progress window is still up.
        event->ignore();
        return;
    }
    if (!edit_->MaybeSave()) {
        event->ignore();
        return;
    }
    ShutDownLink();
    event->accept();
}

bool CVelmarDlg::eventFilter(QObject* watched, QEvent* event) {
    if (IsEnterKey(event) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ITransferHost

bool CVelmarDlg::ValidateAll() {
    grid_->EndEditing();
    if (const auto failure = velmar::ValidateAll(contents_)) {
        ShowNotify(*failure);
        return false;
    }
    return true;
}

void CVelmarDlg::PrepareForWrite() {
    grid_->EndEditing();
    velmar::PrepareForWrite(contents_, image_);
    if (verify_.pending) {
        verify_.written = image_;
    }
    KeepTransferBackup(BackupKind::Write);
}

void CVelmarDlg::KeepTransferBackup(BackupKind kind) {
    // A backup that cannot be kept is told, but the transfer goes on.
    const BackupResult backup = KeepBackup(image_, kind);
    statusText_->setText(
        backup.Kept()
            ? QStringLiteral("Backup: %1").arg(QString::fromStdString(backup.path.string()))
            : ToQString(backup.error));
}

void CVelmarDlg::DecodeHighCopy() {
    DecodeCopy(image_, Copy::High, contents_);
    ShowDecoded();
    edit_->StartHistory();
    KeepTransferBackup(BackupKind::Read);
}

void CVelmarDlg::ShowNotify(const std::string& text) {
    velmar::ShowNotify(this, ToQString(text));
}

void CVelmarDlg::ShowDisconnected(const std::string& text) {
    ShowAppMessage(this, ToQString(text));
}

void CVelmarDlg::ShowProgress() {
    progress_->ShowModal();
}

void CVelmarDlg::SetStatusLight(bool connected) {
    light_->SetConnected(connected);
}

void CVelmarDlg::StartProbeTimer() {
    if (!linkDown_ && !verify_.pending) {
        probeTimer_.start();
    }
}

void CVelmarDlg::StopProbeTimer() {
    probeTimer_.stop();
}

bool CVelmarDlg::ProbeTimerRunning() const {
    return probeTimer_.isActive() || linkDown_;
}

PortSettings CVelmarDlg::GetPortSettings() {
    return ReadSerialPortSettings();
}

void CVelmarDlg::SyncControls() {
    // The panel and the table write every change into the editor contents as it happens.
}

} // namespace velmar
