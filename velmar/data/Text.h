#pragma once

#include <string_view>

namespace velmar {

// White space as the C library's isspace sees it in the "C" locale.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// The text without leading and trailing white space; cells and the Radio ID are judged so.
inline std::string_view TrimWhiteSpace(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

} // namespace velmar
