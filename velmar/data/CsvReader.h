#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// One record of a CSV text and the line it starts on (1-based).
struct CsvRecord {
    std::size_t line = 0;
    std::vector<std::string> fields;
};

// Splits CSV text the way spreadsheet programs and Python's csv module write it: fields
// separated by commas; a field that starts with a double quote may hold commas, line breaks
// and doubled quotes; records end at LF, CRLF or a lone CR. A UTF-8 byte order mark at the
// start is skipped, and so are blank lines. A quoted field still open at the end of the text
// is an error, returned as a message naming its line; records is then unchanged.
std::optional<std::string> ParseCsv(std::string_view text, std::vector<CsvRecord>& records);

} // namespace velmar
