// Stand-ins until the account, port and progress dialogs are merged; replaced by them.
#include "DialogHooks.h"

#include "users/AccountDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QVBoxLayout>
#include <atomic>

namespace velmar {

// Asks for the name and then the password in two separate input boxes. Cancelling either box, or a
// refused LoginCheck, yields no user; otherwise the user's level is the outcome's level digit.
std::optional<SignedInUser> RunLoginDialog(QWidget* parent) {
    bool ok = false;
    const QString name =
        QInputDialog::getText(parent, QStringLiteral("Login"), QStringLiteral("Username: "),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok) {
        return std::nullopt;
    }
    const QString password =
        QInputDialog::getText(parent, QStringLiteral("Login"), QStringLiteral("Password: "),
                              QLineEdit::Password, QString(), &ok);
    if (!ok) {
        return std::nullopt;
    }
    const LoginOutcome outcome = LoginCheck(name.toStdString(), password.toStdString());
    if (!outcome.accepted) {
        return std::nullopt;
    }
    return SignedInUser{name.toStdString(), outcome.levelDigit};
}

void ShowNotifyBox(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Notify"), text);
}

void ShowApplicationBox(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Velmar"), text);
}

void ShowAboutBox(QWidget* parent) {
    QMessageBox::about(parent, QStringLiteral("About"), QStringLiteral("Version 3.0.0"));
}

bool RunSerialPortDialog(QWidget*) {
    return false;
}

void RunChangePasswordDialog(QWidget*, const std::string&) {}
void RunUserManagementDialog(QWidget*, const std::string&) {}

namespace {

// Its setters and Close may be called from another thread. Each one queues its widget change onto
// the dialog's thread through invokeMethod instead of touching the widgets directly.
class CStandInProgress final : public IProgressWindow {
  public:
    explicit CStandInProgress(QWidget* parent) : dialog_(parent) {
        dialog_.setModal(true);
        bar_ = new QProgressBar(&dialog_);
        bar_->setRange(0, 100);
        auto* layout = new QVBoxLayout(&dialog_);
        layout->addWidget(bar_);
    }
    void SetTitle(const std::string& title) override {
        QMetaObject::invokeMethod(
            &dialog_, [this, t = QString::fromStdString(title)] { dialog_.setWindowTitle(t); });
    }
    void SetPosition(int percent) override {
        QMetaObject::invokeMethod(bar_, [this, percent] { bar_->setValue(percent); });
    }
    void Close() override {
        // closes_ counts Close calls that have not yet shut a visible dialog. If the queued lambda
        // finds the dialog visible, it uses up the count and ends exec. If not, the count stays so
        // that ShowModal can skip its exec.
        ++closes_;
        QMetaObject::invokeMethod(&dialog_, [this] {
            if (dialog_.isVisible()) {
                --closes_;
                // done(0) ends the exec started in ShowModal, with result 0.
                dialog_.done(0);
            }
        });
    }
    void ShowModal() override {
        // A Close that arrived before the dialog was shown is used up here, so the window never
        // opens after its transfer has already closed it.
        if (closes_ > 0) {
            --closes_;
            return;
        }
        dialog_.exec();
    }
    QDialog* Dialog() override { return &dialog_; }

  private:
    QDialog dialog_;
    QProgressBar* bar_;
    std::atomic<int> closes_{0};
};

} // namespace

std::unique_ptr<IProgressWindow> CreateProgressWindow(QWidget* parent) {
    return std::make_unique<CStandInProgress>(parent);
}

} // namespace velmar
