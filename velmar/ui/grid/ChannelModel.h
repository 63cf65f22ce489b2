#pragma once

#include "data/EditorContents.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <optional>

namespace velmar {

// The channel table over the editor's own cells: 32 rows, the ten channel columns, the channel
// number as the row header. Edits go through CommitCellEdit, so the priority rule holds for
// every way a text reaches a cell.
class CChannelModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    CChannelModel(EditorContents& contents, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The options of a combo column; empty for the frequency columns.
    QStringList Options(Column column) const;
    static bool IsFrequencyColumn(Column column);
    static Column ColumnOf(const QModelIndex& index);
    static std::size_t ChannelOf(const QModelIndex& index) {
        return static_cast<std::size_t>(index.row()) + 1;
    }

    // The code lists follow the "CTCSS Code" selection; cell texts stay as they are.
    void SetToneSelection(std::optional<int> ctcssSelection);
    // The editor's contents changed as a whole (decode, New, Open).
    void Reload();
    // A read-only table still shows, scrolls and selects, but takes no edit.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }

    EditorContents& Contents() { return contents_; }

  private:
    EditorContents& contents_;
    std::optional<int> toneSelection_;
    bool readOnly_ = false;
};

// Header texts as the table shows them; their spaces widen the columns.
QString ChannelHeaderText(Column column);
inline const QString kChannelCornerText = QStringLiteral(" Channel");

} // namespace velmar
