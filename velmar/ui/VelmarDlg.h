#pragma once

#include "app/Backups.h"
#include "data/EditorContents.h"
#include "data/RadioImage.h"
#include "link/ReadBack.h"
#include "link/TransferControl.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

class QAction;
class QLabel;
class QMenu;

namespace velmar {

class CChannelGrid;
class CEditCommands;
class CChannelModel;
class CSettingsPanel;
class CStatusLight;
class CQtWindowThread;
class CProcessDlg;

// The programming window: menus, toolbar with the status light, the settings panel and the
// channel table over one EditorContents, the file commands, printing, sign-in, and the link
// (port, protocol, transfers) driven through CTransferControl.
class CVelmarDlg : public QMainWindow, public ITransferHost {
    Q_OBJECT
  public:
    // Command ids of the menu and toolbar; the toolbar ids lead to the menu's actions.
    enum CommandId : int {
        ID_FILE_OPEN = 32771,
        ID_ACCOUNT_CHANGE_PASSWORD = 32772,
        ID_FILE_SAVE = 32773,
        ID_FILE_SAVE_AS = 32774,
        ID_OPTIONS_SERIAL_PORT = 32775,
        ID_ACCOUNT_USER_MANAGEMENT = 32776,
        ID_FILE_EXIT = 32777,
        ID_FILE_NEW = 32778,
        ID_PROGRAM_READ = 32779,
        ID_PROGRAM_WRITE = 32780,
        ID_FILE_PRINT = 32783,
        ID_LOGOUT = 32784,
        ID_ABOUT = 32819,
        ID_TOOL_NEW = 32789,
        ID_TOOL_OPEN = 32790,
        ID_TOOL_SAVE = 32791,
        ID_TOOL_PRINT = 32795,
        ID_TOOL_STATUS = 32798,
        ID_TOOL_READ = 32815,
        ID_TOOL_WRITE = 32816,
        ID_FILE_IMPORT_CSV = 32901,
        ID_FILE_EXPORT_CSV = 32902,
        ID_FILE_OPEN_BACKUP = 32903,
        ID_PROGRAM_WRITE_VERIFY = 32904,
        ID_PROGRAM_WRITE_FLEET = 32905,
    };

    explicit CVelmarDlg(QWidget* parent = nullptr);
    ~CVelmarDlg() override;

    // Signs the user in and starts the probe. False when the sign-in was cancelled: the
    // window is then closed without having been shown.
    bool Start();
    // The same after a sign-in made before the window was built (SignInThenOpenWindow).
    void StartSignedIn(const QString& userName, char level);

    // Commands.
    void New();
    void Open();
    void OpenFile(const std::string& path);
    bool Save();
    bool SaveAs();
    bool SaveTo(const std::string& path);
    void Print();
    void ImportCsv();
    void ExportCsv();
    // Channels from a CSV file into the editor, its settings kept; one message tells what
    // was not taken.
    void ImportCsvFile(const std::string& path);
    bool ExportCsvFile(const std::string& path);
    void OpenBackup();
    void Read();
    void Write();
    // Write, then after the radio's reset read it back on a worker and compare.
    void WriteAndVerify();
    bool Verifying() const { return verify_.pending; }
    // Admin only: the editor's image onto several radios at once, in its own dialog.
    void WriteToSeveralRadios();
    void Logout();
    void SerialPortSettings();
    // Brings the window (and its open modal dialog) to the front; for a second copy.
    void Activate();

    // Level rules after a sign-in.
    void ApplyLevel(char level);

    // Accessors for the tests and the page painter.
    EditorContents& Contents() { return contents_; }
    RadioImage& Image() { return image_; }
    CChannelGrid* Grid() const { return grid_; }
    CSettingsPanel* Panel() const { return panel_; }
    CStatusLight* Light() const { return light_; }
    CEditCommands& Edit() const { return *edit_; }
    QAction* Command(CommandId id) const;
    const std::string& FilePath() const { return filePath_; }
    QString StatusText() const;
    const std::string& UserName() const { return userName_; }
    char Level() const { return level_; }
    CTransferControl& Transfers() { return *control_; }
    QTimer& ProbeTimer() { return probeTimer_; }

    // ITransferHost
    bool ValidateAll() override;
    void PrepareForWrite() override;
    void DecodeHighCopy() override;
    void ShowNotify(const std::string& text) override;
    void ShowDisconnected(const std::string& text) override;
    void ShowProgress() override;
    void SetStatusLight(bool connected) override;
    void StartProbeTimer() override;
    void StopProbeTimer() override;
    bool ProbeTimerRunning() const override;
    PortSettings GetPortSettings() override;
    void SyncControls() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    void BuildToolbar();
    void BuildLayout();
    QAction* AddCommand(QMenu* menu, const QString& text, CommandId id,
                        std::function<void()> handler);
    // After a decode (Read or Open): show the editor, code lists and the emergency rule.
    void ShowDecoded();
    void ShowEditor();
    bool SignIn();
    void ShowSignedIn();
    void ClosePort();
    void ShutDownLink();
    void ReportFileError(const std::string& error);
    // A file that could not be written: in the status bar and in a message box.
    void ReportSaveError(const std::string& error);
    void ChangePassword();
    void UserManagement();
    void About();
    void OnCtcssCodeChanged();
    void KeepTransferBackup(BackupKind kind);
    void PollWriteForVerify();
    void StartReadBack();
    void FinishVerify(const VerifyOutcome& outcome);

    EditorContents contents_;
    RadioImage image_{};
    std::string filePath_;
    std::string userName_;
    char level_ = '0';

    CChannelModel* model_ = nullptr;
    CChannelGrid* grid_ = nullptr;
    CSettingsPanel* panel_ = nullptr;
    CStatusLight* light_ = nullptr;
    QLabel* statusText_ = nullptr;
    std::map<int, QAction*> commands_;
    std::unique_ptr<CEditCommands> edit_;

    QTimer probeTimer_;
    std::unique_ptr<CQtWindowThread> windowThread_;
    std::unique_ptr<CCommPort> port_;
    std::unique_ptr<CRadioProtocol> protocol_;
    std::unique_ptr<CProcessDlg> progress_;
    std::unique_ptr<CTransferControl> control_;
    bool linkDown_ = false;

    // Write and verify: the write's progress is followed through the transfer counts.
    struct VerifyState {
        bool pending = false;
        std::size_t resultsBefore = 0;
        std::size_t transfersBefore = 0;
        RadioImage written{};
    };
    VerifyState verify_;
    QTimer verifyPoll_;
    std::thread verifyThread_;
};

} // namespace velmar
