/*
 * Edits the fixed table of kRowCount channel rows in place: inserting, deleting and moving whole
 * channels by rotating rows, and blanking a rectangle of cells. The number of rows never changes,
 * so each row operation shifts rows within the array and refills the vacated ones with an empty
 * ChannelRow. An out-of-range channel number makes each operation do nothing; InsertChannel also
 * returns the reason.
 */
#include "ChannelList.h"

#include "Text.h"

#include <algorithm>

namespace velmar {

bool CellRange::Valid() const {
    // Checking lastColumn against kColumnCount covers both columns, since firstColumn may not
    // exceed lastColumn.
    return firstChannel >= 1 && firstChannel <= lastChannel && lastChannel <= kRowCount &&
           firstColumn <= lastColumn && static_cast<std::size_t>(lastColumn) < kColumnCount;
}

CellRange ChannelRows(std::size_t first, std::size_t last) {
    return {first, last, Column::RxFreq, Column::Priority};
}

bool IsEmptyChannel(const ChannelRow& row) {
    return std::all_of(row.begin(), row.end(),
                       [](const std::string& cell) { return TrimWhiteSpace(cell).empty(); });
}

std::optional<std::string> InsertChannel(EditorContents& contents, std::size_t channel) {
    if (channel < 1 || channel > kRowCount) {
        return "There is no channel " + std::to_string(channel) + ".";
    }
    // The rotate below brings the last row up to the insertion point, so a non-empty channel 32
    // would be overwritten.
    if (!IsEmptyChannel(contents.rows[kRowCount - 1])) {
        return "Channel 32 is not empty: clear or delete it before inserting a channel.";
    }
    auto begin = contents.rows.begin() + static_cast<std::ptrdiff_t>(channel - 1);
    // Rotating [channel-1, end) by one moves the last row to the insertion point and shifts the
    // rest down: inserting at 5 turns old rows 5..31 into 6..32.
    std::rotate(begin, contents.rows.end() - 1, contents.rows.end());
    *begin = ChannelRow{};
    return std::nullopt;
}

void DeleteChannels(EditorContents& contents, std::size_t first, std::size_t last) {
    if (first < 1 || first > last || last > kRowCount) {
        return;
    }
    auto begin = contents.rows.begin() + static_cast<std::ptrdiff_t>(first - 1);
    auto end = contents.rows.begin() + static_cast<std::ptrdiff_t>(last);
    // rotate returns where the removed block now sits, at the end: deleting 3..5 moves rows 6..32
    // to 3..29 and empties 30..32.
    const auto emptied = std::rotate(begin, end, contents.rows.end());
    std::fill(emptied, contents.rows.end(), ChannelRow{});
}

bool MoveChannels(EditorContents& contents, std::size_t first, std::size_t last, bool up) {
    if (first < 1 || first > last || last > kRowCount) {
        return false;
    }
    if (up ? first == 1 : last == kRowCount) {
        return false;
    }
    auto begin = contents.rows.begin() + static_cast<std::ptrdiff_t>(first - 1);
    auto end = contents.rows.begin() + static_cast<std::ptrdiff_t>(last);
    if (up) {
        // Rotating [first-2, last) around first-1 is what lets a block of any length move by
        // exactly one place.
        std::rotate(begin - 1, begin, end); // the channel above goes below the block
    } else {
        std::rotate(begin, end, end + 1); // the channel below goes above the block
    }
    return true;
}

void ClearCells(EditorContents& contents, const CellRange& range) {
    if (!range.Valid()) {
        return;
    }
    for (std::size_t channel = range.firstChannel; channel <= range.lastChannel; ++channel) {
        for (auto column = static_cast<std::size_t>(range.firstColumn);
             column <= static_cast<std::size_t>(range.lastColumn); ++column) {
            contents.rows[channel - 1][column].clear();
        }
    }
}

} // namespace velmar
