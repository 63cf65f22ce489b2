#pragma once

#include "ChannelList.h"
#include "EditorContents.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// What Copy puts on the clipboard for a range of cells.
struct ClipboardTexts {
    // Whole channels in CHIRP's CSV layout, exactly as export-csv writes them; empty for a
    // part of a row or for channels that do not pass validation (then csvProblem says why).
    std::string csv;
    std::string csvProblem;
    // For spreadsheets: the CSV above with tabs between fields, or the cell texts when there
    // is no CSV.
    std::string tabbed;
    // The exact cell texts for pasting back into this program (see EncodeCellBlock).
    std::string cells;
};

ClipboardTexts CopyCells(const EditorContents& contents, const CellRange& range);

// Cell texts as rows of tab-separated fields after a first line that says whether they are
// whole channels ("velmar-cells rows") or part of the table ("velmar-cells cells").
struct CellBlock {
    bool wholeRows = false;
    std::vector<std::vector<std::string>> rows;
};
std::string EncodeCellBlock(const CellBlock& block);
std::optional<CellBlock> DecodeCellBlock(std::string_view text);

struct PasteResult {
    EditorContents contents;           // the editor after the paste
    std::size_t offered = 0;           // channels or cells in the text
    std::size_t pasted = 0;            // channels or cells that went in
    bool channels = false;             // whole channels (CHIRP rows) rather than cell texts
    CellRange changed;                 // where the pasted texts went
    std::vector<std::string> problems; // why something was not pasted, then notes
    std::optional<std::string> error;  // nothing could be read; the editor is unchanged
};

// Pastes clipboard text at channel and column (or at target, a selection to fill with one
// copied text). Text with CHIRP's header line, or rows that start as CHIRP's do (Location,
// Name, Frequency), comma- or tab-separated, are channels read by the import-csv rules and
// fill the channels from channel down; anything else is a block of cell texts, each checked
// against its column's choices.
PasteResult PasteText(const EditorContents& contents, std::string_view text,
                      const CellRange& target);
// A block of cell texts from this program.
PasteResult PasteCellBlock(const EditorContents& contents, const CellBlock& block,
                           const CellRange& target);

// Why text cannot go into a cell of column, or nothing when it can. An empty text clears.
std::optional<std::string> CellTextProblem(const EditorContents& contents, Column column,
                                           std::string_view text);

// The lines for one message: at most limit of them, then "…and N more".
std::string JoinLimited(const std::vector<std::string>& lines, std::size_t limit = 20);

} // namespace velmar
