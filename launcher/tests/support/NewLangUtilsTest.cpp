/*
 * Tests for the launcher's localization layer. They cover how constant declarations split into
 * section, key and text, how texts are stored in and read back from language files, and how a
 * language file is found by name or by locale, with fallback through template languages. They also
 * check how the global selector switches every localizer, calls listeners and remembers its
 * language. Dump mode is checked for writing Default.lng while keeping edited, UTF-16, unreadable,
 * read-only and FIFO files as they are. Tests on the Localization fixture reset the shared global
 * state before and after each run.
 */
#include "support/NewLangUtils.h"

#include "TestFiles.h"
#include "Unprivileged.h"
#include "support/LocaleLanguage.h"
#include "support/TextUtils.h"
#include "support/Utf16Text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumora {
namespace {

using test::DataFile;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Fixture for tests that touch process-wide localization state. Without the reset on both sides,
// one test's selector, listeners, dump mode or cached files could leak into the next.
class Localization : public ::testing::Test {
  protected:
    void SetUp() override { ResetLocalization(); }
    void TearDown() override { ResetLocalization(); }
};

// A declaration is split at its first dot into section and key, and at its first '=' into key and
// text. With no dot, the section falls back to the default constants section, and with no '=' the
// text is empty.
TEST(Constants, SplitIntoSectionKeyAndDefaultText) {
    const struct {
        const char* declaration;
        TConstantDecl expected;
    } cases[] = {
        {"MessageBox.mbYes=&Yes", {"MessageBox", "mbYes", "&Yes"}},
        {"A.B.C=x", {"A", "B.C", "x"}},
        {"NoDot=text", {"String constants section", "NoDot", "text"}},
        {"Sec.Key", {"Sec", "Key", ""}},
        {"Sec.Key=a=b", {"Sec", "Key", "a=b"}},
        {"=x", {"String constants section", "", "x"}},
    };
    for (const auto& c : cases) {
        const TConstantDecl got = SplitConstant(c.declaration);
        EXPECT_EQ(got.section, c.expected.section) << c.declaration;
        EXPECT_EQ(got.key, c.expected.key) << c.declaration;
        EXPECT_EQ(got.text, c.expected.text) << c.declaration;
    }
    // The launcher declares 22 constants. The checks pin the first one, the one at index 16, and
    // the prefix of the URL constant at index 17, so a reordered or removed constant fails here.
    EXPECT_EQ(LauncherConstants().size(), 22u);
    EXPECT_EQ(LauncherConstants().front(), "MessageBox.Information=Information");
    EXPECT_EQ(LauncherConstants()[16], "MessageBox.mbHelp=&Help");
    EXPECT_EQ(LauncherConstants()[17].substr(0, 17), "URL.FailedLaunch=");
}

// A stored value holds one item per line, joined by commas. Items that contain spaces, commas,
// quotes, tabs or a leading space are quoted, with inner quotes doubled. Decoding joins the items
// with CRLF, so "a\nb" stores as "a,b" and reads back as "a\r\nb". The text "\r\n" is one empty
// line, so it is stored as a pair of quotes rather than as nothing.
TEST(LangValues, EncodeAndDecode) {
    const struct {
        std::string text;
        std::string stored;
        std::string decoded;
    } cases[] = {
        {"a\nb", "a,b", "a\r\nb"},
        {"a\r\nb\r\n", "a,b", "a\r\nb"}, // a final line break opens no line
        {"one two", "\"one two\"", "one two"},
        {"\r\n", "\"\"", ""},
        {"", "", ""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"a,b", "\"a,b\"", "a,b"},
        {"a\r\n\r\nb", "a,,b", "a\r\n\r\nb"},
        {"\na", ",a", "\r\na"},
        {"\n\n", ",", "\r\n"},
        {"tab\there", "\"tab\there\"", "tab\there"},
        {"&Yes", "&Yes", "&Yes"},
        {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
        {" lead", "\" lead\"", " lead"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeLangValue(c.text), c.stored) << c.text;
        EXPECT_EQ(DecodeLangValue(c.stored), c.decoded) << c.stored;
    }
    // A trailing comma adds an empty last item, so the decoded text ends in a CRLF.
    EXPECT_EQ(DecodeLangValue("one,\"two words\","), "one\r\ntwo words\r\n");
}

// A listing keeps only regular files whose extension is .lng in any letter case, and strips that
// extension. The file named only ".lng" has an empty name and is left out, as is the directory
// "sub.lng". A folder that does not exist gives an empty list.
TEST(LangFiles, NamesAndListing) {
    EXPECT_EQ(LanguageFileName("/media/cdrom", "Default"), "/media/cdrom/Default.lng");
    EXPECT_EQ(LanguageFileName("/", "Fr"), "/Fr.lng");
    TempDir dir;
    WriteFile(dir.File("b.lng"), "");
    WriteFile(dir.File("A.LNG"), "");
    WriteFile(dir.File("c.txt"), "");
    WriteFile(dir.File(".lng"), "");
    std::filesystem::create_directory(dir.File("sub.lng"));
    EXPECT_EQ(ListLanguages(dir.Path().string()), (TStrings{"A", "b"}));
    EXPECT_TRUE(ListLanguages(dir.File("missing")).empty());
}

// A disc made on Windows names its files in any letter case: "DE.LNG" is the language "de".
TEST(LangFiles, TheFileOfALanguageWhateverItsLetterCase) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    WriteFile(dir.File("DE.LNG"), "");
    WriteFile(dir.File("fr.lng"), "");
    WriteFile(dir.File("Fr.lng"), "");
    WriteFile(dir.File("NL.lng"), "");
    WriteFile(dir.File("nl.LNG"), "");
    const struct {
        const char* language;
        const char* expected;
    } cases[] = {
        {"de", "DE.LNG"}, {"De", "DE.LNG"},
        {"fr", "fr.lng"}, {"Fr", "Fr.lng"}, // the exact name first
        {"FR", "FR.lng"},                   // two variants, neither exact: the name as given
        {"nl", "nl.lng"}, {"it", "it.lng"}, // none
    };
    // An exact match of the name wins. Otherwise a single case-insensitive match is used. With
    // several variants and none exact, or with no file at all, the result is the name as given
    // plus ".lng".
    for (const auto& c : cases)
        EXPECT_EQ(ExistingLanguageFile(folder, c.language), folder + "/" + c.expected)
            << c.language;
}

// The language is found from DE.LNG but keeps the lower-case name "de". Its template "at" then
// resolves to At.Lng, which supplies the keys that DE.LNG lacks.
TEST_F(Localization, ALanguageIsReadFromItsFileWhateverItsLetterCase) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    WriteFile(dir.File("DE.LNG"),
              "[Template section]\r\nTemplate=at\r\n[MessageBox]\r\nError=Fehler\r\n");
    WriteFile(dir.File("At.Lng"), "[MessageBox]\r\nWarning=Achtung\r\n");
    // The locale maps to "de" because a file matching it exists, whatever its letter case.
    EXPECT_EQ(LanguageForLocale(folder, "de_DE.UTF-8"), "de");
    TGlobalLocalizer selector(folder);
    selector.SetActiveLanguage("de");
    EXPECT_EQ(selector.ActiveLanguage(), "de");
    EXPECT_EQ(selector.LanguageFile().Template(), "at");
    EXPECT_EQ(selector.LanguageFile().ReadText("MessageBox", "Error", "d"), "Fehler");
    EXPECT_EQ(selector.LanguageFile().ReadText("MessageBox", "Warning", "d"), "Achtung");
}

