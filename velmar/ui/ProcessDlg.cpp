/*
 * Implements the modal progress window that transfer threads drive. Begin raises a transfer
 * counter on the window thread. SetTitle, SetPosition and Close capture that counter and queue a
 * lambda to the window thread, which acts only if no later Begin has happened. CloseNow ends the
 * modal loop with closing_ raised, the one state in which reject and closeEvent let the window go.
 * When the window is not shown yet, CloseNow records closePending_ instead, so the next ShowModal
 * returns at once.
 */
#include "ProcessDlg.h"

#include "MessageBoxes.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace velmar {

CProcessDlg::CProcessDlg(QWidget* parent) : QDialog(parent), bar_(new QProgressBar) {
    setWindowTitle(QString());
    setWindowIcon(ApplicationIcon());
    setModal(true);
    // No close box: only the transfer ends this window.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setAccessibleName(QStringLiteral("Progress"));
    bar_->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
}

void CProcessDlg::ShowModal() {
    // A Close handled before ShowModal would otherwise leave exec running with nothing left to end
    // it; the flag is consumed, so the following ShowModal waits again.
    if (closePending_) {
        closePending_ = false;
        return;
    }
    exec();
}

void CProcessDlg::Begin() {
    transfer_.fetch_add(1);
    // A pending close left over from the previous transfer must not end this transfer's window at
    // once.
    closePending_ = false;
    setWindowTitle(QString());
    bar_->setAccessibleName(QStringLiteral("Progress"));
    bar_->setValue(0);
}

void CProcessDlg::SetTitle(const std::string& title) {
    QMetaObject::invokeMethod(
        this,
        [this, text = ToQString(title), transfer = transfer_.load()] {
            if (transfer == transfer_.load()) {
                setWindowTitle(text);
                bar_->setAccessibleName(text);
            }
        },
        Qt::QueuedConnection);
}

void CProcessDlg::SetPosition(int percent) {
    QMetaObject::invokeMethod(
        this,
        [this, percent, transfer = transfer_.load()] {
            if (transfer == transfer_.load()) {
                // Out-of-range values are clamped: 130 shows as 100 and -5 shows as 0.
                bar_->setValue(std::clamp(percent, 0, 100));
            }
        },
        Qt::QueuedConnection);
}

void CProcessDlg::Close() {
    QMetaObject::invokeMethod(
        this,
        [this, transfer = transfer_.load()] {
            if (transfer == transfer_.load()) {
                CloseNow();
            }
        },
        Qt::QueuedConnection);
}

int CProcessDlg::Position() const {
    return bar_->value();
}

void CProcessDlg::CloseNow() {
    // The queued Close arrived before the window was shown: it is remembered for ShowModal rather
    // than lost.
    if (!isVisible()) {
        closePending_ = true;
        return;
    }
    closing_ = true;
    done(QDialog::Accepted);
    closing_ = false;
    // The next transfer starts with an empty title and bar.
    setWindowTitle(QString());
    bar_->setAccessibleName(QStringLiteral("Progress"));
    bar_->setValue(0);
}

void CProcessDlg::reject() {
    // Escape: ignored; the transfer decides when the window closes.
    if (closing_) {
        QDialog::reject();
    }
}

void CProcessDlg::closeEvent(QCloseEvent* event) {
    if (closing_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

} // namespace velmar
