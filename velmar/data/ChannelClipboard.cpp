/*
 * Moves editor cells to and from the clipboard and pastes text into a copy of the editor contents.
 * CopyCells makes three texts: a private block (a marker line, then tab-separated rows),
 * tab-separated text for spreadsheets, and, for whole channels, CSV from the channel CSV exporter.
 * PasteText reads clipboard text as tabbed or CSV records. It then treats them either as
 * CHIRP-style channel rows, sent through ImportChannelsCsv, or as a cell block that PasteCellBlock
 * checks cell by cell. Every paste leaves the given contents alone and returns new contents with
 * counts, the changed range and the problems found.
 */
#include "ChannelClipboard.h"

#include "CellEdit.h"
#include "ChannelCsv.h"
#include "CsvReader.h"
#include "Tables.h"
#include "Text.h"

#include <algorithm>
#include <span>

namespace velmar {
namespace {

using Records = std::vector<std::vector<std::string>>;

// The marker says whether whole channels were copied, which decides whether PasteCellBlock starts
// at the first column or at the target's.
constexpr std::string_view kBlockRows = "velmar-cells rows";
constexpr std::string_view kBlockCells = "velmar-cells cells";

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Digits with at most one point, as a frequency in MHz is written.
bool IsDecimal(std::string_view text) {
    // Only the first point splits the text, so a second one fails in the fraction: 146.52, 146.
    // and .5 pass, while a lone point and 1.2.3 fail.
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
        return AllDigits(text);
    }
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = text.substr(point + 1);
    return (whole.empty() || AllDigits(whole)) && (fraction.empty() || AllDigits(fraction)) &&
           whole.size() + fraction.size() > 0;
}

std::string Join(const std::vector<std::string>& fields, char separator) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += separator;
        }
        line += fields[i];
    }
    return line;
}

// Always yields at least one field: an empty line gives one empty field, and a trailing separator
// gives an empty last field.
std::vector<std::string> Split(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        fields.emplace_back(line.substr(start, end - start));
        if (end == std::string_view::npos) {
            return fields;
        }
        start = end + 1;
    }
}

// Spreadsheets quote a field that holds a quote or a line break.
std::string Unquote(std::string field) {
    // Only a field that starts and ends with a quote is unquoted; inside it a doubled quote
    // becomes one, so "a""b" gives a"b.
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') {
        return field;
    }
    std::string text;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        text += field[i];
        if (field[i] == '"' && field[i + 1] == '"') {
            ++i;
        }
    }
    return text;
}

// Lines of tab-separated fields. A blank line is an empty cell of a one-column copy.
Records SplitTabbed(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    Records records;
    // Text ending in a line break yields an empty last line here; PasteText trims such blank
    // records.
    for (std::string line : Split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields = Split(line, '\t');
        for (std::string& field : fields) {
            field = Unquote(std::move(field));
        }
        records.push_back(std::move(fields));
    }
    return records;
}

bool IsBlank(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& field) { return TrimWhiteSpace(field).empty(); });
}

// Every field is quoted, with inner quotes doubled, so commas and line breaks in pasted text
// survive the importer.
std::string QuoteCsv(std::string_view field) {
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

bool IsChirpHeader(const std::vector<std::string>& fields) {
    return std::any_of(fields.begin(), fields.end(), [](const std::string& field) {
        return TrimWhiteSpace(field) == "Frequency";
    });
}

// A row as CHIRP writes it: Location, Name, Frequency.
bool LooksLikeChirpRow(const std::vector<std::string>& fields) {
    return fields.size() >= 3 && AllDigits(TrimWhiteSpace(fields[0])) &&
           IsDecimal(TrimWhiteSpace(fields[2]));
}

// A headerless paste of three fields gets the first three header names; fields beyond the header's
// length get none.
std::vector<std::string> ChirpHeaderFields(std::size_t count) {
    std::vector<std::string> names = Split(kChannelCsvHeader, ',');
    names.resize(std::min(count, names.size()));
    return names;
}

// The contents of just the channels of range, with a panel that passes validation, so that
// export-csv's rules can be applied to part of the table. The tone set stays the editor's.
EditorContents ChannelsOnly(const EditorContents& contents, const CellRange& range) {
    // Settings are reset so that only the channel rows of the range come from the editor; other
    // rows keep what a default EditorContents holds.
    EditorContents only;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        only.selections[i] = 0;
    }
    // No CTCSS Code selection offers the 50 tones, which is the second entry.
    only.Selection(Setting::CtcssCode) = SelectedIndex(contents, Setting::CtcssCode).value_or(1);
    only.radioId = "0";
    for (std::size_t channel = range.firstChannel; channel <= range.lastChannel; ++channel) {
        only.rows[channel - 1] = contents.rows[channel - 1];
    }
    return only;
}