// The test data folder holds X and Y, each naming the other as template, so a key missing from
// both must end at the default instead of looping.
TEST_F(Localization, FallbackFollowsTemplatesAndStopsAtCycles) {
    TLanguageFile file(DataFile("lang"));
    EXPECT_EQ(file.Language(), "Default");
    file.SetLanguage("X");
    EXPECT_EQ(file.Template(), "Y");
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"a", "x-a"},
        {"b", "y-b"},             // from the template
        {"empty", "from-y"},      // an empty value counts as missing
        {"missing", "<default>"}, // X -> Y -> X: the cycle ends
        {"lines", "one\r\ntwo words\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.ReadText("S", c.key, "<default>"), c.expected) << c.key;
    // ReadValue gives the stored form unchanged, while ReadText decodes it into lines.
    EXPECT_EQ(file.ReadValue("S", "lines", ""), "one,\"two words\",");

    file.SetLanguage("Y");
    EXPECT_EQ(file.Template(), "X");
    EXPECT_EQ(file.ReadText("S", "a", "d"), "x-a");
    // A language without a file has no template, so every read falls back to the default.
    file.SetLanguage("Nowhere");
    EXPECT_EQ(file.Template(), "");
    EXPECT_EQ(file.ReadText("S", "a", "d"), "d");
    // A name containing a path is refused for reading and writing alike, so nothing outside the
    // folder is touched.
    file.SetLanguage("../lang/X"); // names never leave the folder
    EXPECT_EQ(file.ReadText("S", "a", "d"), "d");
    EXPECT_FALSE(file.WriteText("S", "a", "t"));
}

