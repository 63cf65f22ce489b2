#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The user's locale for messages as the C library names it: LC_ALL, else LC_MESSAGES, else
// LANG, the first that is set and not empty ("" when none is).
std::string MessagesLocale();

// The language file names a locale asks for, most specific first: "pt_BR.UTF-8@euro" gives
// "pt_BR", "pt"; "C" and "POSIX" give none.
std::vector<std::string> LocaleLanguageCandidates(std::string_view locale);

// The language the launcher selects for locale: the first candidate whose language file (its name
// matched without regard to letter case) is a regular file in folder, else "Default".
std::string LanguageForLocale(const std::string& folder, std::string_view locale);

} // namespace lumora
