/*
 * Lets the user pick ports and writes one radio image to all of them from a single worker thread
 * running WriteFleet, while the table shows progress and a result per port. Reports from
 * WriteFleet come through CObserver, which queues each call onto the dialog's thread, and the
 * worker's final result vector comes back the same way to OnAllFinished. The shared state is
 * stop_, set by StopWrite, done and the destructor and passed to WriteFleet, and worker_, whose
 * joinability is what Running reports. Row i of the results table is the i-th checked port, which
 * is how the radio index in each report finds its row.
 */
#include "FleetWriteDlg.h"

#include "LabelledControls.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmar {

namespace {

// kColumns is the column count the table is built with; the values before it index its columns.
enum Column { kPortColumn, kProgressColumn, kResultColumn, kTimeColumn, kColumns };

// %p% is QProgressBar's placeholder for the percentage, so at value 40 "Writing... %p%" reads
// "Writing... 40%". Done falls through to the bare percentage, though OnProgress drops Done before
// calling this.
QString PhaseFormat(FleetPhase phase) {
    switch (phase) {
    case FleetPhase::Waiting:
        return QStringLiteral("Waiting");
    case FleetPhase::Writing:
        return QStringLiteral("Writing... %p%");
    case FleetPhase::Verifying:
        return QStringLiteral("Verifying... %p%");
    case FleetPhase::Done:
        break;
    }
    return QStringLiteral("%p%");
}

// Milliseconds shown as seconds with one decimal: 12340 ms gives "12.3 s".
QString Seconds(std::chrono::milliseconds elapsed) {
    return QStringLiteral("%1 s").arg(static_cast<double>(elapsed.count()) / 1000.0, 0, 'f', 1);
}

} // namespace

// Carries the radios' reports from their threads to the dialog's thread.
class CFleetWriteDlg::CObserver final : public IFleetObserver {
  public:
    explicit CObserver(CFleetWriteDlg* dialog) : dialog_(dialog) {}
    // Runs on the worker thread; the values are copied into the lambda and the queued invoke runs
    // it later on the dialog's thread, so widgets are touched only there.
    void OnProgress(std::size_t radio, FleetPhase phase, int percent) override {
        QMetaObject::invokeMethod(
            dialog_, [d = dialog_, radio, phase, percent] { d->OnProgress(radio, phase, percent); },
            Qt::QueuedConnection);
    }
    void OnFinished(std::size_t radio, const FleetRadioResult& result) override {
        // result is captured by value, since the reference passed in need not outlive this call,
        // while the queued lambda runs later.
        QMetaObject::invokeMethod(
            dialog_, [d = dialog_, radio, result] { d->OnFinished(radio, result); },
            Qt::QueuedConnection);
    }

  private:
    CFleetWriteDlg* dialog_;
};

