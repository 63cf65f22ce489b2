#include "CsvReader.h"

namespace velmar {

std::optional<std::string> ParseCsv(std::string_view text, std::vector<CsvRecord>& records) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    }
    std::vector<CsvRecord> parsed;
    CsvRecord record{1, {}};
    std::string field;
    std::size_t line = 1;
    bool quoted = false;       // inside the quoted part of a field
    bool atFieldStart = true;  // nothing of the current field read yet
    bool hasContent = false;   // the current line is not blank
    std::size_t quoteLine = 0; // where the open quote started

    const auto isLineEnd = [&](std::size_t i) {
        // CRLF counts once, at its LF.
        return text[i] == '\n' ||
               (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                line += isLineEnd(i) ? 1 : 0;
                field.push_back(c);
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (!isLineEnd(i)) {
                continue; // the CR of a CRLF
            }
            if (hasContent) {
                record.fields.push_back(std::move(field));
                parsed.push_back(std::move(record));
            }
            ++line;
            record = CsvRecord{line, {}};
            field.clear();
            atFieldStart = true;
            hasContent = false;
            continue;
        }
        hasContent = true;
        if (c == ',') {
            record.fields.push_back(std::move(field));
            field.clear();
            atFieldStart = true;
        } else if (c == '"' && atFieldStart) {
            quoted = true;
            quoteLine = line;
            atFieldStart = false;
        } else {
            // A quote inside an unquoted field, or after a closing quote, is kept as it is.
            field.push_back(c);
            atFieldStart = false;
        }
    }
    if (quoted) {
        return "line " + std::to_string(quoteLine) + ": a quoted field is not closed";
    }
    if (hasContent) {
        record.fields.push_back(std::move(field));
        parsed.push_back(std::move(record));
    }
    records = std::move(parsed);
    return std::nullopt;
}

} // namespace velmar
