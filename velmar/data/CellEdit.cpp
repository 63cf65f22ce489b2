/*
 * Finishes an editor cell edit and maps the CTCSS and CDCSS list headings to a code.
 * CommitCellEdit refuses channels outside 1..kRowCount and identical text, returning false for
 * both.
 */
#include "CellEdit.h"

#include "Tables.h"

namespace velmar {

std::string_view MapCodeHeading(std::string_view text) {
    if (text == kCtcssHeading) {
        return "0.0 Hz";
    }
    if (text == kCdcssHeading) {
        return "023";
    }
    return text;
}

bool IsCodeHeading(std::string_view text) {
    return text == kCtcssHeading || text == kCdcssHeading;
}

bool CommitCellEdit(EditorContents& contents, std::size_t channel, Column column,
                    std::string_view text) {
    if (channel < 1 || channel > kRowCount) {
        return false;
    }
    std::string& cell = contents.Cell(channel, column);
    // This check comes before the Priority sweep, so choosing Enable again changes no other
    // channel.
    if (cell == text) {
        return false;
    }
    if (column == Column::Priority && text == "Enable") {
        for (std::size_t other = 1; other <= kRowCount; ++other) {
            std::string& priority = contents.Cell(other, Column::Priority);
            if (other != channel && !priority.empty()) {
                priority = "Disable";
            }
        }
    }
    cell = text;
    return true;
}

} // namespace velmar