// TranslateConstant uses the language of the most recently created selector that is still alive.
// With no selector it returns the declaration's own text.
TEST_F(Localization, TranslateConstantFollowsTheLastSelector) {
    const std::string folder = DataFile("lang");
    InitLocalization({}, folder);
    EXPECT_EQ(TranslateConstant("MessageBox.Error=Error"), "Error"); // no selector
    EXPECT_EQ(TranslateConstant(""), "");
    {
        TGlobalLocalizer selector(folder);
        EXPECT_EQ(TranslateConstant("MessageBox.Error=Error"), "Error"); // still "Default"
        selector.SetActiveLanguage("Fr");
        EXPECT_EQ(selector.ActiveLanguage(), "Fr");
        EXPECT_EQ(TranslateConstant("MessageBox.Error=Error"), "Erreur");
        EXPECT_EQ(TranslateConstant("MessageBox.mbYes=&Yes"), "&Oui");
        EXPECT_EQ(TranslateConstant("MessageBox.mbNo=&No"), "&No");
        {
            // While a later selector lives, it takes over. When it is destroyed, the earlier one's
            // language, Fr, applies again.
            TGlobalLocalizer later(folder);
            later.SetActiveLanguage("X");
            EXPECT_EQ(TranslateConstant("MessageBox.Error=Error"), "X-Error");
        }
        EXPECT_EQ(TranslateConstant("MessageBox.Error=Error"), "Erreur");
        selector.SetActiveLanguage("Missing"); // no file: nothing happens
        EXPECT_EQ(selector.ActiveLanguage(), "Fr");
    }
    // Once every selector is gone, translation falls back to the declaration's text.
    EXPECT_EQ(TranslateConstant("MessageBox.Error=Error"), "Error");
}

