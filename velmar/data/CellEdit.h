#pragma once

#include "EditorContents.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace velmar {

// A code list's heading entry stands for the first code of its group: "-CTCSS-" for "0.0 Hz"
// and "-CDCSS-" for "023". Any other text is itself.
std::string_view MapCodeHeading(std::string_view text);
bool IsCodeHeading(std::string_view text);

// The end of a cell edit: stores text in the cell of channel (1..32) and column. Choosing
// "Enable" for Priority sets every other non-empty Priority cell to "Disable", so at most one
// channel keeps priority; empty cells belong to unused channels and stay empty. Nothing is
// validated here. Returns true when any cell changed.
bool CommitCellEdit(EditorContents& contents, std::size_t channel, Column column,
                    std::string_view text);

} // namespace velmar
