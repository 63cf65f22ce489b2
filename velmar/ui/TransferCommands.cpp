#include "TransferCommands.h"

#include "FleetWriteDlg.h"
#include "MessageBoxes.h"
#include "ProcessDlg.h"
#include "QtWindowThread.h"
#include "StatusLight.h"
#include "data/CopyCodec.h"
#include "data/Validation.h"
#include "grid/ChannelGrid.h"
#include "link/OfferedPorts.h"

#include <QMessageBox>
#include <QWidget>
#include <system_error>

namespace velmar {
namespace {

constexpr int kProbePeriodMs = 1000;
constexpr int kVerifyPollMs = 100;

} // namespace

CTransferCommands::CTransferCommands(QWidget& window, EditorContents& contents, RadioImage& image,
                                     CChannelGrid& grid, CStatusLight& light, Hooks hooks)
    : QObject(&window), window_(window), contents_(contents), image_(image), grid_(grid),
      light_(light), hooks_(std::move(hooks)) {
    windowThread_ = std::make_unique<CQtWindowThread>([this](WindowMessage& message) {
        if (control_) {
            control_->HandleMessage(message);
        }
    });
    port_ = std::make_unique<CCommPort>();
    port_->AddReceiver(windowThread_.get(), WM_PACKET_RECEIVED);
    protocol_ = std::make_unique<CRadioProtocol>(*port_, image_);
    progress_ = std::make_unique<CProcessDlg>(&window_);
    control_ = std::make_unique<CTransferControl>(*protocol_, *windowThread_, *progress_, *this);

    verifyPoll_.setInterval(kVerifyPollMs);
    connect(&verifyPoll_, &QTimer::timeout, this, [this] { PollWriteForVerify(); });
    probeTimer_.setInterval(kProbePeriodMs);
    connect(&probeTimer_, &QTimer::timeout, this, [this] { control_->OnTimer(); });
}

CTransferCommands::~CTransferCommands() {
    ShutDown();
}

void CTransferCommands::Read() {
    grid_.EndEditing();
    control_->ReadCommand();
}

void CTransferCommands::Write() {
    grid_.EndEditing();
    control_->WriteCommand();
}

void CTransferCommands::WriteAndVerify() {
    // A transfer already running makes the write do nothing; the connection check may run.
    if (verify_.pending) {
        return;
    }
    grid_.EndEditing();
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

void CTransferCommands::PollWriteForVerify() {
    // The write, its automatic repeat and the reset follow-up end before the read back starts;
    // the probe stays off meanwhile, since its handshake would fail on the restarting radio.
    if (control_->Busy()) {
        return;
    }
    verifyPoll_.stop();
    if (!WriteWentThrough(control_->Results().size() - verify_.resultsBefore,
                          control_->TransfersStarted() - verify_.transfersBefore)) {
        verify_.pending = false;
        StartProbeTimer();
        return;
    }
    StartReadBack();
}

void CTransferCommands::StartReadBack() {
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
                            hooks_.status(ToQString(backup.error));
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

void CTransferCommands::FinishVerify(const VerifyOutcome& outcome) {
    // The read back went into the image of the write; it holds what was written again.
    image_ = verify_.written;
    verify_.pending = false;
    StartProbeTimer();
    ShowOutcome(&window_, outcome.ok ? QMessageBox::Information : QMessageBox::Warning,
                QStringLiteral("Write and verify"), ToQString(outcome.text));
}

void CTransferCommands::WriteToSeveralRadios() {
    if (verify_.pending || !ValidateAll()) {
        return;
    }
    RadioImage prepared = image_;
    velmar::PrepareForWrite(contents_, prepared);
    // While the dialog is open the ports are its own, the stored one as well.
    StopProbeTimer();
    ClosePort();
    {
        const PortSettings settings = GetPortSettings();
        CFleetWriteDlg dialog(prepared, FleetPortChoices("/", settings.name), &window_);
        FleetOptions options;
        options.baud = settings.baud;
        dialog.SetOptions(options);
        dialog.exec();
    }
    StartProbeTimer();
}

void CTransferCommands::ClosePort() {
    if (port_->IsOpen()) {
        port_->Close();
        SetStatusLight(false);
    }
}

bool CTransferCommands::Busy() const {
    return (control_ && control_->TransferRunning()) || verify_.pending || verifyThread_.joinable();
}

void CTransferCommands::ShutDown() {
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

// ITransferHost

bool CTransferCommands::ValidateAll() {
    return hooks_.validateAll();
}

void CTransferCommands::PrepareForWrite() {
    grid_.EndEditing();
    velmar::PrepareForWrite(contents_, image_);
    if (verify_.pending) {
        verify_.written = image_;
    }
    KeepTransferBackup(BackupKind::Write);
}

void CTransferCommands::KeepTransferBackup(BackupKind kind) {
    // A backup that cannot be kept is told, but the transfer goes on.
    const BackupResult backup = KeepBackup(image_, kind);
    hooks_.status(
        backup.Kept()
            ? QStringLiteral("Backup: %1").arg(QString::fromStdString(backup.path.string()))
            : ToQString(backup.error));
}

void CTransferCommands::DecodeHighCopy() {
    DecodeCopy(image_, Copy::High, contents_);
    hooks_.readDecoded();
    KeepTransferBackup(BackupKind::Read);
}

void CTransferCommands::ShowNotify(const std::string& text) {
    velmar::ShowNotify(&window_, ToQString(text));
}

void CTransferCommands::ShowDisconnected(const std::string& text) {
    ShowAppMessage(&window_, ToQString(text));
}

void CTransferCommands::ShowProgress() {
    progress_->ShowModal();
}

void CTransferCommands::SetStatusLight(bool connected) {
    light_.SetConnected(connected);
}

void CTransferCommands::StartProbeTimer() {
    if (!linkDown_ && !verify_.pending) {
        probeTimer_.start();
    }
}

void CTransferCommands::StopProbeTimer() {
    probeTimer_.stop();
}

bool CTransferCommands::ProbeTimerRunning() const {
    return probeTimer_.isActive() || linkDown_;
}

PortSettings CTransferCommands::GetPortSettings() {
    return ReadSerialPortSettings();
}

void CTransferCommands::SyncControls() {
    // The panel and the table write every change into the editor contents as it happens.
}

} // namespace velmar
