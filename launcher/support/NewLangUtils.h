#pragma once

#include "support/ConfigUtils.h"
#include "support/FastIniUtils.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// "Section.Key=Default text"; a name without "." belongs to "String constants section".
struct TConstantDecl {
    std::string section;
    std::string key;
    std::string text;
};
TConstantDecl SplitConstant(std::string_view declaration);

// Texts in language files: lines joined by commas, a line quoted when it holds a quote, a comma
// or a blank/control character; a single empty line is written as two quotes.
std::string EncodeLangValue(std::string_view text);
// notes, when given, tells what the reading did that the file's author may not have meant.
std::string DecodeLangValue(std::string_view stored, TSplitNotes* notes = nullptr);

// The language's file in the folder: <folder>/<language>.lng.
std::string LanguageFileName(std::string_view folder, std::string_view language);
// The file that name means in the folder: the one whose name is <language>.lng without regard to
// letter case (a disc made on Windows may hold "DE.LNG"), else LanguageFileName's.
std::string ExistingLanguageFile(std::string_view folder, std::string_view language);
// Names of the *.lng files of the folder without extension, sorted without regard to case.
TStrings ListLanguages(const std::string& folder);

// Process-wide cache of parsed language files; paths compared without regard to letter case, and
// a file is read under the letter case it has in its folder.
std::shared_ptr<TFastIniFile> CachedLanguageFile(const std::string& path);
void ClearLanguageFileCache();

// Access to one language's file with fallback along the "Template" chain.
class TLanguageFile {
  public:
    explicit TLanguageFile(std::string folder);

    const std::string& Folder() const { return folder_; }
    const std::string& Language() const { return language_; }
    const std::string& Template() const { return template_; }
    std::string FileName() const { return ExistingLanguageFile(folder_, language_); }

    void SetLanguage(std::string_view name);
    std::string ReadValue(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;
    // Decoded text, or the default when the key is missing everywhere.
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
    // Encodes, adds the key when it is new and saves the file at once.
    bool WriteText(std::string_view section, std::string_view key, std::string_view text);
    void EraseSection(std::string_view section);

  private:
    std::string folder_;
    std::string language_ = "Default";
    std::string template_;
};

// Number, date and font settings that a language file can carry in "Locale info".
struct TLocaleInfo {
    int fontCharset = 1;
    int biDiMode = 0;
    std::string currencyString = "$";
    int currencyFormat = 0;
    int negCurrencyFormat = 0;
    std::string decimalSeparator = ".";
    std::string thousandSeparator = ",";
    int currencyDecimals = 2;
    std::string listSeparator = ",";
    std::string dateSeparator = "-";
    std::string shortDateFormat = "yyyy-mm-dd";
    std::string longDateFormat = "dddd, mmmm d, yyyy";
    std::string timeSeparator = ":";
    std::string timeAMString = "AM";
    std::string timePMString = "PM";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};
// Reads "Locale info" with the given settings as defaults; the additional keys only when
// "Use additional locale info" begins with 1. Empty or short values keep the current setting.
TLocaleInfo ReadLocaleInfo(const TLanguageFile& file, const TLocaleInfo& current);

class TGlobalLocalizer;
// A language-change listener: a function with its data pointer, added once per pair.
using LanguageListenerFn = void (*)(void* data, TGlobalLocalizer& selector);
void AddLanguageListener(LanguageListenerFn fn, void* data);
void RemoveLanguageListener(LanguageListenerFn fn, void* data);

// Application-wide language selector. Registers itself while it lives; TranslateConstant
// follows the last one registered.
class TGlobalLocalizer {
  public:
    explicit TGlobalLocalizer(std::string folder);
    ~TGlobalLocalizer();
    TGlobalLocalizer(const TGlobalLocalizer&) = delete;
    TGlobalLocalizer& operator=(const TGlobalLocalizer&) = delete;

    const std::string& ActiveLanguage() const { return languageFile_.Language(); }
    // Switches when the name differs and its file exists; failures end it silently.
    void SetActiveLanguage(const std::string& name);
    // After creation: takes "Last language" of "Options" from AppIni when it uses the registry.
    void Loaded();
    const TLanguageFile& LanguageFile() const { return languageFile_; }
    const TLocaleInfo& LocaleInfo() const { return localeInfo_; }
    TStrings Languages() const { return ListLanguages(languageFile_.Folder()); }

  private:
    TLanguageFile languageFile_;
    TLocaleInfo localeInfo_;
};

// A form's translator: holds the form's language and the filter of properties to translate.
// The walk over the form's controls belongs to the window, which installs it as the handler.
class TNewLocalizer {
  public:
    using Handler = std::function<void(TNewLocalizer&)>;

    explicit TNewLocalizer(std::string folder);
    ~TNewLocalizer();
    TNewLocalizer(const TNewLocalizer&) = delete;
    TNewLocalizer& operator=(const TNewLocalizer&) = delete;

    // Lines "+Name", "-Name", "+Component.Name" or "-Component.Name".
    TStrings& Filter() { return filter_; }
    const TStrings& Filter() const { return filter_; }
    TStrings& Constants() { return constants_; }
    bool SaveEmpty() const { return saveEmpty_; }
    void SetSaveEmpty(bool value) { saveEmpty_ = value; }
    bool ForceFrameSave() const { return forceFrameSave_; }
    void SetForceFrameSave(bool value) { forceFrameSave_ = value; }

    const std::string& ActiveLanguage() const { return languageFile_.Language(); }
    // A different name whose file exists switches the language and runs Localize.
    void SetActiveLanguage(const std::string& name);
    // After creation: takes the language of the first selector when there is one.
    void Loaded();
    // Runs the window's walk, then the OnLocalize notification.
    void Localize();
    void SetLocalizeHandler(Handler handler) { localize_ = std::move(handler); }
    void SetOnLocalize(Handler handler) { onLocalize_ = std::move(handler); }
    const TLanguageFile& LanguageFile() const { return languageFile_; }

  private:
    TLanguageFile languageFile_;
    TStrings filter_;
    TStrings constants_;
    bool saveEmpty_ = false;
    bool forceFrameSave_ = false;
    Handler localize_;
    Handler onLocalize_;
};

// Property entries to translate on one component: global plus lines, less global minus lines,
// then the component's own plus and minus lines (component names without regard to case). A
// line holding "." names a component before its first "."; other lines apply to every one.
TStrings FilterProperties(const TStrings& filter, std::string_view componentName);

// Key of a translated property: the owner chain below the form joined with ".", then the
// entry, then "." and the collection item's identifier when there is one. ownerChain starts
// with the form and ends with the component.
std::string LocalizeKey(std::span<const std::string> ownerChain, std::string_view entry,
                        std::optional<int> itemId = std::nullopt);

// The first selector created that still lives, or none.
TGlobalLocalizer* GlobalLocalizer();

// The translation of a constant in the last selector's language, else its default text.
std::string TranslateConstant(std::string_view declaration);

// Start-up: notes the program folder and turns dump mode on for a "dumpconstants" switch
// ("-" or "/", letters without regard to case).
void InitLocalization(std::span<const std::string> args, const std::string& programFolder);
// Ends dump mode and forgets the folder and cache (tests).
void ResetLocalization();
bool DumpMode();
const std::string& LanguageFolder();
// In dump mode, writes each declaration to the folder's Default.lng unless already there.
void RegisterConstants(std::span<const std::string_view> declarations);

// The launcher's constants in registration order, and their registration (three units).
std::span<const std::string_view> LauncherConstants();
void RegisterLauncherConstants();

} // namespace lumora