// The image is held by value, so the write uses this copy whatever later happens to the caller's
// image. closeButton_ starts null and is set once the button box makes the Close button.
CFleetWriteDlg::CFleetWriteDlg(const RadioImage& image, const std::vector<std::string>& ports,
                               QWidget* parent)
    : QDialog(parent), image_(image), portList_(new QListWidget), addField_(new QLineEdit),
      verifyBox_(new QCheckBox(QStringLiteral("&Verify after writing"))),
      results_(new QTableWidget(0, kColumns)),
      writeButton_(new QPushButton(QStringLiteral("&Write"))),
      stopButton_(new QPushButton(QStringLiteral("&Stop"))), closeButton_(nullptr),
      observer_(std::make_unique<CObserver>(this)) {
    setWindowTitle(QStringLiteral("Write to several radios"));
    setWindowIcon(ApplicationIcon());

    for (const std::string& port : ports) {
        auto* item = new QListWidgetItem(ToQString(port), portList_);
        // Checkable but not selectable or editable, so a click only toggles the check.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    SetMinimumChars(portList_, 40);
    addField_->setPlaceholderText(QStringLiteral("/dev/pts/3"));
    auto* addButton = new QPushButton(QStringLiteral("A&dd"));
    connect(addButton, &QPushButton::clicked, this, &CFleetWriteDlg::AddPort);
    connect(addField_, &QLineEdit::returnPressed, this, &CFleetWriteDlg::AddPort);
    verifyBox_->setAccessibleName(QStringLiteral("Verify after writing"));

    results_->setHorizontalHeaderLabels({QStringLiteral("Port"), QStringLiteral("Progress"),
                                         QStringLiteral("Result"), QStringLiteral("Time")});
    results_->verticalHeader()->hide();
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->horizontalHeader()->setSectionResizeMode(kResultColumn, QHeaderView::Stretch);
    SetMinimumChars(results_, 90);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(writeButton_, QDialogButtonBox::ActionRole);
    buttons->addButton(stopButton_, QDialogButtonBox::ActionRole);
    closeButton_ = buttons->addButton(QDialogButtonBox::Close);
    connect(writeButton_, &QPushButton::clicked, this, &CFleetWriteDlg::StartWrite);
    connect(stopButton_, &QPushButton::clicked, this, &CFleetWriteDlg::StopWrite);
    // Close goes through reject and so through done, which stops and joins a running write.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the field adds the port; it never starts a write.
    writeButton_->setAutoDefault(false);
    stopButton_->setAutoDefault(false);
    addButton->setAutoDefault(false);
    closeButton_->setAutoDefault(false);

    auto* addRow = new QHBoxLayout;
    addRow->addWidget(MakeBuddyLabel(QStringLiteral("Add &port:"), addField_));
    addRow->addWidget(addField_, 1);
    addRow->addWidget(addButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeBuddyLabel(QStringLiteral("&Radios:"), portList_));
    layout->addWidget(portList_, 1);
    layout->addLayout(addRow);
    layout->addWidget(verifyBox_);
    layout->addWidget(MakeBuddyLabel(QStringLiteral("R&esults:"), results_));
    layout->addWidget(results_, 2);
    layout->addWidget(buttons);
    // No thread yet, so this sets the idle state: Write and the inputs enabled, Stop disabled.
    SyncButtons();
}

// A joinable std::thread must not be destroyed, and the worker uses image_, observer_ and stop_ of
// this object, so a write still running is stopped and waited for here.
CFleetWriteDlg::~CFleetWriteDlg() {
    if (worker_.joinable()) {
        stop_ = true;
        worker_.join();
    }
}

void CFleetWriteDlg::AddPort() {
    const QString path = addField_->text().trimmed();
    if (path.isEmpty()) {
        return;
    }
    // An exact match on the trimmed text checks the item already listed instead of adding a
    // duplicate; an empty field does nothing.
    const auto listed = portList_->findItems(path, Qt::MatchExactly);
    QListWidgetItem* item = listed.isEmpty() ? nullptr : listed.front();
    if (item == nullptr) {
        item = new QListWidgetItem(path, portList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    item->setCheckState(Qt::Checked);
    portList_->scrollToItem(item);
    addField_->clear();
}

void CFleetWriteDlg::StartWrite() {
    if (Running()) {
        return;
    }
    // Ports are gathered in list order, and row i below is built for ports[i]; later reports use
    // their radio index as that row.
    std::vector<std::string> ports;
    for (int i = 0; i < portList_->count(); ++i) {
        if (portList_->item(i)->checkState() == Qt::Checked) {
            ports.push_back(ToStdString(portList_->item(i)->text()));
        }
    }
    if (ports.empty()) {
        ShowNotify(this, QStringLiteral("Check the radios to write to."));
        return;
    }
    // Shrinking to zero rows first drops the previous write's items and progress bars before the
    // new rows are made.
    results_->setRowCount(0);
    results_->setRowCount(static_cast<int>(ports.size()));
    for (int row = 0; row < results_->rowCount(); ++row) {
        results_->setItem(row, kPortColumn,
                          new QTableWidgetItem(ToQString(ports[static_cast<std::size_t>(row)])));
        auto* bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setFormat(PhaseFormat(FleetPhase::Waiting));
        bar->setAccessibleName(QStringLiteral("Progress"));
        results_->setCellWidget(row, kProgressColumn, bar);
        results_->setItem(row, kResultColumn, new QTableWidgetItem);
        results_->setItem(row, kTimeColumn, new QTableWidgetItem);
    }
    results_->resizeColumnToContents(kPortColumn);
    // Results() stays empty while this write runs.
    lastResults_.clear();
    // Reset before the thread starts, so a Stop pressed during an earlier write does not end this
    // one at once.
    stop_ = false;
    // options_ gives the timing and backup folder; verify is read from the box now, and the box is
    // disabled while the write runs.
    FleetOptions options = options_;
    options.verify = verifyBox_->isChecked();
    // The thread gets ports and options by value and reaches image_, observer_ and stop_ through
    // this, which done and the destructor keep alive by joining. Its result vector is moved into a
    // queued call so OnAllFinished runs on the dialog's thread.
    worker_ = std::thread([this, ports, options] {
        std::vector<FleetRadioResult> results =
            WriteFleet(image_, ports, options, *observer_, stop_);
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)] { OnAllFinished(results); },
            Qt::QueuedConnection);
    });
    // worker_ is now joinable, so Write and the inputs are disabled and Stop enabled.
    SyncButtons();
}