// Listeners are called once per actual change of language. The same function and data pair added
// twice still counts once.
TEST_F(Localization, ActivationReadsLocaleInfoAndCallsListenersOnce) {
    const std::string folder = DataFile("lang");
    TGlobalLocalizer selector(folder);
    int calls = 0;
    const LanguageListenerFn listener = [](void* data, TGlobalLocalizer&) {
        ++*static_cast<int*>(data);
    };
    AddLanguageListener(listener, &calls);
    AddLanguageListener(listener, &calls);
    selector.SetActiveLanguage("Fr");
    EXPECT_EQ(calls, 1);
    const TLocaleInfo& fr = selector.LocaleInfo();
    // The locale values expected here come from the Fr file in the test data folder. Unset or
    // empty entries keep the values already in effect.
    EXPECT_EQ(fr.fontCharset, 204);
    EXPECT_EQ(fr.biDiMode, 1);
    EXPECT_EQ(fr.decimalSeparator, ",");
    EXPECT_EQ(fr.thousandSeparator, ","); // empty value keeps the current setting
    EXPECT_EQ(fr.currencyString, "EUR");
    EXPECT_EQ(fr.longTimeFormat, "HH:mm:ss");
    EXPECT_EQ(fr.shortMonthNames[0], "janv");
    EXPECT_EQ(fr.shortMonthNames[1], "f\xC3\xA9vr");
    // Only the first months are named in the file. Index 3 keeps its previous short name.
    EXPECT_EQ(fr.shortMonthNames[3], "Apr"); // fewer names than months keep the rest

    // Activating the language that is already active calls no listener.
    selector.SetActiveLanguage("Fr"); // same name: nothing
    EXPECT_EQ(calls, 1);
    selector.SetActiveLanguage("Gr");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(selector.LocaleInfo().fontCharset, 161);
    EXPECT_EQ(selector.LocaleInfo().biDiMode, 0);
    // Gr has its additional locale info turned off, so the separator stays at its default.
    EXPECT_EQ(selector.LocaleInfo().decimalSeparator, "."); // additional info is off
    // After removal, a further switch leaves the counter at 2.
    RemoveLanguageListener(listener, &calls);
    selector.SetActiveLanguage("Fr");
    EXPECT_EQ(calls, 2);
    // The selector's list holds the languages found in the data folder.
    EXPECT_EQ(selector.Languages(), (TStrings{"Fr", "Gr", "X", "Y"}));
}

