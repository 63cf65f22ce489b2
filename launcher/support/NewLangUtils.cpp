/*
 * Reads translated texts from .lng language files in a folder, falling back along each language's
 * template chain to the built-in default text. All users share one process-wide state: a cache of
 * open language files, the registered global localizers (selectors), the per-window localizers and
 * the language listeners. A selector's language change clears the cache, rereads locale info,
 * passes the new language to every live localizer, records it, and then notifies listeners.
 * TranslateConstant looks up "Section.Key=Text" declarations in the last selector's language. A
 * dump mode started by a -dumpconstants argument writes those declarations into the Default
 * language file.
 */
#include "support/NewLangUtils.h"

#include "support/CaseVariant.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace lumora {

namespace {

constexpr std::string_view kDefaultLanguage = "Default";
constexpr std::string_view kTemplateSection = "Template section";
constexpr std::string_view kLocaleSection = "Locale info";
// ReadText passes this as the default to ReadValue, so getting it back means no file in the chain
// holds the key. A found value, even one that decodes to empty, can then be told apart from a
// missing one.
constexpr std::string_view kMissingMarker = "\x01";

// Declarations in "Section.Key=Text" form. RegisterLauncherConstants relies on this order: 17
// message-box entries, then 4 URL entries, then 1 help entry.
constexpr std::array<std::string_view, 22> kLauncherConstants = {
    "MessageBox.Information=Information",
    "MessageBox.Error=Error",
    "MessageBox.Warning=Warning",
    "MessageBox.Confirm=Confirm",
    "MessageBox.DontAskQuestion=&Don't ask this question again",
    "MessageBox.DontShowMessage=&Don't show this message again",
    "MessageBox.mbYes=&Yes",
    "MessageBox.mbNo=&No",
    "MessageBox.mbOK=OK",
    "MessageBox.mbCancel=Cancel",
    "MessageBox.mbAbort=&Abort",
    "MessageBox.mbRetry=&Retry",
    "MessageBox.mbIgnore=&Ignore",
    "MessageBox.mbAll=&All",
    "MessageBox.mbNoToAll=N&o to All",
    "MessageBox.mbYesToAll=Yes to &All",
    "MessageBox.mbHelp=&Help",
    "URL.FailedLaunch=Can't open web-site. May be you do not have default browser installed.",
    "URL.MailError=Error launching default e-mail client.",
    "URL.FeedbackError=Error sending feedback.",
    "URL.GotoWebError=Error launching default browser.",
    "OptionsDialog_ListBoxHint=This is a list of all categories of options available in this "
    "application. The currently selected category is highlighted.",
};

// Shared by every function below. folder is set by InitLocalization and, when not empty, overrides
// the selector's folder for TranslateConstant. selectors keep construction order: GlobalLocalizer
// uses the first and TranslateConstant the last.
struct LocalizationState {
    std::string folder;
    bool dumpMode = false;
    std::unique_ptr<TLanguageFile> dumpFile;
    std::unique_ptr<TLanguageFile> translateFile;
    std::map<std::string, std::shared_ptr<TFastIniFile>> cache; // folded path -> file
    std::vector<TGlobalLocalizer*> selectors;
    std::vector<TNewLocalizer*> localizers;
    std::vector<std::pair<LanguageListenerFn, void*>> listeners;
};

// A function-local static, created on first use.
LocalizationState& State() {
    static LocalizationState state;
    return state;
}

// A language name from a file or a setting must not lead out of the folder.
bool IsSafeLanguageName(std::string_view name) {
    // Rejects empty names, "." and "..", any slash or backslash, and embedded NULs.
    // LanguageFileName then cannot point outside the folder.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A line is quoted when it holds a quote, a comma, a space or any control byte. Bytes of 128 and
// up are not quoted because the test uses the unsigned value.
bool NeedsQuotes(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '"' || c == ',' || u <= 32;
    });
}