// A CSV that ParseCsv refuses gives an empty text, which CopyCells then replaces with the raw
// cells.
std::string CsvToTabbed(std::string_view csv) {
    std::vector<CsvRecord> records;
    if (ParseCsv(csv, records)) {
        return {};
    }
    std::string text;
    for (const CsvRecord& record : records) {
        if (!record.fields.empty() && record.fields.front().starts_with('#')) {
            continue; // a comment line is for files only
        }
        text += Join(record.fields, '\t') + "\r\n";
    }
    return text;
}

// "Line 8 (...)" of the text with a header line put in front is line 7 of the clipboard.
std::string WithoutAddedHeaderLine(const std::string& line) {
    constexpr std::string_view kLine = "Line ";
    if (!line.starts_with(kLine)) {
        return line;
    }
    const std::size_t end = line.find(' ', kLine.size());
    const std::string number = line.substr(kLine.size(), end - kLine.size());
    // At most nine digits, so the number fits std::stoul; anything else is kept as it is.
    if (!AllDigits(number) || number.size() > 9) {
        return line;
    }
    return std::string(kLine) + std::to_string(std::stoul(number) - 1) + line.substr(end);
}

// Channel rows are checked as a CSV import would check them and then placed one after another from
// firstChannel.
PasteResult PasteChannels(const EditorContents& contents, Records records, bool withHeader,
                          std::size_t firstChannel) {
    PasteResult result;
    result.contents = contents;
    result.channels = true;
    // Without a header the first header names are added, one per field of the first row, which
    // puts one extra line in front.
    if (!withHeader) {
        records.insert(records.begin(), ChirpHeaderFields(records.front().size()));
    }
    std::string csv;
    for (const auto& record : records) {
        std::vector<std::string> quoted;
        quoted.reserve(record.size());
        for (const std::string& field : record) {
            quoted.push_back(QuoteCsv(field));
        }
        csv += Join(quoted, ',') + "\r\n";
    }
    const CsvImport read = ImportChannelsCsv(csv, contents, true);
    if (read.fileError) {
        result.error = "The channels could not be read: " + *read.fileError;
        return result;
    }
    result.offered = read.rows;
    std::size_t beyond = 0;
    // Example with 32 channels: pasting 5 imported rows at channel 30 fills 30, 31 and 32 and
    // counts 2 as beyond.
    for (std::size_t i = 0; i < read.imported; ++i) {
        const std::size_t channel = firstChannel + i;
        if (channel > kRowCount) {
            ++beyond;
            continue;
        }
        result.contents.rows[channel - 1] = read.contents.rows[i];
        ++result.pasted;
    }
    // The range ends at the last imported row or at kRowCount; with nothing imported it is
    // firstChannel alone, since the subtraction is then zero.
    result.changed = ChannelRows(
        firstChannel, std::min(kRowCount, firstChannel + read.imported - (read.imported > 0)));
    // The importer's line numbers count the added header line, so they are lowered by one to match
    // the clipboard text.
    for (const std::string& line : read.skipped) {
        result.problems.push_back(withHeader ? line : WithoutAddedHeaderLine(line));
    }
    if (beyond > 0) {
        result.problems.push_back(std::to_string(beyond) +
                                  " channels did not fit below channel 32 (the paste started at "
                                  "channel " +
                                  std::to_string(firstChannel) + ").");
    }
    // The importer's notes are passed on only when some channel was placed.
    if (result.pasted > 0) {
        result.problems.insert(result.problems.end(), read.notes.begin(), read.notes.end());
    }
    return result;
}

// Frequencies and codes are checked before this is asked, so for any other column missing here the
// empty list makes CellTextProblem refuse every non-empty text.
std::span<const std::string_view> FixedChoices(Column column) {
    switch (column) {
    case Column::Step:
        return StepEntries();
    case Column::Power:
        return PowerEntries();
    case Column::BusyLock:
        return BusyLockEntries();
    case Column::Scan:
        return ScanEntries();
    case Column::Band:
        return BandEntries();
    case Column::Priority:
        return PriorityEntries();
    default:
        break;
    }
    return {};
}

std::string CellName(std::size_t channel, Column column) {
    return "Channel " + std::to_string(channel) + ", " + std::string(ColumnLabel(column));
}

} // namespace

