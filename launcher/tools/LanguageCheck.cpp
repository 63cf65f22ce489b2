/*
 * Checks language files for values that the language reader splits or trims silently and reports
 * each one as a TDiscWarning at its line. CheckLanguageFiles runs CheckLanguageText over the file
 * of each listed language and pairs every warning with that file's name.
 */
#include "LanguageCheck.h"

#include "support/ConfigUtils.h"
#include "support/FastIniUtils.h"
#include "support/NewLangUtils.h"
#include "support/TextUtils.h"

namespace lumora {

namespace {

// How many of a value's lines a warning quotes.
constexpr std::size_t kQuotedLines = 4;

// Quotes at most the first four lines; six lines give "a", "b", "c", "d", ...
std::string QuotedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < kQuotedLines; ++i)
        text += (i == 0 ? "\"" : ", \"") + lines[i] + "\"";
    if (lines.size() > kQuotedLines)
        text += ", ...";
    return text;
}

} // namespace

std::vector<TDiscWarning> CheckLanguageText(std::string_view text) {
    std::vector<TDiscWarning> warnings;
    for (const TIniLine& line : ScanIniLines(text)) {
        // Section headers have no value to check.
        if (line.Key.empty())
            continue;
        // The reader itself says what it did silently.
        TSplitNotes notes;
        const std::vector<std::string> lines = SplitLines(DecodeLangValue(line.Value, &notes));
        // One key can get both warnings, each quoting the lines the reader produced.
        if (notes.PartsWithoutDelimiter)
            warnings.push_back({line.Line, line.Section, line.Key,
                                "reads as " + std::to_string(lines.size()) + " lines, " +
                                    QuotedLines(lines) +
                                    ": a blank outside double quotes starts a new line (put "
                                    "the text in double quotes to keep it on one line)"});
        if (notes.UnclosedQuote)
            warnings.push_back({line.Line, line.Section, line.Key,
                                "a double quote is not closed: the last character is dropped "
                                "(reads " +
                                    QuotedLines(lines) + ")"});
    }
    return warnings;
}

std::vector<TLanguageFileWarning> CheckLanguageFiles(const std::string& folder) {
    std::vector<TLanguageFileWarning> found;
    for (const std::string& language : ListLanguages(folder)) {
        const TFastIniFile file(ExistingLanguageFile(folder, language));
        // An unreadable file is skipped without a warning.
        if (file.Unreadable())
            continue;
        for (TDiscWarning& warning : CheckLanguageText(file.Text()))
            found.push_back({file.FileName(), std::move(warning)});
    }
    return found;
}

} // namespace lumora
