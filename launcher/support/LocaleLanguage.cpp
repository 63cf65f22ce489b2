/*
 * Reads the messages locale from the environment, turns it into language names to try, and picks
 * the first one whose language file is a regular file in the given folder.
 */
#include "support/LocaleLanguage.h"

#include "support/NewLangUtils.h"
#include "support/TextUtils.h"

#include <cstdlib>

namespace lumora {

std::string MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

std::vector<std::string> LocaleLanguageCandidates(std::string_view locale) {
    // Drop the code set and the modifier: "de_DE.UTF-8@euro" is "de_DE".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // An empty locale, "C" and "POSIX" yield no candidates, so LanguageForLocale returns "Default"
    // for them.
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    for (const char c : locale) {
        // Digits are rejected as well, so "es_419" gives no candidates.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && c != '_' && c != '-')
            return {}; // not a locale name: nothing of it becomes a file name
    }
    std::vector<std::string> candidates{std::string(locale)};
    const auto territory = locale.find_first_of("_-");
    // A separator at position 0, as in "_BR", adds no shorter candidate; "de-AT" gives "de-AT" and
    // then "de".
    if (territory != std::string_view::npos && territory > 0)
        candidates.emplace_back(locale.substr(0, territory));
    return candidates;
}

std::string LanguageForLocale(const std::string& folder, std::string_view locale) {
    for (const std::string& candidate : LocaleLanguageCandidates(locale)) {
        if (IsRegularFile(ExistingLanguageFile(folder, candidate)))
            return candidate;
    }
    return "Default";
}

} // namespace lumora
