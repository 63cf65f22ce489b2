#pragma once

#include "EditorContents.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// Channels as the generic radio-programmer CSV layout that CHIRP reads and writes.
inline constexpr std::string_view kChannelCsvHeader =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";

// One row per programmed channel, Location = channel number, Power in watts ("2.0W" high,
// "0.5W" low), lines ending in CRLF. The
// contents must pass ValidateAll; otherwise its message is returned and csv is unchanged.
std::optional<std::string> ExportChannelsCsv(const EditorContents& contents, std::string& csv);

struct CsvImport {
    // The base's settings with the channels read from the file (all others empty).
    EditorContents contents;
    std::size_t rows = 0;     // data rows in the file
    std::size_t imported = 0; // rows that became channels
    // One line per row that was not taken: "Line 7 (Location 40): <reason>".
    std::vector<std::string> skipped;
    // What the file held that the radio does not keep, each said once.
    std::vector<std::string> notes;
    // The file itself is unusable (no header, no Frequency column, an unclosed quote);
    // nothing was imported.
    std::optional<std::string> fileError;
    // ValidateAll's message for the imported contents; they must not be saved or written.
    std::optional<std::string> invalid;
};

// Reads channels into a copy of base: its settings are kept and its channels replaced.
// Columns are found by name; order and extra columns do not matter. Location 1-32 names the
// channel, or with renumber the rows fill channels 1.. in file order. As CHIRP reads such a
// file: lines that start with "#" are comments, frequencies may end in " MHz", and when a
// Location repeats the later row is kept (the earlier one is listed in skipped).
CsvImport ImportChannelsCsv(std::string_view csv, const EditorContents& base, bool renumber);

} // namespace velmar
