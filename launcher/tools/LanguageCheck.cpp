#include "LanguageCheck.h"

#include "support/ConfigUtils.h"
#include "support/NewLangUtils.h"
#include "support/TextUtils.h"
#include "support/Utf16Text.h"

#include <filesystem>

namespace lumora {

namespace {

// Language files larger than this are not checked (autorun.inf's own bound).
constexpr std::size_t kMaxLanguageBytes = 64u << 20;
// How many of a value's lines a warning quotes.
constexpr std::size_t kQuotedLines = 4;

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string QuotedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < kQuotedLines; ++i)
        text += (i == 0 ? "\"" : ", \"") + lines[i] + "\"";
    if (lines.size() > kQuotedLines)
        text += ", ...";
    return text;
}

} // namespace

TLangValueScan ScanLangValue(std::string_view value) {
    // The same walk as the reader's (DecodeLangValue), noting what it does silently.
    if (const auto nul = value.find('\0'); nul != std::string_view::npos)
        value = value.substr(0, nul);
    TLangValueScan scan;
    const std::size_t n = value.size();
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < n && IsBlank(value[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        if (value[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (value[i] == '"') {
                    if (i + 1 < n && value[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                scan.Unclosed = true;
        } else {
            while (i < n && !IsBlank(value[i]) && value[i] != ',')
                ++i;
        }
        skipBlanks();
        if (i < n && value[i] == ',') {
            ++i;
            skipBlanks();
        } else if (i < n) {
            scan.PartsWithoutComma = true;
        }
    }
    return scan;
}

std::vector<TDiscWarning> CheckLanguageText(std::string_view text) {
    std::vector<TDiscWarning> warnings;
    for (const TIniLine& line : ScanIniLines(text)) {
        if (line.Key.empty())
            continue;
        const TLangValueScan scan = ScanLangValue(line.Value);
        if (scan.PartsWithoutComma) {
            const std::vector<std::string> lines = SplitLines(DecodeLangValue(line.Value));
            warnings.push_back({line.Line, line.Section, line.Key,
                                "reads as " + std::to_string(lines.size()) + " lines, " +
                                    QuotedLines(lines) +
                                    ": a blank outside double quotes starts a new line (put "
                                    "the text in double quotes to keep it on one line)"});
        }
        if (scan.Unclosed) {
            const std::vector<std::string> lines = SplitLines(DecodeLangValue(line.Value));
            warnings.push_back({line.Line, line.Section, line.Key,
                                "a double quote is not closed: the last character is dropped "
                                "(reads " +
                                    QuotedLines(lines) + ")"});
        }
    }
    return warnings;
}

std::vector<TLanguageFileWarning> CheckLanguageFiles(const std::string& folder) {
    std::vector<TLanguageFileWarning> found;
    for (const std::string& language : ListLanguages(folder)) {
        const std::string path = ExistingLanguageFile(folder, language);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error) ||
            std::filesystem::file_size(path, error) > kMaxLanguageBytes || error)
            continue;
        const auto bytes = ReadFileBytes(path, kMaxLanguageBytes);
        if (!bytes)
            continue;
        const TTextEncoding encoding = Utf16MarkOf(*bytes);
        if (encoding == TTextEncoding::Bytes && bytes->find('\0') != std::string::npos)
            continue;
        const std::string text = encoding == TTextEncoding::Bytes
                                     ? DecodeFileText(*bytes)
                                     : DecodeUtf16Text(*bytes, encoding);
        for (TDiscWarning& warning : CheckLanguageText(text))
            found.push_back({path, std::move(warning)});
    }
    return found;
}

} // namespace lumora