// The private block is always made. CSV and its tabbed form are made only for whole channels, and
// raw tabbed cells otherwise. An invalid range returns an untouched ClipboardTexts.
ClipboardTexts CopyCells(const EditorContents& contents, const CellRange& range) {
    ClipboardTexts texts;
    if (!range.Valid()) {
        return texts;
    }
    CellBlock block;
    block.wholeRows = range.WholeRows();
    std::string tabbedCells;
    for (std::size_t channel = range.firstChannel; channel <= range.lastChannel; ++channel) {
        std::vector<std::string> row;
        for (auto column = static_cast<std::size_t>(range.firstColumn);
             column <= static_cast<std::size_t>(range.lastColumn); ++column) {
            row.push_back(contents.rows[channel - 1][column]);
        }
        tabbedCells += Join(row, '\t') + "\r\n";
        block.rows.push_back(std::move(row));
    }
    texts.cells = EncodeCellBlock(block);
    // For whole channels the tabbed text becomes the exporter's columns rather than the table's
    // cells; an exporter refusal is kept in csvProblem and csv stays empty.
    if (range.WholeRows()) {
        std::string csv;
        if (auto problem = ExportChannelsCsv(ChannelsOnly(contents, range), csv)) {
            texts.csvProblem = *problem;
        } else {
            texts.csv = std::move(csv);
            texts.tabbed = CsvToTabbed(texts.csv);
        }
    }
    // The raw cells stand in for a partial range, an export problem or a CSV that could not be
    // read back.
    if (texts.tabbed.empty()) {
        texts.tabbed = std::move(tabbedCells);
    }
    return texts;
}

std::string EncodeCellBlock(const CellBlock& block) {
    std::string text(block.wholeRows ? kBlockRows : kBlockCells);
    text += '\n';
    for (const auto& row : block.rows) {
        text += Join(row, '\t') + "\n";
    }
    return text;
}

// Nothing comes back unless the first line is one of the two markers. Example: the cells marker,
// then a, a tab and b, gives one row of a and b.
std::optional<CellBlock> DecodeCellBlock(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view first = text.substr(0, end);
    if (first != kBlockRows && first != kBlockCells) {
        return std::nullopt;
    }
    CellBlock block;
    block.wholeRows = first == kBlockRows;
    std::string_view rest = text.substr(end + 1);
    // A final line break ends the loop without adding a row; an empty line in the middle becomes a
    // row of one empty cell.
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find('\n');
        block.rows.push_back(Split(rest.substr(0, lineEnd), '\t'));
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr(lineEnd + 1);
    }
    return block;
}

std::optional<std::string> CellTextProblem(const EditorContents& contents, Column column,
                                           std::string_view text) {
    // Blank text is accepted in every column, so pasting blanks clears cells.
    text = TrimWhiteSpace(text);
    if (text.empty()) {
        return std::nullopt;
    }
    const std::string quoted = "'" + std::string(text) + "'";
    // Only the form is checked, not whether the radio can use the frequency.
    if (column == Column::RxFreq || column == Column::TxFreq) {
        if (!IsDecimal(text)) {
            return quoted + " is not a frequency in MHz";
        }
        return std::nullopt;
    }
    if (column == Column::RxCode || column == Column::TxCode) {
        // Codes are checked against the list that the current CTCSS Code selection offers.
        const auto codes = CodeListForCell(contents.Selection(Setting::CtcssCode));
        if (std::find(codes.begin(), codes.end(), text) == codes.end()) {
            return quoted + " is not a code of the selected CTCSS Code set";
        }
        return std::nullopt;
    }
    const auto choices = FixedChoices(column);
    if (std::find(choices.begin(), choices.end(), text) == choices.end()) {
        return quoted + " is not one of the column's choices";
    }
    return std::nullopt;
}

