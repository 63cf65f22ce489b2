#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace velmar {

class CChannelModel;

// Editors of the channel cells: a frequency line editor, or a drop-down list holding exactly
// the column's options. A code list's heading commits its mapped code and closes at once.
class CChannelDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    CChannelDelegate(CChannelModel& model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The editor that is open now, if any.
    QWidget* OpenEditor() const { return openEditor_; }

  signals:
    void FrequencyEditorCreated(QWidget* editor) const;

  private:
    CChannelModel& model_;
    mutable QPointer<QWidget> openEditor_;
};

} // namespace velmar
