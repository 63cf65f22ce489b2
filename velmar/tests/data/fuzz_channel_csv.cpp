// Channel lists arrive as CSV from other programs and from spreadsheets: import them into a
// valid panel, and check that what was imported exports and imports back unchanged.
#include "data/ChannelCsv.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmar;
    if (size == 0) {
        return 0;
    }
    // The first byte picks the tone set and the numbering.
    EditorContents base;
    base.selections = {1, 2, 0, 1, 2, 1, 1, 0, 1, 1, 4, (data[0] & 1) != 0 ? 1 : 0};
    base.radioId = "001234";
    const bool renumber = (data[0] & 2) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const CsvImport imported = ImportChannelsCsv(text, base, renumber);
    if (imported.fileError || imported.invalid) {
        return 0;
    }
    std::string csv;
    if (ExportChannelsCsv(imported.contents, csv)) {
        std::abort(); // imported channels always pass validation
    }
    const CsvImport again = ImportChannelsCsv(csv, base, false);
    if (again.contents != imported.contents || !again.skipped.empty()) {
        std::abort();
    }
    return 0;
}