PasteResult PasteCellBlock(const EditorContents& contents, const CellBlock& block,
                           const CellRange& target) {
    PasteResult result;
    result.contents = contents;
    if (!target.Valid() || block.rows.empty()) {
        result.error = "There is nothing to paste.";
        return result;
    }
    // Each cell is checked against the contents as pasted so far. A refused cell stays unchanged
    // and is reported by channel and column name. An accepted one counts as pasted even when its
    // text was already there.
    const auto put = [&](std::size_t channel, Column column, const std::string& text) {
        if (auto problem = CellTextProblem(result.contents, column, text)) {
            result.problems.push_back(CellName(channel, column) + ": " + *problem);
            return;
        }
        CommitCellEdit(result.contents, channel, column,
                       MapCodeHeading(TrimWhiteSpace(std::string_view(text))));
        ++result.pasted;
    };
    // Example: one copied cell pasted over three channels by two columns is offered six times, and
    // changed is the whole selection.
    const bool oneText = block.rows.size() == 1 && block.rows.front().size() == 1;
    if (oneText && !block.wholeRows && (target.Channels() > 1 || target.Columns() > 1)) {
        // One copied text fills the whole selection, as in a spreadsheet.
        result.changed = target;
        for (std::size_t channel = target.firstChannel; channel <= target.lastChannel; ++channel) {
            for (auto column = static_cast<std::size_t>(target.firstColumn);
                 column <= static_cast<std::size_t>(target.lastColumn); ++column) {
                ++result.offered;
                put(channel, static_cast<Column>(column), block.rows.front().front());
            }
        }
        return result;
    }
    // Whole channels start at the first column whatever column the target starts at, so the copied
    // rows line up with their columns.
    const std::size_t firstColumn =
        block.wholeRows ? 0 : static_cast<std::size_t>(target.firstColumn);
    std::size_t widest = 0;
    std::size_t beyond = 0;
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
        const std::size_t channel = target.firstChannel + r;
        const auto& row = block.rows[r];
        widest = std::max(widest, row.size());
        for (std::size_t c = 0; c < row.size(); ++c) {
            ++result.offered;
            const std::size_t column = firstColumn + c;
            // Cells outside the table are counted and reported in one message.
            if (channel > kRowCount || column >= kColumnCount) {
                ++beyond;
                continue;
            }
            put(channel, static_cast<Column>(column), row[c]);
        }
    }
    if (beyond > 0) {
        result.problems.push_back(std::to_string(beyond) +
                                  " cells beyond the end of the table were not pasted.");
    }
    // Example: with target column 2 and rows up to three cells wide, lastColumn is 4 in a table of
    // at least five columns.
    const std::size_t lastChannel =
        std::min(kRowCount, target.firstChannel + block.rows.size() - 1);
    const std::size_t lastColumn =
        std::min(kColumnCount, firstColumn + std::max<std::size_t>(widest, 1)) - 1;
    result.changed = {target.firstChannel, lastChannel, static_cast<Column>(firstColumn),
                      static_cast<Column>(lastColumn)};
    return result;
}

PasteResult PasteText(const EditorContents& contents, std::string_view text,
                      const CellRange& target) {
    PasteResult result;
    result.contents = contents;
    if (!target.Valid()) {
        result.error = "There is nothing to paste.";
        return result;
    }
    // Spreadsheets copy cells with tabs between them; text with commas and no tab is CSV.
    const bool tabbed =
        text.find('\t') != std::string_view::npos || text.find(',') == std::string_view::npos;
    // Example: a lone word such as Enable holds no comma and is read as tabbed text, one record of
    // one field.
    Records records;
    if (tabbed) {
        records = SplitTabbed(text);
    } else {
        std::vector<CsvRecord> csvRecords;
        if (auto failure = ParseCsv(text, csvRecords)) {
            result.error = "The text could not be read: " + *failure;
            return result;
        }
        for (CsvRecord& record : csvRecords) {
            if (!record.fields.empty() && record.fields.front().starts_with('#')) {
                continue;
            }
            records.push_back(std::move(record.fields));
        }
    }
    // Blank records at either end, such as the one after a final line break, are dropped; blank
    // ones between them stay as rows of empty cells.
    while (!records.empty() && IsBlank(records.back())) {
        records.pop_back();
    }
    while (!records.empty() && IsBlank(records.front())) {
        records.erase(records.begin());
    }
    if (records.empty()) {
        result.error = "There is nothing to paste.";
        return result;
    }
    // A header naming Frequency, or a first row shaped like Location, Name, Frequency, makes the
    // paste whole channels; anything else is a block of cells at the target.
    if (IsChirpHeader(records.front())) {
        return PasteChannels(contents, std::move(records), true, target.firstChannel);
    }
    if (LooksLikeChirpRow(records.front())) {
        return PasteChannels(contents, std::move(records), false, target.firstChannel);
    }
    return PasteCellBlock(contents, CellBlock{false, std::move(records)}, target);
}

// Five lines with limit 3 give three lines and a last one reading …and 2 more.
std::string JoinLimited(const std::vector<std::string>& lines, std::size_t limit) {
    std::string text;
    const std::size_t shown = std::min(limit, lines.size());
    for (std::size_t i = 0; i < shown; ++i) {
        text += (i > 0 ? "\n" : "") + lines[i];
    }
    if (lines.size() > shown) {
        text += "\n\u2026and " + std::to_string(lines.size() - shown) + " more";
    }
    return text;
}

} // namespace velmar
