#pragma once

#include "ChannelCsv.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmar {

// A channel list of a thousand rows is about a hundred kilobytes; anything far larger is
// refused unread, by the command line and the window alike.
inline constexpr std::size_t kMaxCsvBytes = 4 << 20;

// The text of a channel list file, at most kMaxCsvBytes. On failure returns a message naming
// the file and the reason, and text is unchanged.
std::optional<std::string> ReadCsvFile(const std::string& path, std::string& text);

// How many skipped rows an import report lists one by one.
inline constexpr std::size_t kReportedSkippedRows = 20;

// The lines that tell the user how an import went: the count (or the file's error), the first
// kReportedSkippedRows skipped rows followed by "…and N more" for the rest, then the notes.
std::vector<std::string> CsvImportReport(const CsvImport& result);

// What the window makes of an import: the editor takes the channels only when the file gave at
// least one; the report is shown whenever a row was not taken, the file had notes or an error,
// or the channels taken need correcting (a line says so).
struct CsvImportVerdict {
    bool taken = false;
    bool showReport = false;
    std::vector<std::string> lines;
};
CsvImportVerdict JudgeCsvImport(const CsvImport& result);

} // namespace velmar
