#pragma once

#include "data/RadioImage.h"
#include "link/FleetWrite.h"

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace velmar {

// "Write to several radios...": the ports as a checkable list (a port that is not detected
// can be added by its path), then one image written to every checked radio at once, with a
// progress bar and a result per radio.
class CFleetWriteDlg : public QDialog {
    Q_OBJECT
  public:
    // image is already prepared for writing; ports are offered unchecked.
    CFleetWriteDlg(const RadioImage& image, const std::vector<std::string>& ports,
                   QWidget* parent = nullptr);
    ~CFleetWriteDlg() override;

    // The timing and backup folder of the transfers; verify comes from the check box.
    void SetOptions(const FleetOptions& options) { options_ = options; }

    // Adds the path in the field as a checked port (checks it when it is listed already).
    void AddPort();
    // Writes to the checked ports; does nothing while a write runs or when none is checked.
    void StartWrite();
    // Ends every transfer at once; each radio that had not finished shows "stopped".
    void StopWrite();
    bool Running() const { return worker_.joinable(); }

    QListWidget* PortList() const { return portList_; }
    QLineEdit* AddField() const { return addField_; }
    QCheckBox* VerifyBox() const { return verifyBox_; }
    QTableWidget* ResultTable() const { return results_; }
    QPushButton* WriteButton() const { return writeButton_; }
    QPushButton* StopButton() const { return stopButton_; }
    // The results of the last write, once it has ended.
    const std::vector<FleetRadioResult>& Results() const { return lastResults_; }

  signals:
    void WriteFinished();

  protected:
    void done(int result) override;

  private:
    class CObserver;
    void OnProgress(std::size_t radio, FleetPhase phase, int percent);
    void OnFinished(std::size_t radio, const FleetRadioResult& result);
    void OnAllFinished(std::vector<FleetRadioResult> results);
    void SyncButtons();

    RadioImage image_;
    FleetOptions options_;
    QListWidget* portList_;
    QLineEdit* addField_;
    QCheckBox* verifyBox_;
    QTableWidget* results_;
    QPushButton* writeButton_;
    QPushButton* stopButton_;
    QPushButton* closeButton_;
    std::unique_ptr<CObserver> observer_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
    std::vector<FleetRadioResult> lastResults_;
};

} // namespace velmar