void CFleetWriteDlg::StopWrite() {
    // Only sets the flag; the buttons change when OnAllFinished runs after WriteFleet returns.
    stop_ = true;
}

void CFleetWriteDlg::OnProgress(std::size_t radio, FleetPhase phase, int percent) {
    // Reports for a row the table does not have are dropped, and so is Done, whose display
    // OnFinished sets.
    if (radio >= static_cast<std::size_t>(results_->rowCount()) || phase == FleetPhase::Done) {
        return;
    }
    if (auto* bar = qobject_cast<QProgressBar*>(
            results_->cellWidget(static_cast<int>(radio), kProgressColumn))) {
        bar->setFormat(PhaseFormat(phase));
        bar->setValue(percent);
    }
}

void CFleetWriteDlg::OnFinished(std::size_t radio, const FleetRadioResult& result) {
    const int row = static_cast<int>(radio);
    if (row >= results_->rowCount()) {
        return;
    }
    if (auto* bar = qobject_cast<QProgressBar*>(results_->cellWidget(row, kProgressColumn))) {
        // A radio that did not succeed keeps its bar where it stopped and reads "Ended", so the
        // percentage reached stays visible.
        bar->setFormat(result.Succeeded() ? QStringLiteral("Done") : QStringLiteral("Ended"));
        bar->setValue(result.Succeeded() ? 100 : bar->value());
    }
    results_->item(row, kResultColumn)->setText(ToQString(FleetResultText(result)));
    results_->item(row, kTimeColumn)->setText(Seconds(result.elapsed));
}

void CFleetWriteDlg::OnAllFinished(std::vector<FleetRadioResult> results) {
    // The worker posts this call just before its lambda returns, so the join waits little; the
    // check covers a thread that done has already joined.
    if (worker_.joinable()) {
        worker_.join();
    }
    lastResults_ = std::move(results);
    // Rows for radios whose end arrived before this; the table shows every result.
    for (std::size_t i = 0; i < lastResults_.size(); ++i) {
        OnFinished(i, lastResults_[i]);
    }
    // After the join, so Running reports false and Write is enabled again; WriteFinished follows
    // once Results() is filled.
    SyncButtons();
    emit WriteFinished();
}

void CFleetWriteDlg::SyncButtons() {
    const bool running = Running();
    writeButton_->setEnabled(!running);
    stopButton_->setEnabled(running);
    portList_->setEnabled(!running);
    addField_->setEnabled(!running);
    verifyBox_->setEnabled(!running);
}

void CFleetWriteDlg::done(int result) {
    // Closing stops the radios and waits for their threads: none outlives the dialog.
    if (worker_.joinable()) {
        stop_ = true;
        worker_.join();
    }
    QDialog::done(result);
}

} // namespace velmar
