#pragma once

#include "link/Progress.h"

#include <QDialog>
#include <atomic>

class QProgressBar;

namespace velmar {

// The progress window of a read or write: a modal window with one bar (0-100) and no title
// until the transfer sets one. Transfer threads drive it through IProgress from their own
// thread; every call is queued to the window's thread, so no widget is touched elsewhere.
// Only Close() ends it: Escape and the close box do nothing while it runs. One instance
// serves every transfer; it must outlive the transfer threads that use it.
class CProcessDlg : public QDialog, public IProgress {
    Q_OBJECT
  public:
    explicit CProcessDlg(QWidget* parent = nullptr);

    // Shows the window modally until a transfer calls Close(); returns at once when that
    // Close() was handled before the window was shown.
    void ShowModal();

    // IProgress, callable from any thread (Begin on the window thread only).
    void Begin() override;
    void SetTitle(const std::string& title) override;
    void SetPosition(int percent) override;
    void Close() override;

    int Position() const;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CloseNow();

    QProgressBar* bar_;
    // Counts the transfers; a call queued by an earlier transfer is dropped when it arrives.
    std::atomic<unsigned> transfer_{0};
    bool closing_ = false;      // true while Close() ends the modal loop
    bool closePending_ = false; // a Close() arrived while the window was not shown
};

} // namespace velmar
