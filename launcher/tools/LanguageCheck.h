#pragma once

#include "DiscCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// How the launcher reads one value of a language file, where that may not be what its author
// meant. A value is a list of lines: parts separated by commas, each part plain or in double
// quotes.
struct TLangValueScan {
    // Two parts follow each other without a comma: a blank outside double quotes (or text
    // right after a closing quote) starts a new line.
    bool PartsWithoutComma = false;
    // A double quote opens a part that never closes: the reader drops the value's last
    // character.
    bool Unclosed = false;
};
TLangValueScan ScanLangValue(std::string_view value);

// The mistakes in a language file's text (decoded, numbered from line 1): values that read as
// several lines because of a blank outside double quotes, and double quotes left open. The
// warnings name the line, the section and the key.
std::vector<TDiscWarning> CheckLanguageText(std::string_view text);

// The language files (*.lng) in folder with the mistakes CheckLanguageText finds, each warning
// led by the file's name; a file too large for the launcher or not decodable is left out.
struct TLanguageFileWarning {
    std::string File; // the path, as folder and name
    TDiscWarning Warning;
};
std::vector<TLanguageFileWarning> CheckLanguageFiles(const std::string& folder);

} // namespace lumora
