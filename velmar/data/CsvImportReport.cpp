/*
 * Reads a channel list file under a size cap and turns the outcome of an import into the lines and
 * the decisions the user sees. JudgeCsvImport builds on CsvImportReport: it adds a line when the
 * contents need correcting and decides whether the editor takes the channels and whether the
 * report is shown.
 */
#include "CsvImportReport.h"

#include "ImageFile.h"

#include <algorithm>

namespace velmar {

std::optional<std::string> ReadCsvFile(const std::string& path, std::string& text) {
    std::string read;
    // Asking for one byte more than the limit is what lets a file of exactly kMaxCsvBytes pass
    // while a larger one is refused.
    if (auto failure = ReadFileStart(path, kMaxCsvBytes + 1, read)) {
        return failure;
    }
    if (read.size() > kMaxCsvBytes) {
        return "'" + path + "': too large (over " + std::to_string(kMaxCsvBytes >> 20) + " MiB)";
    }
    text = std::move(read);
    return std::nullopt;
}

std::vector<std::string> CsvImportReport(const CsvImport& result) {
    std::vector<std::string> lines;
    if (result.fileError) {
        lines.push_back(*result.fileError);
    } else {
        lines.push_back("Imported " + std::to_string(result.imported) + " of " +
                        std::to_string(result.rows) + " rows.");
    }
    // With 25 skipped rows, the first 20 are listed and a last line ends in "and 5 more".
    const std::size_t listed = std::min(result.skipped.size(), kReportedSkippedRows);
    lines.insert(lines.end(), result.skipped.begin(),
                 result.skipped.begin() + static_cast<std::ptrdiff_t>(listed));
    if (result.skipped.size() > listed) {
        // The literal is split because 'a' is a hex digit and would otherwise be read as part of
        // the preceding \x escape.
        lines.push_back("\xE2\x80\xA6"
                        "and " +
                        std::to_string(result.skipped.size() - listed) + " more");
    }
    lines.insert(lines.end(), result.notes.begin(), result.notes.end());
    return lines;
}

CsvImportVerdict JudgeCsvImport(const CsvImport& result) {
    CsvImportVerdict verdict;
    verdict.lines = CsvImportReport(result);
    verdict.taken = !result.fileError && result.imported > 0;
    if (verdict.taken && result.invalid) {
        verdict.lines.push_back(
            "The imported channels need correcting before they are saved or written: " +
            *result.invalid);
    }
    // A clean import, such as 10 of 10 rows with no notes and valid contents, is taken without
    // showing the report.
    verdict.showReport = !verdict.taken || result.imported < result.rows || !result.notes.empty() ||
                         result.invalid.has_value();
    return verdict;
}

} // namespace velmar