// Returns the first UTF-8 character: the lead byte plus up to three following 10xxxxxx
// continuation bytes. For example, a two-byte "é" at the front yields both bytes, while plain
// ASCII yields one byte.
std::string FirstChar(std::string_view value) {
    if (value.empty())
        return {};
    std::size_t length = 1;
    while (length < value.size() && length < 4 &&
           (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
        ++length;
    return std::string(value.substr(0, length));
}

// The stored value is a comma list decoded into lines, and line i fills names[i]. Extra lines are
// ignored, and entries with no line keep their current value. An empty or missing key changes
// nothing.
template <std::size_t N>
void ReadNames(const TLanguageFile& file, std::string_view key, std::array<std::string, N>& names) {
    const std::string stored = file.ReadValue(kLocaleSection, key, "");
    if (stored.empty())
        return;
    const TStrings lines = SplitLines(DecodeLangValue(stored));
    for (std::size_t i = 0; i < N && i < lines.size(); ++i)
        names[i] = lines[i];
}

} // namespace

// The text is everything after the first '=', and the name is everything before it. Without '=',
// the whole declaration is the name and the text is empty. The name's first dot splits section
// from key: "MessageBox.mbYes=&Yes" gives section MessageBox, key mbYes, text "&Yes". A name
// without a dot goes to "String constants section".
TConstantDecl SplitConstant(std::string_view declaration) {
    TConstantDecl result;
    const auto eq = declaration.find('=');
    const std::string_view name = declaration.substr(0, eq);
    if (eq != std::string_view::npos)
        result.text = declaration.substr(eq + 1);
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) {
        result.section = "String constants section";
        result.key = name;
    } else {
        result.section = name.substr(0, dot);
        result.key = name.substr(dot + 1);
    }
    return result;
}

// Stores each line as a comma-separated item. Lines needing quotes are wrapped in quotes with
// inner quotes doubled. For example, lines `a b` and `c` become `"a b",c`. A text that is one
// empty line is stored as `""`, so it reads back as found rather than missing.
std::string EncodeLangValue(std::string_view text) {
    const TStrings lines = SplitLines(text);
    if (lines.empty())
        return {};
    if (lines.size() == 1 && lines.front().empty())
        return "\"\"";
    std::string stored;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            stored += ',';
        const std::string& line = lines[i];
        if (!NeedsQuotes(line)) {
            stored += line;
            continue;
        }
        stored += '"';
        for (const char c : line) {
            if (c == '"')
                stored += '"';
            stored += c;
        }
        stored += '"';
    }
    return stored;
}

// Reverses EncodeLangValue: it splits on commas, honouring quotes, and keeps empty items.
std::string DecodeLangValue(std::string_view stored, TSplitNotes* notes) {
    return SplitDelimitedKeepEmpty(stored, ',', '"', notes);
}

// For example, folder "lang" and language "German" give "lang/German.lng"; an empty folder gives
// "German.lng".
std::string LanguageFileName(std::string_view folder, std::string_view language) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += language;
    path += ".lng";
    return path;
}

std::string ExistingLanguageFile(std::string_view folder, std::string_view language) {
    return ExistingCaseVariant(LanguageFileName(folder, language));
}

