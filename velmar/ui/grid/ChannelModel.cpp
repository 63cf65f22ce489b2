/*
 * Presents the editor's channel cells as a Qt table of 32 rows and ten columns, reading and
 * writing through EditorContents. Views read cell text with data and send edits through setData
 * into CommitCellEdit. They ask Options for the choices of each combo column, and the code columns
 * follow the tone selection set by SetToneSelection. Row r maps to channel r + 1, and a column
 * number casts straight to Column, so the header table's order must match that enum. Reload and
 * SetReadOnly tell attached views to read everything, or the flags, again.
 */
#include "ChannelModel.h"

#include "data/CellEdit.h"
#include "data/Tables.h"

#include <array>

namespace velmar {
namespace {

// Converts each UTF-8 view into a QString in order; the size is passed along, so the views need no
// terminating zero.
QStringList ToList(std::span<const std::string_view> entries) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(entries.size()));
    for (const std::string_view entry : entries) {
        list.append(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
    }
    return list;
}

} // namespace

QString ChannelHeaderText(Column column) {
    // Built once, on the first call. It is indexed by the Column value, so its order follows the
    // enum's order.
    static const std::array<QString, kColumnCount> kHeaders = {
        QStringLiteral("RX Freq"),   QStringLiteral("TX Freq"), QStringLiteral("  Step  "),
        QStringLiteral("RX Code"),   QStringLiteral("TX Code"), QStringLiteral("Power"),
        QStringLiteral("Busy Lock"), QStringLiteral(" Scan "),  QStringLiteral("  Band "),
        QStringLiteral("Priority"),
    };
    return kHeaders[static_cast<std::size_t>(column)];
}

CChannelModel::CChannelModel(EditorContents& contents, QObject* parent)
    : QAbstractTableModel(parent), contents_(contents) {}

int CChannelModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kRowCount);
}

int CChannelModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kColumnCount);
}

Column CChannelModel::ColumnOf(const QModelIndex& index) {
    return static_cast<Column>(index.column());
}

bool CChannelModel::IsFrequencyColumn(Column column) {
    return column == Column::RxFreq || column == Column::TxFreq;
}

QVariant CChannelModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // The display and edit roles give the same text, so an editor opens on the cell's current
    // text.
    return QString::fromStdString(contents_.Cell(ChannelOf(index), ColumnOf(index)));
}

bool CChannelModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || readOnly_) {
        return false;
    }
    const Column column = ColumnOf(index);
    // CommitCellEdit returns false when the text equals the current one, and then no signal is
    // sent.
    if (!CommitCellEdit(contents_, ChannelOf(index), column, value.toString().toStdString())) {
        return true; // the same text: nothing changed, yet the edit ended normally
    }
    // A priority edit is reported for the whole column, rows 0 to 31, since the priority rule can
    // change other channels' priority cells as well.
    if (column == Column::Priority) {
        emit dataChanged(this->index(0, index.column()),
                         this->index(static_cast<int>(kRowCount) - 1, index.column()));
    } else {
        emit dataChanged(index, index);
    }
    return true;
}

QVariant CChannelModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= static_cast<int>(kColumnCount)) {
            return {};
        }
        const QString text = ChannelHeaderText(static_cast<Column>(section));
        // Screen readers get the text without its padding spaces; for example, "  Step  " becomes
        // "Step".
        return role == Qt::AccessibleTextRole ? text.trimmed() : text;
    }
    if (role == Qt::AccessibleTextRole) {
        return QStringLiteral("Channel %1").arg(section + 1);
    }
    // Section 0 shows "    1". The leading spaces widen the row header, and numbering starts at 1,
    // as in ChannelOf.
    return QStringLiteral("    %1").arg(section + 1);
}

Qt::ItemFlags CChannelModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return readOnly_ ? flags : flags | Qt::ItemIsEditable;
}

void CChannelModel::SetReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) {
        return;
    }
    readOnly_ = readOnly;
    // The views ask the flags again.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QStringList CChannelModel::Options(Column column) const {
    switch (column) {
    case Column::Step:
        return ToList(StepEntries());
    case Column::RxCode:
    case Column::TxCode: {
        // The code list is built on each call from the current tone selection. ToList copies every
        // entry into the QStringList, so the vector only has to live through that call.
        const std::vector<std::string_view> codes = CodeListForCell(toneSelection_);
        return ToList(codes);
    }
    case Column::Power:
        return ToList(PowerEntries());
    case Column::BusyLock:
        return ToList(BusyLockEntries());
    case Column::Scan:
        return ToList(ScanEntries());
    case Column::Band:
        return ToList(BandEntries());
    case Column::Priority:
        return ToList(PriorityEntries());
    case Column::RxFreq:
    case Column::TxFreq:
        break;
    }
    return {};
}

void CChannelModel::SetToneSelection(std::optional<int> ctcssSelection) {
    toneSelection_ = ctcssSelection;
}

void CChannelModel::Reload() {
    // An empty reset: the data lives in EditorContents, so views drop what they hold and ask
    // again.
    beginResetModel();
    endResetModel();
}

} // namespace velmar
