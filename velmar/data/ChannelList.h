#pragma once

#include "EditorContents.h"

#include <cstddef>
#include <optional>
#include <string>

namespace velmar {

// A rectangle of table cells: channels first..last (1..32) and columns first..last.
struct CellRange {
    std::size_t firstChannel = 1;
    std::size_t lastChannel = 1;
    Column firstColumn = Column::RxFreq;
    Column lastColumn = Column::RxFreq;

    std::size_t Channels() const { return lastChannel - firstChannel + 1; }
    std::size_t Columns() const {
        return static_cast<std::size_t>(lastColumn) - static_cast<std::size_t>(firstColumn) + 1;
    }
    bool WholeRows() const {
        return firstColumn == Column::RxFreq && lastColumn == Column::Priority;
    }
    // Inside the table with first <= last.
    bool Valid() const;
    bool operator==(const CellRange&) const = default;
};

// Every channel of [first, last] in whole rows.
CellRange ChannelRows(std::size_t first, std::size_t last);

// Every cell of the channel is blank.
bool IsEmptyChannel(const ChannelRow& row);

// An empty channel at channel; the ones below move down one. Refused (with the reason) when
// channel 32 is not empty, since it would fall off the end.
std::optional<std::string> InsertChannel(EditorContents& contents, std::size_t channel);
// Removes channels first..last; the ones below move up and empty channels fill the end.
void DeleteChannels(EditorContents& contents, std::size_t first, std::size_t last);
// Moves channels first..last one place up (towards 1) or down; false at the table's edge.
bool MoveChannels(EditorContents& contents, std::size_t first, std::size_t last, bool up);
// Empties the cells of range.
void ClearCells(EditorContents& contents, const CellRange& range);

} // namespace velmar