// A folder that cannot be read ends the listing early without an error. Directories are skipped,
// and a name counts only when it is longer than its ".lng" ending, matched in any letter case.
// Names are sorted without regard to case, with byte order breaking ties so the order is fixed.
TStrings ListLanguages(const std::string& folder) {
    TStrings names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        const std::string file = it->path().filename().string();
        if (file.size() > 4 &&
            SameTextAscii(std::string_view(file).substr(file.size() - 4), ".lng"))
            names.push_back(file.substr(0, file.size() - 4));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = CompareText(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

// Keyed by the case-folded path, so spellings that differ only in letter case share one open file.
// Entries stay until ClearLanguageFileCache, so edits on disk are not seen before then.
std::shared_ptr<TFastIniFile> CachedLanguageFile(const std::string& path) {
    auto& cache = State().cache;
    const std::string key = FoldCase(path);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, std::make_shared<TFastIniFile>(ExistingCaseVariant(path))).first;
    return it->second;
}

void ClearLanguageFileCache() {
    State().cache.clear();
}

// --- TLanguageFile ---------------------------------------------------------------------------

TLanguageFile::TLanguageFile(std::string folder) : folder_(std::move(folder)) {}

// Reads the first template name straight from the language's own file, bypassing the cache. An
// unsafe name leaves the template empty, so lookups then stop at that language.
void TLanguageFile::SetLanguage(std::string_view name) {
    if (name == language_)
        return;
    language_ = name;
    template_.clear();
    if (IsSafeLanguageName(language_))
        template_ = TIniFileEx(FileName()).ReadString(kTemplateSection, "Template", "");
}

// An empty string from a file counts as missing. The Default language has no template chain.
// Otherwise the first step uses template_ from SetLanguage, and each later step reads the next
// language's "Template" key through the cache. For example, German with template Austrian, whose
// template is Default, tries German, then Austrian, then Default, before returning defaultValue.
std::string TLanguageFile::ReadValue(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
    const auto lookup = [&](const std::string& language) -> std::string {
        if (!IsSafeLanguageName(language))
            return {};
        return CachedLanguageFile(LanguageFileName(folder_, language))
            ->ReadString(section, key, "");
    };
    std::string language = language_;
    std::string value = lookup(language);
    if (!value.empty())
        return value;
    if (language == kDefaultLanguage)
        return std::string(defaultValue);
    // Follow the template chain; a name already in the chain (as a substring) ends it.
    std::string chain;
    std::string next = template_;
    while (!next.empty() && chain.find(next) == std::string::npos) {
        chain += "/" + next;
        language = next;
        value = lookup(language);
        if (!value.empty())
            return value;
        if (language == kDefaultLanguage || !IsSafeLanguageName(language))
            break;
        next = CachedLanguageFile(LanguageFileName(folder_, language))
                   ->ReadString(kTemplateSection, "Template", "");
    }
    return std::string(defaultValue);
}

// Any exception during lookup or decoding yields defaultValue, as does a key missing from the
// whole chain.
std::string TLanguageFile::ReadText(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    try {
        const std::string stored = ReadValue(section, key, kMissingMarker);
        if (stored == kMissingMarker)
            return std::string(defaultValue);
        return DecodeLangValue(stored);
    } catch (...) {
        return std::string(defaultValue);
    }
}

// Writes only to the current language's file, never to its templates. The result is what Save
// reports.
bool TLanguageFile::WriteText(std::string_view section, std::string_view key,
                              std::string_view text) {
    try {
        // The file refuses names with line breaks; that must not look like a saved text.
        if (!IsSafeLanguageName(language_) || HasLineBreak(section) || HasLineBreak(key))
            return false;
        // The cache finds the file under the letter case it has in the folder.
        const auto file = CachedLanguageFile(LanguageFileName(folder_, language_));
        file->WriteString(section, key, EncodeLangValue(text));
        return file->Save();
    } catch (...) {
        return false;
    }
}

void TLanguageFile::EraseSection(std::string_view section) {
    try {
        if (IsSafeLanguageName(language_))
            CachedLanguageFile(LanguageFileName(folder_, language_))->EraseSection(section);
    } catch (...) {
    }
}

// --- Locale info -----------------------------------------------------------------------------

TLocaleInfo ReadLocaleInfo(const TLanguageFile& file, const TLocaleInfo& current) {
    // Starts from current, so every key that is missing, empty or not a number keeps its current
    // value. Font charset and bidirectional mode are always read. The remaining fields are read
    // only when "Use additional locale info" starts with "1". Separator fields take only the first
    // character of their value.
    TLocaleInfo info = current;
    const auto text = [&](std::string_view key, std::string& target) {
        const std::string value = file.ReadValue(kLocaleSection, key, "");
        if (!value.empty())
            target = value;
    };
    const auto character = [&](std::string_view key, std::string& target) {
        const std::string value = FirstChar(file.ReadValue(kLocaleSection, key, ""));
        if (!value.empty())
            target = value;
    };
    const auto number = [&](std::string_view key, int& target) {
        target = StrToIntDef(file.ReadValue(kLocaleSection, key, ""), target);
    };
    number("Font charset", info.fontCharset);
    number("Bidirectional mode", info.biDiMode);
    if (FirstChar(file.ReadValue(kLocaleSection, "Use additional locale info", "0")) != "1")
        return info;
    text("Currency string", info.currencyString);
    number("Currency format", info.currencyFormat);
    number("Neg currency format", info.negCurrencyFormat);
    character("Decimal separator", info.decimalSeparator);
    character("Thousand separator", info.thousandSeparator);
    number("Currency decimals", info.currencyDecimals);
    character("List separator", info.listSeparator);
    character("Date separator", info.dateSeparator);
    text("Short date format", info.shortDateFormat);
    text("Long date format", info.longDateFormat);
    character("Time separator", info.timeSeparator);
    text("Time AM string", info.timeAMString);
    text("Time PM string", info.timePMString);
    text("Short time format", info.shortTimeFormat);
    text("Long time format", info.longTimeFormat);
    ReadNames(file, "Short month names", info.shortMonthNames);
    ReadNames(file, "Long month names", info.longMonthNames);
    ReadNames(file, "Short day names", info.shortDayNames);
    ReadNames(file, "Long day names", info.longDayNames);
    return info;
}

// --- Listeners and selectors -----------------------------------------------------------------

void AddLanguageListener(LanguageListenerFn fn, void* data) {
    // A pair that is already registered is not added a second time.
    auto& listeners = State().listeners;
    const std::pair<LanguageListenerFn, void*> entry{fn, data};
    if (std::find(listeners.begin(), listeners.end(), entry) == listeners.end())
        listeners.push_back(entry);
}

void RemoveLanguageListener(LanguageListenerFn fn, void* data) {
    std::erase(State().listeners, std::pair<LanguageListenerFn, void*>{fn, data});
}

// Selectors register in construction order, and the destructor removes them again.
TGlobalLocalizer::TGlobalLocalizer(std::string folder) : languageFile_(std::move(folder)) {
    State().selectors.push_back(this);
}

TGlobalLocalizer::~TGlobalLocalizer() {
    std::erase(State().selectors, this);
}

// Does nothing for the current language, an unsafe name, or a name with no regular .lng file. The
// cache is cleared first so the new files are read fresh. Locale info starts from defaults, not
// from the previous language. An exception stops the remaining steps.
void TGlobalLocalizer::SetActiveLanguage(const std::string& name) {
    if (name == languageFile_.Language() || !IsSafeLanguageName(name))
        return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(ExistingLanguageFile(languageFile_.Folder(), name),
                                          error))
        return;
    try {
        ClearLanguageFileCache();
        languageFile_.SetLanguage(name);
        localeInfo_ = ReadLocaleInfo(languageFile_, TLocaleInfo{});
        // Each localizer in the copy is called only if it is still registered, so one freed during
        // the walk is skipped.
        const auto localizers = State().localizers; // a walk may create or free localizers
        for (TNewLocalizer* localizer : localizers)
            if (std::find(State().localizers.begin(), State().localizers.end(), localizer) !=
                State().localizers.end())
                localizer->SetActiveLanguage(name);
        if (AppIni().IsRegistry())
            AppIni().WriteString("Options", "Last language", name);
        const auto listeners = State().listeners; // a listener may remove itself
        for (const auto& [fn, data] : listeners)
            fn(data, *this);
    } catch (...) {
        // steps already done stay done
    }
}

