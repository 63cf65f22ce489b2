#pragma once

#include "data/FrequencyStep.h"

#include <QTableView>
#include <vector>

namespace velmar {

class CChannelModel;
class CChannelDelegate;
class CFrequencyEdit;

// The channel table: a table view over the editor's cells with the channel number as its row
// header and " Channel" in its corner.
class CChannelGrid : public QTableView {
    Q_OBJECT
  public:
    explicit CChannelGrid(CChannelModel& model, QWidget* parent = nullptr);

    // Writes an open cell editor's text into its cell and closes the editor.
    void EndEditing();
    // Each column as wide as its widest header or cell text.
    void SizeColumns();
    CChannelModel& Model() { return model_; }
    CChannelDelegate& Delegate() { return *delegate_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnFrequencyEditor(QWidget* editor);
    void StepFocusCell(CFrequencyEdit* editor, StepDirection direction);
    void LeaveEditor(CFrequencyEdit* editor, int key);
    void FillWidth();

    CChannelModel& model_;
    CChannelDelegate* delegate_;
    QWidget* corner_ = nullptr;
    std::vector<int> contentWidths_; // widths that fit the texts, from SizeColumns
};

} // namespace velmar
