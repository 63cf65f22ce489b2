#pragma once

#include "DiscCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The mistakes in a language file's text (decoded, numbered from line 1): values that read as
// several lines because of a blank outside double quotes, and double quotes left open. A value
// is a list of lines: parts separated by commas, each part plain or in double quotes. The
// warnings name the line, the section and the key.
std::vector<TDiscWarning> CheckLanguageText(std::string_view text);

// The language files (*.lng) in folder, read as the launcher reads them, with the mistakes
// CheckLanguageText finds; a file the launcher cannot read is left out.
struct TLanguageFileWarning {
    std::string File; // the path, as folder and name
    TDiscWarning Warning;
};
std::vector<TLanguageFileWarning> CheckLanguageFiles(const std::string& folder);

} // namespace lumora