// Restores the stored last language, falling back to the current one. Only the registry-backed
// settings are read.
void TGlobalLocalizer::Loaded() {
    if (AppIni().IsRegistry())
        SetActiveLanguage(AppIni().ReadString("Options", "Last language", ActiveLanguage()));
}

// --- TNewLocalizer ---------------------------------------------------------------------------

TNewLocalizer::TNewLocalizer(std::string folder) : languageFile_(std::move(folder)) {
    State().localizers.push_back(this);
}

TNewLocalizer::~TNewLocalizer() {
    std::erase(State().localizers, this);
}

// Applies the same checks as the selector. Localize runs only when the language really changes.
void TNewLocalizer::SetActiveLanguage(const std::string& name) {
    if (name == languageFile_.Language() || !IsSafeLanguageName(name))
        return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(ExistingLanguageFile(languageFile_.Folder(), name),
                                          error))
        return;
    languageFile_.SetLanguage(name);
    Localize();
}

// Follows the first registered selector; when there is none, nothing changes.
void TNewLocalizer::Loaded() {
    if (const TGlobalLocalizer* selector = GlobalLocalizer())
        SetActiveLanguage(selector->ActiveLanguage());
}

// Runs localize_ before onLocalize_. An exception from the first one skips the second.
void TNewLocalizer::Localize() {
    try {
        if (localize_)
            localize_(*this);
        if (onLocalize_)
            onLocalize_(*this);
    } catch (...) {
        // a failed walk stops silently
    }
}

// A "+P" or "-P" line applies to every component, while "+C.P" or "-C.P" applies only to a
// component named C, in any case. Lines shorter than 2 characters or not starting with +/- are
// ignored. The four passes run as global adds, global removes, component adds, then component
// removes, so component lines win. For example, {"+Caption","+Hint","-Hint","+Btn.Hint"} gives
// Caption and Hint for Btn, but only Caption for others.
TStrings FilterProperties(const TStrings& filter, std::string_view componentName) {
    struct Line {
        bool plus;
        std::string_view component; // empty: every component
        std::string_view property;
    };
    std::vector<Line> lines;
    for (const auto& text : filter) {
        if (text.size() < 2 || (text.front() != '+' && text.front() != '-'))
            continue;
        const std::string_view rest = std::string_view(text).substr(1);
        const auto dot = rest.find('.');
        if (dot == std::string_view::npos)
            lines.push_back({text.front() == '+', {}, rest});
        else
            lines.push_back({text.front() == '+', rest.substr(0, dot), rest.substr(dot + 1)});
    }
    TStrings list;
    const auto add = [&](std::string_view name) {
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.emplace_back(name);
    };
    const auto remove = [&](std::string_view name) { std::erase(list, std::string(name)); };
    for (const auto& line : lines)
        if (line.plus && line.component.empty())
            add(line.property);
    for (const auto& line : lines)
        if (!line.plus && line.component.empty())
            remove(line.property);
    const auto mine = [&](const Line& line) {
        return !line.component.empty() && SameText(line.component, componentName);
    };
    for (const auto& line : lines)
        if (line.plus && mine(line))
            add(line.property);
    for (const auto& line : lines)
        if (!line.plus && mine(line))
            remove(line.property);
    return list;
}