// Points XDG_CONFIG_HOME at a temporary folder, so that the ini file behind the registry key is
// written there. The old value is restored at the end.
TEST_F(Localization, SelectorRemembersItsLanguageOnlyInRegistryMode) {
    TempDir config;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    const std::string folder = DataFile("lang");
    // The registry key \Software\... maps to an ini file with the same relative path under the
    // config folder.
    const std::string remembered = config.File("Software/Tervane.ini");
    {
        TGlobalLocalizer first(folder);
        TGlobalLocalizer second(folder);
        // The first selector created stays the global one while a second exists.
        EXPECT_EQ(GlobalLocalizer(), &first);
        first.Loaded(); // AppIni is not bound: nothing happens
        first.SetActiveLanguage("Gr");
        EXPECT_FALSE(std::filesystem::exists(remembered));

        // In registry mode, Loaded reads the remembered language, and every later switch writes
        // the new one back.
        AppIni().SetUseRegistry(true);
        AppIni().SetRegistryKey("\\Software\\Tervane");
        EXPECT_TRUE(AppIni().WriteString("Options", "Last language", "Fr"));
        second.Loaded();
        EXPECT_EQ(second.ActiveLanguage(), "Fr");
        second.SetActiveLanguage("X");
        EXPECT_EQ(ReadFile(remembered), "[Options]\r\nLast language=X\r\n");
        // The AppIni settings are global, so they are put back here. Otherwise later tests would
        // run in registry mode.
        AppIni().Close();
        AppIni().SetUseRegistry(false);
        AppIni().SetRegistryKey("\\Software");
    }
    // Destroying the selectors clears the global pointer.
    EXPECT_EQ(GlobalLocalizer(), nullptr);
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// Lines starting with "+" add a property and lines starting with "-" remove one. A line with a
// component name before the property applies only to that component, matched in any letter case.
TEST(Localizer, FilterGivesThePropertiesOfEachComponent) {
    const TStrings launcher = {"+Caption", "+Text", "+Hint", "+Lines"};
    const TStrings exceptLabel = {"+Caption", "-Label1.Caption"};
    // "bogus" has no sign and "+" names nothing, so neither adds anything to the results below.
    const TStrings mixed = {"-Hint",          "+Caption",         "+Hint", "+Button1.Hint",
                            "+button1.Glyph", "-BUTTON1.Caption", "bogus", "+",
                            "+Text"};
    const struct {
        const TStrings* filter;
        const char* component;
        TStrings expected;
    } cases[] = {
        {&launcher, "lbHeaderTitle", {"Caption", "Text", "Hint", "Lines"}},
        {&exceptLabel, "Label1", {}},
        {&exceptLabel, "label1", {}},
        {&exceptLabel, "Label2", {"Caption"}},
        {&mixed, "Label2", {"Caption", "Text"}}, // global minus lines win over global plus
        {&mixed, "Button1", {"Text", "Hint", "Glyph"}},
    };
    // For Button1, the global Text is kept, Caption is removed by its own minus line, and Hint and
    // Glyph are added by its own plus lines. The results list the global properties before the
    // component's own ones.
    for (const auto& c : cases)
        EXPECT_EQ(FilterProperties(*c.filter, c.component), c.expected) << c.component;
}

// The first element of the chain is the form, which is left out of the key. The remaining owners
// join with dots before the entry, and an item index is appended last, as in ".3".
TEST(Localizer, KeysFollowTheOwnerChainBelowTheForm) {
    const std::string form = "LauncherMenuAppForm";
    const struct {
        std::vector<std::string> chain;
        const char* entry;
        std::optional<int> item;
        const char* expected;
    } cases[] = {
        {{form, "lbHeaderTitle"}, "Caption", {}, "lbHeaderTitle.Caption"},
        {{form}, "Caption", {}, "Caption"},
        {{form, "ExitAction"}, "Caption", {}, "ExitAction.Caption"},
        {{form, "ButtonsFrame", "Button1"}, "Hint", {}, "ButtonsFrame.Button1.Hint"},
        {{form, "Grid"}, "Columns.Title.Caption", 3, "Grid.Columns.Title.Caption.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalizeKey(c.chain, c.entry, c.item), c.expected);
}

// A switch of the global selector calls every localizer's handler and fires each OnLocalize once.
// Localizers switched on their own affect only themselves.
TEST_F(Localization, SelectorSwitchesEveryLocalizer) {
    const std::string folder = DataFile("lang");
    std::vector<std::string> walks;
    TNewLocalizer one(folder), two(folder);
    one.SetLocalizeHandler([&](TNewLocalizer& l) { walks.push_back("one:" + l.ActiveLanguage()); });
    two.SetLocalizeHandler([&](TNewLocalizer& l) { walks.push_back("two:" + l.ActiveLanguage()); });
    int notified = 0;
    two.SetOnLocalize([&](TNewLocalizer&) { ++notified; });
    EXPECT_EQ(one.ActiveLanguage(), "Default");

    // A language without a file, or the language already active, calls no handler.
    one.SetActiveLanguage("Missing"); // no file: nothing happens
    one.SetActiveLanguage("Default"); // same language: nothing happens
    EXPECT_TRUE(walks.empty());
    {
        TGlobalLocalizer selector(folder);
        selector.SetActiveLanguage("Fr");
        // Both localizers are walked, in the order they were created.
        EXPECT_EQ(walks, (std::vector<std::string>{"one:Fr", "two:Fr"}));
        EXPECT_EQ(notified, 1);
        // A localizer made while a selector exists adopts its language on Loaded.
        TNewLocalizer late(folder);
        late.Loaded(); // takes the selector's language
        EXPECT_EQ(late.ActiveLanguage(), "Fr");
        EXPECT_EQ(late.LanguageFile().ReadText("MessageBox", "Error", ""), "Erreur");
    }
    // With the selector gone, switching one does not move two, which stays on Fr.
    one.SetActiveLanguage("X");
    EXPECT_EQ(walks.back(), "one:X");
    EXPECT_EQ(two.ActiveLanguage(), "Fr");
}

// Only an argument spelled dumpconstants, in any letter case and with a single "-" or "/" prefix,
// turns dump mode on. Without dump mode, registering constants writes no file.
TEST_F(Localization, DumpModeWritesDefaultLngAndKeepsEdits) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    const std::string path = dir.File("Default.lng");
    const std::vector<std::string> noSwitch[] = {
        {"dumpconstants"}, {"-dumpconstantsx"}, {"--dumpconstants"}, {"-log:x"}};
    for (const auto& args : noSwitch) {
        ResetLocalization();
        InitLocalization(args, folder);
        EXPECT_FALSE(DumpMode()) << args.front();
        RegisterLauncherConstants();
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    ResetLocalization();
    InitLocalization(std::vector<std::string>{"-log:x", "/DUMPCONSTANTS"}, folder);
    EXPECT_TRUE(DumpMode());
    RegisterLauncherConstants();
    // The first dump must match the golden file byte for byte.
    EXPECT_EQ(ReadFile(path), ReadFile(DataFile("Default.lng.golden")));

    // Changes the stored text of Error to show that a second dump keeps existing values and does
    // not overwrite them.
    std::string edited = ReadFile(path);
    const std::string from = "\r\nError=Error\r\n";
    edited.replace(edited.find(from), from.size(), "\r\nError=Fehler\r\n");
    WriteFile(path, edited);
    ResetLocalization();
    InitLocalization(std::vector<std::string>{"-DumpConstants"}, folder);
    RegisterLauncherConstants();
    EXPECT_EQ(ReadFile(path), edited);

    TLanguageFile file(folder);
    EXPECT_EQ(file.ReadText("MessageBox", "Error", ""), "Fehler");
    EXPECT_EQ(file.ReadText("MessageBox", "DontAskQuestion", ""), "&Don't ask this question again");
    // The last constant is declared without a section, so it is stored in the default constants
    // section.
    EXPECT_EQ(file.ReadText("String constants section", "OptionsDialog_ListBoxHint", ""),
              SplitConstant(LauncherConstants()[21]).text);
}

// A language file that could not be read is not known: replacing it would lose its other
// sections. Too large a file is unreadable for root as well.
TEST_F(Localization, DumpModeNeverReplacesAFileItCouldNotRead) {
    TempDir dir;
    const std::string path = dir.File("Default.lng");
    const std::string mine = "[Mine]\r\nKeep=me\r\n";
    WriteFile(path, mine);
    // One byte past 256 MiB, that is 268435457 bytes. The resize leaves the first bytes in place,
    // so the file still starts with the Mine section.
    const auto size = (std::uintmax_t{256} << 20) + 1; // over the cap, sparse on disk
    std::filesystem::resize_file(path, size);
    InitLocalization(std::vector<std::string>{"-dumpconstants"}, dir.Path().string());
    RegisterLauncherConstants();
    // Size and first bytes unchanged show that dump mode did not write the file.
    EXPECT_EQ(std::filesystem::file_size(path), size);
    std::string start(mine.size(), '\0');
    std::ifstream(path, std::ios::binary)
        .read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, mine);
}

// Turns UTF-8 test text into the bytes of the given encoding. The encoding passed in decides the
// byte order.
std::string Utf16(std::string_view utf8, TTextEncoding encoding) {
    return EncodeText(utf8, encoding);
}

// Windows Notepad saves "Unicode" language files as UTF-16 with a byte-order mark: they are
// read, and dump mode adds its constants to them in the same encoding, keeping every
// translation.
TEST_F(Localization, DumpModeKeepsUtf16LanguageFiles) {
    for (const TTextEncoding encoding : {TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        ResetLocalization();
        TempDir dir;
        const std::string path = dir.File("Default.lng");
        WriteFile(path, Utf16("[MessageBox]\r\nError=Fehler\xE2\x80\x94\xF0\x9F\x98\x80\r\n"
                              "[Mine]\r\nKeep=\xC3\xA4\xC3\xB6\xC3\xBC\r\n",
                              encoding));
        InitLocalization(std::vector<std::string>{"-dumpconstants"}, dir.Path().string());
        RegisterLauncherConstants();
        const std::string bytes = ReadFile(path);
        // The byte-order mark must survive the dump. Decoding relies on it, which is why this
        // check is an assertion.
        ASSERT_EQ(Utf16MarkOf(bytes), encoding);
        bool lossless = false;
        const std::string text = DecodeUtf16Text(bytes, encoding, &lossless);
        EXPECT_TRUE(lossless);
        EXPECT_NE(text.find("\r\nError=Fehler\xE2\x80\x94\xF0\x9F\x98\x80\r\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("[Mine]\r\nKeep=\xC3\xA4\xC3\xB6\xC3\xBC\r\n"), std::string::npos);
        EXPECT_NE(text.find("DontAskQuestion="), std::string::npos); // the dump added its texts
        // A fresh TLanguageFile reads the UTF-16 file, including the non-ASCII text.
        TLanguageFile file(dir.Path().string());
        EXPECT_EQ(file.ReadText("MessageBox", "Error", ""), "Fehler\xE2\x80\x94\xF0\x9F\x98\x80");
    }
}

// Broken UTF-16 (an unpaired surrogate, an odd last byte) is read as far as it goes and never
// written back.
TEST_F(Localization, DumpModeNeverReplacesBrokenUtf16) {
    // Each array ends in an explicit NUL, and sizeof minus 1 drops only the implicit terminator.
    // That makes the trailing zero byte part of the data.
    static const char le[] = "\xFF\xFE[\0M\0]\0\r\0\n\0a\0=\0\x00\xD8x\0";
    static const char be[] = "\xFE\xFF\0[\0M\0]\0\r\0\n\0a\0=\0x\0";
    for (const std::string& broken :
         {std::string(le, sizeof le - 1), std::string(be, sizeof be - 1)}) {
        ResetLocalization();
        TempDir dir;
        const std::string path = dir.File("Default.lng");
        WriteFile(path, broken);
        InitLocalization(std::vector<std::string>{"-dumpconstants"}, dir.Path().string());
        RegisterLauncherConstants();
        EXPECT_EQ(ReadFile(path), broken);
        // The broken unit is read as a replacement sequence. In the little-endian file it comes
        // before "x", and in the big-endian file it comes after "x", where the odd last byte sits.
        EXPECT_EQ(TLanguageFile(dir.Path().string()).ReadText("M", "a", "none"),
                  broken[0] == '\xFF' ? "\xEF\xBF\xBDx" : "x\xEF\xBF\xBD");
    }
}

// A FIFO in place of a language file is not opened (that would block) and not replaced.
TEST_F(Localization, AFifoAsLanguageFileIsNeitherReadNorReplaced) {
    TempDir dir;
    const std::string path = dir.File("Default.lng");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    InitLocalization(std::vector<std::string>{"-dumpconstants"}, dir.Path().string());
    RegisterLauncherConstants();
    // A read through the FIFO returns at once with the default, which shows the file was never
    // opened for reading.
    EXPECT_EQ(TLanguageFile(dir.Path().string()).ReadText("Mine", "Keep", "default"), "default");
    struct stat info {};
    // The path is still a FIFO, so dump mode did not replace it with a regular file.
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// The full locale name is tried first, then its language part with any territory, encoding or
// modifier removed. If neither names a regular file, the result is Default, as for C, POSIX and
// the empty locale.
TEST(LocaleLanguage, TheMostSpecificFileOfTheLocaleElseDefault) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    WriteFile(dir.File("pt_BR.lng"), "[x]\r\n");
    WriteFile(dir.File("pt.lng"), "[x]\r\n");
    WriteFile(dir.File("de.lng"), "[x]\r\n");
    ASSERT_EQ(mkfifo(dir.File("fr.lng").c_str(), 0600), 0);
    struct Case {
        const char* locale;
        const char* language;
    } const cases[] = {
        {"pt_BR.UTF-8", "pt_BR"},   {"pt_PT.UTF-8", "pt"}, {"pt", "pt"},
        {"de_DE.UTF-8@euro", "de"}, {"de_AT", "de"},       {"en_US.UTF-8", "Default"},
        {"C", "Default"},           {"POSIX", "Default"},  {"", "Default"},
        {"fr_FR.UTF-8", "Default"}, // a FIFO is no language file
        {"../pt", "Default"},       // no path of the locale becomes a file name
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageForLocale(folder, c.locale), c.language) << c.locale;
}

// Read-only and unreadable language files stay as they are (run as an unprivileged user:
// root may read and write any file).
TEST_F(Localization, DumpModeLeavesReadOnlyAndUnreadableFiles) {
    // Mode 0444 makes the file read-only and mode 0000 makes it unreadable. Both are checked under
    // a user without root rights.
    for (const unsigned mode : {0444u, 0000u}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        // The unprivileged user must be able to reach the folder. Otherwise the run would fail
        // before reaching the file.
        test::OpenToEveryone(dir.Path());
        const std::string path = dir.File("Default.lng");
        const std::string mine = "[Mine]\r\nKeep=me\r\n";
        WriteFile(path, mine);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const auto run = test::RunUnprivileged([&] {
            ResetLocalization();
            InitLocalization(std::vector<std::string>{"-dumpconstants"}, dir.Path().string());
            RegisterLauncherConstants();
            return std::string("done");
        });
        // When the run could not drop privileges, the test is skipped, since root would bypass the
        // modes.
        if (!run.ran)
            GTEST_SKIP() << run.output;
        EXPECT_EQ(run.output, "done");
        EXPECT_EQ(ReadFile(path), mine);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The permission bits must be exactly as set, so dump mode did not change the mode either.
        EXPECT_EQ(info.st_mode & 07777u, mode);
    }
}

// Each text goes through WriteText and then back through ReadText from the disk.
TEST_F(Localization, WriteTextRoundTripsThroughTheFile) {
    TempDir dir;
    TLanguageFile file(dir.Path().string());
    const std::string texts[] = {"plain", "two\r\nlines", "with \"quotes\", commas", "\r\n", ""};
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_TRUE(file.WriteText("Form", "Key" + std::to_string(i), texts[i]));
    // Dropping the cache makes the reads below parse the file as written, not the values kept in
    // memory.
    ClearLanguageFileCache(); // read back from the disk
    EXPECT_EQ(file.ReadText("Form", "Key0", "d"), "plain");
    EXPECT_EQ(file.ReadText("Form", "Key1", "d"), "two\r\nlines");
    EXPECT_EQ(file.ReadText("Form", "Key2", "d"), "with \"quotes\", commas");
    // A single line break is stored as a pair of quotes and decodes to an empty text. An empty
    // text stores nothing, so the default comes back.
    EXPECT_EQ(file.ReadText("Form", "Key3", "d"), "");  // one line break reads back empty
    EXPECT_EQ(file.ReadText("Form", "Key4", "d"), "d"); // an empty text reads back missing
    // Erasing "form" removes the section "Form", so section names match in any letter case.
    file.EraseSection("form");
    EXPECT_EQ(file.ReadText("Form", "Key0", "d"), "d");

    // The earlier writes created Default.lng as a regular file, so a folder of that name cannot be
    // created under it.
    TLanguageFile blocked(dir.File("Default.lng/sub")); // a parent is a regular file
    EXPECT_FALSE(blocked.WriteText("Form", "Key", "x"));
    // A line break in a section or key would split the line in the file. Such writes are refused,
    // and no key "Two" is left behind.
    EXPECT_FALSE(file.WriteText("Form", "Two\r\nlines", "x")); // names stay on one line
    EXPECT_FALSE(file.WriteText("Form\n[Other]", "Key", "x"));
    EXPECT_EQ(file.ReadText("Form", "Two", "d"), "d");
}

} // namespace
} // namespace lumora
