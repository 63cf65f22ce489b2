#pragma once

#include "FileCommands.h"
#include "TransferCommands.h"
#include "data/EditorContents.h"
#include "data/RadioImage.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;

namespace velmar {

class CChannelGrid;
class CEditCommands;
class CChannelModel;
class CSettingsPanel;
class CStatusLight;

// The programming window: menus, toolbar with the status light, the settings panel and the
// channel table over one EditorContents, sign-in and the level's rights. The commands live in
// their own classes (CEditCommands, CFileCommands, CTransferCommands); the window lays them
// out and wires them, and its command methods below hand over to them.
class CVelmarDlg : public QMainWindow {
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

    // Commands; the menus and the tests call them here, and they hand over to their classes.
    void New() { files_->New(); }
    void Open() { files_->Open(); }
    void OpenFile(const std::string& path) { files_->OpenFile(path); }
    bool Save() { return files_->Save(); }
    bool SaveAs() { return files_->SaveAs(); }
    bool SaveTo(const std::string& path) { return files_->SaveTo(path); }
    void Print() { files_->Print(); }
    void ImportCsv() { files_->ImportCsv(); }
    void ExportCsv() { files_->ExportCsv(); }
    void ImportCsvFile(const std::string& path) { files_->ImportCsvFile(path); }
    bool ExportCsvFile(const std::string& path) { return files_->ExportCsvFile(path); }
    void OpenBackup() { files_->OpenBackup(); }
    void Read() { transfers_->Read(); }
    void Write() { transfers_->Write(); }
    void WriteAndVerify() { transfers_->WriteAndVerify(); }
    bool Verifying() const { return transfers_->Verifying(); }
    // Admin only: the editor's image onto several radios at once, in its own dialog.
    void WriteToSeveralRadios();
    void Logout();
    void SerialPortSettings();
    // Brings the window (and its open modal dialog) to the front; for a second copy.
    void Activate();

    // The level's rights (RightsOf) after a sign-in.
    void ApplyLevel(char level);

    // Accessors for the tests and the page painter.
    EditorContents& Contents() { return contents_; }
    RadioImage& Image() { return image_; }
    CChannelGrid* Grid() const { return grid_; }
    CSettingsPanel* Panel() const { return panel_; }
    CStatusLight* Light() const { return light_; }
    CEditCommands& Edit() const { return *edit_; }
    QAction* Command(CommandId id) const;
    const std::string& FilePath() const { return files_->FilePath(); }
    QString StatusText() const;
    const std::string& UserName() const { return userName_; }
    char Level() const { return level_; }
    CTransferControl& Transfers() { return transfers_->Control(); }
    QTimer& ProbeTimer() { return transfers_->ProbeTimer(); }

    // ValidateAll over the editor, its message shown; false when the command must stop.
    bool ValidateAll();
    void SetStatusLight(bool connected) { transfers_->SetStatusLight(connected); }
    void StartProbeTimer() { transfers_->StartProbeTimer(); }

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
    void ChangePassword();
    void UserManagement();
    void About();
    void OnCtcssCodeChanged();

    EditorContents contents_;
    RadioImage image_{};
    std::string userName_;
    char level_ = '0';

    CChannelModel* model_ = nullptr;
    CChannelGrid* grid_ = nullptr;
    CSettingsPanel* panel_ = nullptr;
    CStatusLight* light_ = nullptr;
    QLabel* statusText_ = nullptr;
    std::map<int, QAction*> commands_;
    std::unique_ptr<CEditCommands> edit_;
    std::unique_ptr<CFileCommands> files_;
    std::unique_ptr<CTransferCommands> transfers_;
};

} // namespace velmar