// Skips ownerChain[0]. For example, {"Form","Panel","Button"} with entry "Caption" and item id 3
// gives "Panel.Button.Caption.3".
std::string LocalizeKey(std::span<const std::string> ownerChain, std::string_view entry,
                        std::optional<int> itemId) {
    std::string key;
    for (std::size_t i = 1; i < ownerChain.size(); ++i) {
        key += ownerChain[i];
        key += '.';
    }
    key += entry;
    if (itemId) {
        key += '.';
        key += std::to_string(*itemId);
    }
    return key;
}

TGlobalLocalizer* GlobalLocalizer() {
    const auto& selectors = State().selectors;
    return selectors.empty() ? nullptr : selectors.front();
}

// --- Constants -------------------------------------------------------------------------------

std::string TranslateConstant(std::string_view declaration) {
    // Returns the declaration's own text when no selector exists, when the language is Default, or
    // on any exception. The translate file's folder is fixed when the file is first created, so a
    // later folder change does not reach it.
    if (declaration.empty())
        return {};
    const TConstantDecl decl = SplitConstant(declaration);
    auto& state = State();
    if (state.selectors.empty())
        return decl.text;
    const std::string& language = state.selectors.back()->ActiveLanguage();
    if (language == kDefaultLanguage)
        return decl.text;
    try {
        if (!state.translateFile)
            state.translateFile = std::make_unique<TLanguageFile>(
                state.folder.empty() ? state.selectors.back()->LanguageFile().Folder()
                                     : state.folder);
        state.translateFile->SetLanguage(language);
        return state.translateFile->ReadText(decl.section, decl.key, decl.text);
    } catch (...) {
        return decl.text;
    }
}

// Matches "-dumpconstants" or "/dumpconstants" in any letter case; only the first match is acted
// on. Dumping writes into the Default language file in the program folder.
void InitLocalization(std::span<const std::string> args, const std::string& programFolder) {
    auto& state = State();
    state.folder = programFolder;
    for (const auto& arg : args) {
        if (arg.size() > 1 && (arg.front() == '-' || arg.front() == '/') &&
            SameTextAscii(std::string_view(arg).substr(1), "dumpconstants")) {
            state.dumpMode = true;
            state.dumpFile = std::make_unique<TLanguageFile>(programFolder);
            state.dumpFile->SetLanguage(kDefaultLanguage);
            break;
        }
    }
}

// Selectors, localizers and listeners stay registered; only the folder, dump state, translate file
// and cache are reset.
void ResetLocalization() {
    auto& state = State();
    state.folder.clear();
    state.dumpMode = false;
    state.dumpFile.reset();
    state.translateFile.reset();
    state.cache.clear();
}

bool DumpMode() {
    return State().dumpMode;
}

const std::string& LanguageFolder() {
    return State().folder;
}

// Does nothing outside dump mode. Each declaration is written, encoded, into the Default file
// under its section and key.
void RegisterConstants(std::span<const std::string_view> declarations) {
    auto& state = State();
    if (!state.dumpMode || !state.dumpFile)
        return;
    for (const auto declaration : declarations) {
        const TConstantDecl decl = SplitConstant(declaration);
        state.dumpFile->WriteText(decl.section, decl.key, decl.text); // a failure is ignored
    }
}

std::span<const std::string_view> LauncherConstants() {
    return kLauncherConstants;
}

// The three ranges cover all 22 entries of kLauncherConstants in order.
void RegisterLauncherConstants() {
    const std::span<const std::string_view> all = kLauncherConstants;
    RegisterConstants(all.subspan(0, 17)); // message boxes
    RegisterConstants(all.subspan(17, 4)); // URL label
    RegisterConstants(all.subspan(21, 1)); // context help
}

} // namespace lumora
