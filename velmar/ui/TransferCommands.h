#pragma once

#include "app/Backups.h"
#include "data/EditorContents.h"
#include "data/RadioImage.h"
#include "link/ReadBack.h"
#include "link/TransferControl.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <thread>

class QWidget;

namespace velmar {

class CChannelGrid;
class CProcessDlg;
class CQtWindowThread;
class CStatusLight;

// The Program menu's commands and the link behind them: the port, the protocol, the once-a-
// second probe and its status light, Read and Write through CTransferControl with the progress
// window, Write and verify with its read back, and Write to several radios. It is the transfer
// control's host; the link's messages reach the control through its window thread.
class CTransferCommands : public QObject, public ITransferHost {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<bool()> validateAll; // ValidateAll over the editor; shows its own message
        std::function<void()> readDecoded; // a read was decoded into the editor: show it
        std::function<void(const QString&)> status;
    };

    CTransferCommands(QWidget& window, EditorContents& contents, RadioImage& image,
                      CChannelGrid& grid, CStatusLight& light, Hooks hooks);
    ~CTransferCommands() override;

    void Read();
    void Write();
    // Write, then after the radio's reset read it back on a worker and compare.
    void WriteAndVerify();
    bool Verifying() const { return verify_.pending; }
    // The editor's image onto several radios at once, in its own dialog (the caller checks the
    // level).
    void WriteToSeveralRadios();
    // Closes the port (the light goes out), so that the next probe opens the chosen one.
    void ClosePort();
    // A transfer or a read back is under way; the window must not close meanwhile.
    bool Busy() const;
    // Stops the probe and any read back and ends the link's workers; once only.
    void ShutDown();

    CTransferControl& Control() { return *control_; }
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

  private:
    void KeepTransferBackup(BackupKind kind);
    void PollWriteForVerify();
    void StartReadBack();
    void FinishVerify(const VerifyOutcome& outcome);

    QWidget& window_;
    EditorContents& contents_;
    RadioImage& image_;
    CChannelGrid& grid_;
    CStatusLight& light_;
    Hooks hooks_;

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
