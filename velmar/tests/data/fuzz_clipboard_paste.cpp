// Clipboard text comes from any program: paste it into a filled editor as text and as the
// program's own cell block, and check that a paste only changes what it says it changed.
#include "data/ChannelClipboard.h"

#include <cstdlib>
#include <string_view>

namespace {

using namespace velmar;

EditorContents Filled(bool tones50) {
    EditorContents contents;
    contents.selections = {1, 2, 0, 1, 2, 1, 1, 0, 1, 1, 4, tones50 ? 1 : 0};
    contents.radioId = "001234";
    for (std::size_t channel = 1; channel <= kRowCount; channel += 3) {
        contents.rows[channel - 1] = {"446.00625", "446.00625", "12.5kHz", "67.0 Hz", "023",
                                      "High",      "Disable",   "Add",     "Wide",    "Disable"};
    }
    return contents;
}

void Check(const EditorContents& before, const PasteResult& result) {
    if (result.pasted > result.offered) {
        std::abort();
    }
    if (result.error || result.pasted == 0) {
        if (result.error && result.contents != before) {
            std::abort();
        }
        return;
    }
    if (!result.changed.Valid() || result.contents.selections != before.selections ||
        result.contents.radioId != before.radioId) {
        std::abort();
    }
    // Outside the changed range only the priority rule may touch a cell.
    for (std::size_t channel = 1; channel <= kRowCount; ++channel) {
        for (std::size_t column = 0; column < kColumnCount; ++column) {
            const bool inside = channel >= result.changed.firstChannel &&
                                channel <= result.changed.lastChannel &&
                                column >= static_cast<std::size_t>(result.changed.firstColumn) &&
                                column <= static_cast<std::size_t>(result.changed.lastColumn);
            if (!inside && column != static_cast<std::size_t>(Column::Priority) &&
                result.contents.rows[channel - 1][column] != before.rows[channel - 1][column]) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first bytes pick the tone set and where the paste goes.
    const EditorContents before = Filled((data[0] & 1) != 0);
    const std::size_t channel = 1 + (data[1] % kRowCount);
    const auto column = static_cast<Column>((data[0] >> 1) % kColumnCount);
    const std::size_t last = std::min(kRowCount, channel + ((data[0] >> 5) & 3));
    const CellRange target{channel, last, column, column};
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    Check(before, PasteText(before, text, target));
    if (const auto block = DecodeCellBlock(text)) {
        Check(before, PasteCellBlock(before, *block, target));
    }
    return 0;
}
