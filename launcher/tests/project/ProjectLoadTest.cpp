/*
 * Tests how TAutoRunProject loads autorun.inf: the defaults when the file is missing, how numbers,
 * booleans, colours, enumerations, strings, fonts, collections, actions and viewers are read, both
 * file encodings, which values are reported as problems, and the log lines written while reading.
 * ProjectLoad registers the action types before each test. Its LoadText writes the text to a fresh
 * temporary disc and loads a fresh project, replacing both from the previous call, so a returned
 * reference lasts only until the next call. ProjectLog adds a log file that is on during each test
 * and off afterwards.
 */
#include "TempDisc.h"
#include "project/ProjectReader.h"
#include "project/WizardProject.h"
#include "support/ConfigUtils.h"
#include "support/LauncherLogging.h"
#include "support/Utf16Text.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace lumora {
namespace {

using test::ReadWholeFile;
using test::TempDisc;

class ProjectLoad : public ::testing::Test {
  protected:
    // Registration lets the Type keys of items be turned into action objects; without it a load
    // stops at the first item with a Type.
    void SetUp() override { RegisterLauncherActionTypes(); }

    // Loads the given autorun.inf text from a fresh disc folder.
    TAutoRunProject& LoadText(const std::string& text) {
        disc_ = std::make_unique<TempDisc>();
        disc_->Write("autorun.inf", text);
        project_ = std::make_unique<TAutoRunProject>();
        project_->SetBaseFolder(disc_->Path());
        project_->Load();
        return *project_;
    }

    std::unique_ptr<TempDisc> disc_;
    std::unique_ptr<TAutoRunProject> project_;
};

std::string Info(const std::string& lines) {
    // The section header ends with a lone LF, which the reader accepts like CR LF.
    return "[Lumora Info]\n" + lines;
}

// No file means no problem: every property keeps its default, and GetWindowTitle is empty because
// neither the label nor WindowTitle is set.
TEST_F(ProjectLoad, MissingFileLeavesEveryDefault) {
    TempDisc disc;
    TAutoRunProject project;
    project.SetBaseFolder(disc.Path());
    project.Load();
    EXPECT_EQ(project.BaseFolder(), disc.Path());
    EXPECT_EQ(project.StartingItems().Count(), 0u);
    EXPECT_EQ(project.MenuEntries().Count(), 0u);
    EXPECT_FALSE(project.HasMenu());
    EXPECT_EQ(project.CDIconIndex(), 0);
    EXPECT_EQ(project.CDIconFile(), "");
    EXPECT_EQ(project.CDTitle(), "");
    EXPECT_EQ(project.WindowWidth(), 0);
    EXPECT_EQ(project.WindowHeight(), 0);
    EXPECT_EQ(project.WindowColor(), 0x20000000);
    EXPECT_TRUE(project.ShowWindowBorder());
    EXPECT_TRUE(project.ShowWindowHeader());
    EXPECT_EQ(project.HeaderTitle(), "");
    EXPECT_EQ(project.WindowTitle(), "");
    EXPECT_EQ(project.TextColor(), clDefault);
    EXPECT_FALSE(project.AllowWindowResize());
    EXPECT_EQ(project.BackgroundPictureStyle(), TWallpaperDrawStyle::wdStretch);
    EXPECT_EQ(project.BackgroundPictureRelativeFileName(), "");
    EXPECT_EQ(project.CustomTextFont(), DefaultTextFont());
    EXPECT_FALSE(project.UseCustomTextFont());
    EXPECT_EQ(project.HeaderTextColor(), clDefault);
    EXPECT_EQ(project.HeaderBackColor(), clDefault);
    EXPECT_FALSE(project.UseCustomHeaderFont());
    EXPECT_EQ(project.CustomHeaderFont(), DefaultHeaderFont());
    EXPECT_EQ(project.CustomMenuButtonsFont(), DefaultMenuButtonsFont());
    EXPECT_FALSE(project.UseCustomMenuButtonsFont());
    EXPECT_TRUE(project.ShowBrowseCDButton());
    EXPECT_TRUE(project.ShowExitButton());
    EXPECT_EQ(project.Viewers().Count(), 0u);
    EXPECT_EQ(project.GetWindowTitle(), "");
}

// The text and button fonts are identical, and the header font is the text font plus bold. Colour
// is compared as the bit pattern of an unsigned constant cast to TColor.
TEST(DefaultFonts, AreTahomaEightPointInWindowText) {
    for (const TAutoRunFont* font : {&DefaultTextFont(), &DefaultMenuButtonsFont()}) {
        EXPECT_EQ(font->Name, "Tahoma");
        EXPECT_EQ(font->Size, 8);
        EXPECT_EQ(font->Color, static_cast<TColor>(0xFF000008u));
        EXPECT_EQ(font->CharSet, 1);
        EXPECT_TRUE(font->Style.Empty());
    }
    TAutoRunFont bold = DefaultTextFont();
    bold.Style.Include(TFontStyle::fsBold);
    EXPECT_EQ(DefaultHeaderFont(), bold);
}

// Booleans are read as integers: 0 is false and any other integer, even -1, is true. Words and
// empty values are no integers, so they leave the default: ShowExitButton=False stays true and
// AllowWindowResize=True stays false. Hex with "0x" or "$" counts, and blanks around key and value
// are trimmed.
TEST_F(ProjectLoad, BooleansAreReadAsNumbers) {
    using Getter = bool (TAutoRunProject::*)() const;
    struct Case {
        const char* line;
        Getter get;
        bool expected;
    } const cases[] = {
        {"ShowExitButton=False", &TAutoRunProject::ShowExitButton, true},
        {"ShowExitButton=0", &TAutoRunProject::ShowExitButton, false},
        {"ShowExitButton=2", &TAutoRunProject::ShowExitButton, true},
        {"ShowExitButton=-1", &TAutoRunProject::ShowExitButton, true},
        {"ShowExitButton=", &TAutoRunProject::ShowExitButton, true},
        {"ShowBrowseCDButton=0x0", &TAutoRunProject::ShowBrowseCDButton, false},
        {"ShowBrowseCDButton=$0", &TAutoRunProject::ShowBrowseCDButton, false},
        {"ShowWindowBorder = 0 ", &TAutoRunProject::ShowWindowBorder, false},
        {"ShowWindowHeader=0", &TAutoRunProject::ShowWindowHeader, false},
        {"AllowWindowResize=1", &TAutoRunProject::AllowWindowResize, true},
        {"AllowWindowResize=True", &TAutoRunProject::AllowWindowResize, false},
        {"AllowWindowResize=yes", &TAutoRunProject::AllowWindowResize, false},
        {"UseCustomTextFont=1", &TAutoRunProject::UseCustomTextFont, true},
        {"UseCustomHeaderFont=7", &TAutoRunProject::UseCustomHeaderFont, true},
        {"UseCustomMenuButtonsFont=1", &TAutoRunProject::UseCustomMenuButtonsFont, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ((LoadText(Info(c.line)).*c.get)(), c.expected) << c.line;
}

// Integers are 32-bit signed and may be decimal or hex with "$", "0x" or "0X". Hex above
// 0x7FFFFFFF wraps: $FF000005 is 4278190085 - 4294967296 = -16777211. Decimal 2147483648 overflows
// and falls back to 0, as do "0x", "1F" and "500px". Colour names are not understood.
TEST_F(ProjectLoad, IntegersAndColours) {
    using Getter = std::int32_t (TAutoRunProject::*)() const;
    struct Case {
        const char* line;
        Getter get;
        std::int32_t expected;
    } const cases[] = {
        {"WindowColor=0x00FF0000", &TAutoRunProject::WindowColor, 0x00FF0000},
        {"WindowColor=$00FF0000", &TAutoRunProject::WindowColor, 0x00FF0000},
        {"WindowColor=16711680", &TAutoRunProject::WindowColor, 0x00FF0000},
        {"TextColor=-16777211", &TAutoRunProject::TextColor, -16777211},
        {"TextColor=$FF000005", &TAutoRunProject::TextColor, -16777211},
        {"HeaderTextColor=0XFF00000F", &TAutoRunProject::HeaderTextColor, -16777201},
        {"HeaderBackColor=clRed", &TAutoRunProject::HeaderBackColor, clDefault},
        {"HeaderBackColor=", &TAutoRunProject::HeaderBackColor, clDefault},
        {"WindowWidth=600", &TAutoRunProject::WindowWidth, 600},
        {"WindowWidth=$1F", &TAutoRunProject::WindowWidth, 31},
        {"WindowWidth=0x1F", &TAutoRunProject::WindowWidth, 31},
        {"WindowWidth=0x", &TAutoRunProject::WindowWidth, 0},
        {"WindowWidth=1F", &TAutoRunProject::WindowWidth, 0},
        {"WindowWidth=2147483648", &TAutoRunProject::WindowWidth, 0},
        {"WindowWidth=-5", &TAutoRunProject::WindowWidth, -5},
        {"WindowHeight=500px", &TAutoRunProject::WindowHeight, 0},
        {"WindowHeight= 480 ", &TAutoRunProject::WindowHeight, 480},
    };
    for (const auto& c : cases)
        EXPECT_EQ((LoadText(Info(c.line)).*c.get)(), c.expected) << c.line;
}

// Section and key names ignore case and trimmed blanks or tabs. The value runs from the first "="
// and keeps quotes. A lone CR ends a line, and the last duplicate key wins. Comments, keys before
// any section and lines without "=" give nothing. When [Lumora Info] repeats after another
// section, the key from its first occurrence is not read.
TEST_F(ProjectLoad, StringsAndTheFileDialect) {
    struct Case {
        const char* text;
        const char* headerTitle;
    } const cases[] = {
        {"[Lumora Info]\nHeaderTitle=Welcome", "Welcome"},
        {"  [  LUMORA INFO  ]  \n   headertitle   =   Welcome aboard   \n", "Welcome aboard"},
        {"[lumora info]\r\nHeaderTitle=a=b\r\n", "a=b"},
        {"[Lumora Info]\rHeaderTitle=\"quoted\"\r", "\"quoted\""},
        {"[Lumora Info]\nHeaderTitle=first\nHeaderTitle=last", "last"},
        {"[Lumora Info]\nHeaderTitle=early\n[Other]\n[Lumora Info]\nWindowTitle=x", ""},
        {"[Lumora Info]\n;HeaderTitle=comment\n", ""},
        {"HeaderTitle=before any section\n[Lumora Info]", ""},
        {"[Lumora Info]\nHeaderTitle=", ""},
        {"[Lumora Info]\nHeaderTitle\n", ""},
        {"[Lumora Info]\n\tHeaderTitle\t=\tTabbed\t\n", "Tabbed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadText(c.text).HeaderTitle(), c.headerTitle) << c.text;
}

TEST_F(ProjectLoad, WindowsTextIsReadAsWindows1252) {
    // One byte that is not UTF-8 makes the whole file read as Windows-1252. The valid two-byte
    // sequence in HeaderTitle is then taken byte by byte and becomes two characters, four bytes of
    // UTF-8.
    auto& project = LoadText("[autorun]\nlabel=Caf\xE9\n[Lumora Info]\nHeaderTitle=\xC2\xBB\n");
    EXPECT_EQ(project.CDTitle(), "Caf\xC3\xA9");
    EXPECT_EQ(project.HeaderTitle(), "\xC3\x82\xC2\xBB");
}

// What Windows Notepad saves as "Unicode" (UTF-16 with a byte-order mark) reads as the same file.
TEST_F(ProjectLoad, Utf16FilesOfBothByteOrders) {
    // The title holds a four-byte UTF-8 sequence, which UTF-16 must store as a surrogate pair, so
    // both byte orders are tested across pairs.
    const std::string text = "[autorun]\r\nlabel=Caf\xC3\xA9\r\n[Lumora Info]\r\n"
                             "HeaderTitle=\xE2\x82\xAC \xF0\x9F\x92\xBF\r\n";
    for (const TTextEncoding encoding : {TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
        auto& project = LoadText(EncodeText(text, encoding));
        EXPECT_EQ(project.CDTitle(), "Caf\xC3\xA9");
        EXPECT_EQ(project.HeaderTitle(), "\xE2\x82\xAC \xF0\x9F\x92\xBF");
    }
}

// A FIFO named autorun.inf is never opened (the open would wait for a writer for ever): the
// disc reads as one without the file.
TEST_F(ProjectLoad, AFifoAsAutorunInfIsNotOpened) {
    TempDisc disc;
    // A FIFO with no writer would block an ordinary open.
    ASSERT_EQ(mkfifo((disc / "autorun.inf").c_str(), 0600), 0);
    TAutoRunProject project;
    project.SetBaseFolder(disc.Path());
    project.Load();
    EXPECT_FALSE(project.HasMenu());
    EXPECT_EQ(project.HeaderTitle(), "");
}

// Only the exact enumeration names are accepted, in any letter case. Numbers, empty values,
// partial names and near names all give the default wdStretch, and the file name beside the style
// is read either way.
TEST_F(ProjectLoad, EnumerationsByNameWithoutRegardToCase) {
    struct Case {
        const char* value;
        TWallpaperDrawStyle expected;
    } const cases[] = {
        {"wdCenter", TWallpaperDrawStyle::wdCenter}, {"WDTILE", TWallpaperDrawStyle::wdTile},
        {"wdtile", TWallpaperDrawStyle::wdTile},     {"wdStretch", TWallpaperDrawStyle::wdStretch},
        {"wdTiled", TWallpaperDrawStyle::wdStretch}, {"0", TWallpaperDrawStyle::wdStretch},
        {"", TWallpaperDrawStyle::wdStretch},        {"Center", TWallpaperDrawStyle::wdStretch},
    };
    for (const auto& c : cases) {
        auto& project = LoadText(Info(std::string("BackgroundPictureStyle=") + c.value +
                                      "\nBackgroundPictureRelativeFileName=back.jpg"));
        EXPECT_EQ(project.BackgroundPictureStyle(), c.expected) << c.value;
        EXPECT_EQ(project.BackgroundPictureRelativeFileName(), "back.jpg");
    }
}

// A comma splits off the index only when an integer follows it, so "a,b.ico" is all file name. A
// file found on the disc is joined to the disc path with backslashes turned into slashes and the
// letter case taken from the disc. A file that is not found is kept as written. The label doubles
// as the window title when WindowTitle is empty.
TEST_F(ProjectLoad, IconAndLabelOfTheAutorunSection) {
    struct Case {
        const char* icon;
        std::string expectedFile; // relative to the disc unless it starts with "="
        std::int32_t expectedIndex;
    } const cases[] = {
        {"SHELL32.DLL,-154", "=SHELL32.DLL", -154},
        {"shell32.dll", "=shell32.dll", 0},
        {"disc.ico", "disc.ico", 0},
        {"a,b.ico", "a,b.ico", 0},
        {"icons\\DISC.ICO,2", "Icons/disc.ico", 2},
        {"", "=", 0},
    };
    for (const auto& c : cases) {
        disc_ = std::make_unique<TempDisc>();
        disc_->Write("Icons/disc.ico", "ico");
        disc_->Write("autorun.inf",
                     std::string("[AutoRun]\nicon=") + c.icon + "\nlabel=Tervane T10\n");
        TAutoRunProject project;
        project.SetBaseFolder(disc_->Path());
        project.Load();
        const std::string expected =
            c.expectedFile.starts_with('=') ? c.expectedFile.substr(1) : *disc_ / c.expectedFile;
        EXPECT_EQ(project.CDIconFile(), expected) << c.icon;
        EXPECT_EQ(project.CDIconIndex(), c.expectedIndex) << c.icon;
        EXPECT_EQ(project.CDTitle(), "Tervane T10");
        EXPECT_EQ(project.GetWindowTitle(), "Tervane T10");
    }
    // When WindowTitle is set, it wins over the label.
    EXPECT_EQ(LoadText("[autorun]\nlabel=Disc\n[Lumora Info]\nWindowTitle=Menu").GetWindowTitle(),
              "Menu");
}

// Members missing from the file still exist up to the count: entry 2 has an empty title and no
// items, and an item without Type has a null action. Type names ignore case ("openurl"). Every
// object links back to its owner, and starting items belong to no entry.
TEST_F(ProjectLoad, CollectionsReadTheirCountOfMembers) {
    auto& project = LoadText(Info("MenuEntries.Count=3\n"
                                  "MenuEntries.1.Title=One\n"
                                  "MenuEntries.1.ShortDescription=First entry\n"
                                  "MenuEntries.1.Items.Count=2\n"
                                  "MenuEntries.1.Items.1.Type=openurl\n"
                                  "MenuEntries.1.Items.1.Action.URL=http://example.com/\n"
                                  "MenuEntries.1.Items.2.Type=Exit\n"
                                  "MenuEntries.3.Title=Three\n"
                                  "MenuEntries.3.Items.Count=1\n"
                                  "StartingItems.Count=1\n"));
    ASSERT_EQ(project.MenuEntries().Count(), 3u);
    const auto& first = project.MenuEntries().Item(0);
    EXPECT_EQ(first.Title(), "One");
    EXPECT_EQ(first.ShortDescription(), "First entry");
    ASSERT_EQ(first.Items().Count(), 2u);
    const auto* url = dynamic_cast<const TAutoRunOpenURLAction*>(first.Items().Item(0).Action());
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->URL(), "http://example.com/");
    EXPECT_NE(dynamic_cast<const TAutoRunExitAction*>(first.Items().Item(1).Action()), nullptr);
    EXPECT_EQ(project.MenuEntries().Item(1).Title(), "");
    EXPECT_EQ(project.MenuEntries().Item(1).Items().Count(), 0u);
    EXPECT_EQ(project.MenuEntries().Item(2).Title(), "Three");
    ASSERT_EQ(project.MenuEntries().Item(2).Items().Count(), 1u);
    EXPECT_EQ(project.MenuEntries().Item(2).Items().Item(0).Action(), nullptr);
    ASSERT_EQ(project.StartingItems().Count(), 1u);
    EXPECT_EQ(project.StartingItems().Item(0).Action(), nullptr);
    EXPECT_TRUE(project.HasMenu());

    // Back references: action -> item -> collection -> entry and project.
    const TAutoRunAction* action = first.Items().Item(0).Action();
    EXPECT_EQ(action->Owner(), &first.Items().Item(0));
    EXPECT_EQ(action->Project(), &project);
    EXPECT_EQ(action->BaseFolder(), disc_->Path());
    EXPECT_EQ(first.Items().Entry(), &first);
    EXPECT_EQ(project.StartingItems().Entry(), nullptr);
}

TEST_F(ProjectLoad, CountsThatReadNoMembers) {
    struct Case {
        const char* count;
        std::size_t expected;
    } const cases[] = {
        {"-1", 0}, {"0", 0}, {"", 0}, {"two", 0}, {"$2", 2}, {"100000", 256}, {"2147483647", 256},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadText(Info(std::string("MenuEntries.Count=") + c.count)).MenuEntries().Count(),
                  c.expected)
            << c.count;
    }
}

// WindowState needs its full "st" name in any letter case, so "Maximized" leaves stNormal.
// GetDisplayText puts the verb in brackets, then the file, the parameters, and the state in
// parentheses.
TEST_F(ProjectLoad, ActionProperties) {
    auto& project = LoadText(Info("StartingItems.Count=4\n"
                                  "StartingItems.1.Type=OPENDOCUMENT\n"
                                  "StartingItems.1.Action.FileName=docs\\manual.pdf\n"
                                  "StartingItems.1.Action.Parameters=/s\n"
                                  "StartingItems.1.Action.WindowState=stmaximized\n"
                                  "StartingItems.1.Action.Verb=print\n"
                                  "StartingItems.2.Type=OpenDocument\n"
                                  "StartingItems.2.Action.WindowState=Maximized\n"
                                  "StartingItems.3.Type=OpenFolder\n"
                                  "StartingItems.3.Action.Folder=Drivers\n"
                                  "StartingItems.4.Type=browsecd\n"));
    ASSERT_EQ(project.StartingItems().Count(), 4u);
    const auto* doc =
        dynamic_cast<const TAutoRunOpenDocumentAction*>(project.StartingItems().Item(0).Action());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->FileName(), "docs\\manual.pdf");
    EXPECT_EQ(doc->Parameters(), "/s");
    EXPECT_EQ(doc->WindowState(), TAutorunWindowState::stMaximized);
    EXPECT_EQ(doc->Verb(), "print");
    EXPECT_EQ(doc->GetDisplayText(), "[print] docs\\manual.pdf /s (maximized)");
    const auto* plain =
        dynamic_cast<const TAutoRunOpenDocumentAction*>(project.StartingItems().Item(1).Action());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->FileName(), "");
    EXPECT_EQ(plain->WindowState(), TAutorunWindowState::stNormal);
    const auto* folder =
        dynamic_cast<const TAutoRunOpenFolderAction*>(project.StartingItems().Item(2).Action());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Folder(), "Drivers");
    EXPECT_NE(dynamic_cast<const TAutoRunBrowseCDAction*>(project.StartingItems().Item(3).Action()),
              nullptr);
}

// Reading stops at the unknown type "Run" with an EAutoRunError. The starting item, entry 1 and
// its first item (with a null action) are kept, and the second entry and item are never reached.
// The label and WindowWidth are still at their defaults, so they are read after the menu entries.
TEST_F(ProjectLoad, UnknownActionTypeStopsTheLoadKeepingWhatWasRead) {
    disc_ = std::make_unique<TempDisc>();
    disc_->Write("autorun.inf", "[autorun]\nlabel=Disc\n[Lumora Info]\n"
                                "StartingItems.Count=1\nStartingItems.1.Type=Exit\n"
                                "MenuEntries.Count=2\nMenuEntries.1.Title=One\n"
                                "MenuEntries.1.Items.Count=2\n"
                                "MenuEntries.1.Items.1.Type=Run\n"
                                "MenuEntries.1.Items.2.Type=Exit\n"
                                "MenuEntries.2.Title=Two\n"
                                "WindowWidth=600\n");
    TAutoRunProject project;
    project.SetBaseFolder(disc_->Path());
    try {
        project.Load();
        // FAIL is fatal, so the test stops here if Load does not throw.
        FAIL() << "no error raised";
    } catch (const EAutoRunError& error) {
        EXPECT_STREQ(error.what(), "Unknown autorun action");
    }
    ASSERT_EQ(project.StartingItems().Count(), 1u);
    EXPECT_NE(project.StartingItems().Item(0).Action(), nullptr);
    ASSERT_EQ(project.MenuEntries().Count(), 1u);
    EXPECT_EQ(project.MenuEntries().Item(0).Title(), "One");
    ASSERT_EQ(project.MenuEntries().Item(0).Items().Count(), 1u);
    EXPECT_EQ(project.MenuEntries().Item(0).Items().Item(0).Action(), nullptr);
    EXPECT_EQ(project.CDTitle(), "");
    EXPECT_EQ(project.WindowWidth(), 0);
}

// Font keys are read only when UseCustomTextFont is a non-zero integer; a missing or 0 switch
// leaves the default font. The style list lacks its closing bracket, which is the form that reads.
TEST_F(ProjectLoad, FontsAreReadOnlyWhenTheirUseKeyIsTrue) {
    const std::string keys = "CustomTextFont.Name=Arial\nCustomTextFont.Size=12\n"
                             "CustomTextFont.Color=255\nCustomTextFont.CharSet=204\n"
                             "CustomTextFont.Style=[fsBold,fsItalic\n";
    EXPECT_EQ(LoadText(Info("UseCustomTextFont=0\n" + keys)).CustomTextFont(), DefaultTextFont());
    EXPECT_EQ(LoadText(Info(keys)).CustomTextFont(), DefaultTextFont());

    const TAutoRunFont& font = LoadText(Info("UseCustomTextFont=1\n" + keys)).CustomTextFont();
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size, 12);
    EXPECT_EQ(font.Color, 255);
    EXPECT_EQ(font.CharSet, 204);
    EXPECT_TRUE(font.Style.Contains(TFontStyle::fsBold));
    EXPECT_TRUE(font.Style.Contains(TFontStyle::fsItalic));
    EXPECT_FALSE(font.Style.Contains(TFontStyle::fsUnderline));
}

// Sizes of 0 or below become 1, and a non-number keeps the default. Style drops its first
// character, whatever it is, and reads comma-separated names, ignoring case and blanks. It falls
// back whole on a closing "]", an unknown name, a trailing comma, or a name that lost its first
// letter. CharSet keeps its low byte: 300 becomes 44.
TEST_F(ProjectLoad, FontSubKeyValues) {
    auto styles = [](std::initializer_list<TFontStyle> list) {
        TFontStyles s;
        for (auto style : list)
            s.Include(style);
        return s;
    };
    const TFontStyles bold = styles({TFontStyle::fsBold});
    struct Case {
        const char* lines;
        std::function<void(TAutoRunFont&)> change; // applied to the default header font
    } const cases[] = {
        {"CustomHeaderFont.Size=0", [](TAutoRunFont& f) { f.Size = 1; }},
        {"CustomHeaderFont.Size=-3", [](TAutoRunFont& f) { f.Size = 1; }},
        {"CustomHeaderFont.Size=big", [](TAutoRunFont&) {}},
        {"CustomHeaderFont.Style=[fsBold,fsItalic",
         [&](TAutoRunFont& f) {
             f.Style = styles({TFontStyle::fsBold, TFontStyle::fsItalic});
         }},
        {"CustomHeaderFont.Style=[fsItalic,fsBold]", [](TAutoRunFont&) {}},
        {"CustomHeaderFont.Style=[fsUnderline,fsShadow", [](TAutoRunFont&) {}},
        {"CustomHeaderFont.Style=[ fsunderline , FSSTRIKEOUT ",
         [&](TAutoRunFont& f) {
             f.Style = styles({TFontStyle::fsUnderline, TFontStyle::fsStrikeOut});
         }},
        {"CustomHeaderFont.Style=[", [](TAutoRunFont& f) { f.Style = TFontStyles(); }},
        {"CustomHeaderFont.Style=", [](TAutoRunFont&) {}},
        {"CustomHeaderFont.Style=[fsItalic,", [](TAutoRunFont&) {}},
        {"CustomHeaderFont.Style=fsItalic", [&](TAutoRunFont&) {}},
        {"CustomHeaderFont.Style=xfsItalic",
         [&](TAutoRunFont& f) { f.Style = styles({TFontStyle::fsItalic}); }},
        {"CustomHeaderFont.Style=\xAB"
         "fsItalic",
         [&](TAutoRunFont& f) { f.Style = styles({TFontStyle::fsItalic}); }},
        {"CustomHeaderFont.Name=", [](TAutoRunFont& f) { f.Name = ""; }},
        {"CustomHeaderFont.Color=$FF000012",
         [](TAutoRunFont& f) { f.Color = static_cast<TColor>(0xFF000012u); }},
        {"CustomHeaderFont.CharSet=0", [](TAutoRunFont& f) { f.CharSet = 0; }},
        {"CustomHeaderFont.CharSet=300", [](TAutoRunFont& f) { f.CharSet = 44; }},
    };
    // Each case's expectation starts from the header default, which is bold, so "no change" means
    // bold is kept.
    EXPECT_EQ(DefaultHeaderFont().Style, bold);
    for (const auto& c : cases) {
        TAutoRunFont expected = DefaultHeaderFont();
        c.change(expected);
        const auto& project = LoadText(Info(std::string("UseCustomHeaderFont=1\n") + c.lines));
        EXPECT_EQ(project.CustomHeaderFont(), expected) << c.lines;
        EXPECT_EQ(project.CustomTextFont(), DefaultTextFont());
        EXPECT_EQ(project.CustomMenuButtonsFont(), DefaultMenuButtonsFont());
    }
    const auto& buttons = LoadText(Info("UseCustomMenuButtonsFont=1\n"
                                        "CustomMenuButtonsFont.Name=Verdana\n"
                                        "CustomMenuButtonsFont.Style=[fsUnderline"));
    EXPECT_EQ(buttons.CustomMenuButtonsFont().Name, "Verdana");
    EXPECT_EQ(buttons.CustomMenuButtonsFont().Style, styles({TFontStyle::fsUnderline}));
}

// Each viewer reads only the keys of its action: vaInstall reads the Install keys, vaOpenWeb reads
// only OpenUrl, and vaNone reads NoneOption. An unknown action name becomes vaCheckOnline and
// reads none of them. Viewer 5 has no keys and keeps every default.
TEST_F(ProjectLoad, ViewersReadTheKeysOfTheirAction) {
    auto& project = LoadText(Info("Viewers.Count=5\n"
                                  "Viewers.1.Extension=pdf\n"
                                  "Viewers.1.Action=vaInstall\n"
                                  "Viewers.1.InstallShowPrompt=0\n"
                                  "Viewers.1.InstallPrompt=\"a, b\",c  d,\n"
                                  "Viewers.1.InstallFileName=Reader\\setup.exe\n"
                                  "Viewers.1.InstallParameters=/q\n"
                                  "Viewers.1.InstallWindowState=stHidden\n"
                                  "Viewers.1.InstallVerb=open\n"
                                  "Viewers.1.OpenUrl=http://ignored/\n"
                                  "Viewers.1.NoneOption=nbNone\n"
                                  "Viewers.2.Extension=doc\n"
                                  "Viewers.2.Action=VAOPENWEB\n"
                                  "Viewers.2.OpenUrl=http://example.com/viewer\n"
                                  "Viewers.2.InstallFileName=ignored.exe\n"
                                  "Viewers.3.Extension=xls\n"
                                  "Viewers.3.Action=vaNone\n"
                                  "Viewers.3.NoneOption=nbDefault\n"
                                  "Viewers.4.Extension=ppt\n"
                                  "Viewers.4.Action=vaSomething\n"
                                  "Viewers.4.InstallFileName=ignored.exe\n"
                                  "Viewers.4.NoneOption=nbNone\n"));
    ASSERT_EQ(project.Viewers().Count(), 5u);
    const TAutoViewer& install = project.Viewers().Item(0);
    EXPECT_EQ(install.Extension(), "pdf");
    EXPECT_EQ(install.Action(), TAutoViewerAction::vaInstall);
    EXPECT_FALSE(install.InstallShowPrompt());
    // The prompt is a list, joined with CR LF: "a, b" stays whole in quotes, the double blank
    // makes no empty line, and the trailing comma adds a last empty item.
    EXPECT_EQ(install.InstallPrompt(), "a, b\r\nc\r\nd\r\n");
    EXPECT_EQ(install.InstallFileName(), "Reader\\setup.exe");
    EXPECT_EQ(install.InstallParameters(), "/q");
    EXPECT_EQ(install.InstallWindowState(), TAutorunWindowState::stHidden);
    EXPECT_EQ(install.InstallVerb(), "open");
    EXPECT_EQ(install.OpenUrl(), "");
    EXPECT_EQ(install.NoneBehaviour(), TAutoViewerNoneBehaviour::nbShowOpenWith);
    EXPECT_EQ(install.Collection(), &project.Viewers());

    const TAutoViewer& web = project.Viewers().Item(1);
    EXPECT_EQ(web.Action(), TAutoViewerAction::vaOpenWeb);
    EXPECT_EQ(web.OpenUrl(), "http://example.com/viewer");
    EXPECT_EQ(web.InstallFileName(), "");
    EXPECT_TRUE(web.InstallShowPrompt());

    const TAutoViewer& none = project.Viewers().Item(2);
    EXPECT_EQ(none.Action(), TAutoViewerAction::vaNone);
    EXPECT_EQ(none.NoneBehaviour(), TAutoViewerNoneBehaviour::nbDefault);

    const TAutoViewer& fallback = project.Viewers().Item(3);
    EXPECT_EQ(fallback.Action(), TAutoViewerAction::vaCheckOnline);
    EXPECT_EQ(fallback.InstallFileName(), "");
    EXPECT_EQ(fallback.NoneBehaviour(), TAutoViewerNoneBehaviour::nbShowOpenWith);

    const TAutoViewer& empty = project.Viewers().Item(4);
    EXPECT_EQ(empty.Extension(), "");
    EXPECT_EQ(empty.Action(), TAutoViewerAction::vaCheckOnline);
    EXPECT_EQ(empty.InstallWindowState(), TAutorunWindowState::stNormal);
    EXPECT_TRUE(empty.InstallShowPrompt());
    EXPECT_EQ(empty.InstallPrompt(), "");
}

// Quoted text keeps its blanks, unquoted text splits at each blank, and "" inside quotes is one
// double quote.
TEST_F(ProjectLoad, InstallPromptValues) {
    struct Case {
        const char* line;
        const char* expected;
    } const cases[] = {
        {"", ""},
        {"Viewers.1.InstallPrompt=", ""},
        {"Viewers.1.InstallPrompt=\"Install the reader?\"", "Install the reader?"},
        {"Viewers.1.InstallPrompt=\"Line one\",\"Line two\"", "Line one\r\nLine two"},
        {"Viewers.1.InstallPrompt=Install the reader?", "Install\r\nthe\r\nreader?"},
        {"Viewers.1.InstallPrompt=\"say \"\"yes\"\"\"", "say \"yes\""},
    };
    for (const auto& c : cases) {
        auto& project = LoadText(Info(std::string("Viewers.Count=1\n") + c.line));
        ASSERT_EQ(project.Viewers().Count(), 1u);
        EXPECT_EQ(project.Viewers().Item(0).InstallPrompt(), c.expected) << c.line;
    }
}

// A second Load starts again from the defaults rather than merging with the first. Clear also
// resets the values but keeps the base folder.
TEST_F(ProjectLoad, EachLoadStartsFromTheDefaults) {
    TempDisc disc;
    disc.Write("autorun.inf", Info("WindowWidth=600\nShowExitButton=0\nMenuEntries.Count=2\n"
                                   "UseCustomTextFont=1\nCustomTextFont.Size=20\n"));
    TAutoRunProject project;
    project.SetBaseFolder(disc.Path());
    project.Load();
    EXPECT_EQ(project.WindowWidth(), 600);
    EXPECT_EQ(project.CustomTextFont().Size, 20);
    disc.Write("autorun.inf", Info("WindowHeight=300\n"));
    project.Load();
    EXPECT_EQ(project.WindowWidth(), 0);
    EXPECT_EQ(project.WindowHeight(), 300);
    EXPECT_TRUE(project.ShowExitButton());
    EXPECT_EQ(project.MenuEntries().Count(), 0u);
    EXPECT_EQ(project.CustomTextFont(), DefaultTextFont());

    project.Clear();
    EXPECT_EQ(project.WindowHeight(), 0);
    EXPECT_EQ(project.BaseFolder(), disc.Path());
}

// The name is the folder plus "autorun.inf" without a doubled slash. A file there with another
// letter case is used as named on the disc, and an empty folder gives the bare name.
TEST_F(ProjectLoad, FileNameFollowsTheBaseFolder) {
    TempDisc disc;
    disc.Write("sub/AUTORUN.INF", Info("HeaderTitle=upper"));
    struct Case {
        std::string base;
        std::string expected;
    } const cases[] = {
        {disc.Path(), disc / "autorun.inf"},
        {disc.Path() + "/", disc / "autorun.inf"},
        {disc / "sub", disc / "sub/AUTORUN.INF"},
        {"", "autorun.inf"},
    };
    for (const auto& c : cases) {
        TAutoRunProject project;
        project.SetBaseFolder(c.base);
        EXPECT_EQ(project.IniFileName(), c.expected) << c.base;
    }
    TAutoRunProject project;
    project.SetBaseFolder(disc / "sub");
    project.Load();
    EXPECT_EQ(project.HeaderTitle(), "upper");
}

// An in-memory reader stands in for the file, so no base folder or disc is needed.
TEST_F(ProjectLoad, ReadsThroughAGivenStore) {
    auto reader = std::make_unique<TMemIniFile>();
    reader->SetText("[Lumora Info]\nMenuEntries.Count=1\nMenuEntries.1.Title=Only\n");
    TAppIni ini;
    ini.AttachReader(std::move(reader));
    TAutoRunProject project;
    project.ReadFromIni(ini);
    ASSERT_EQ(project.MenuEntries().Count(), 1u);
    EXPECT_EQ(project.MenuEntries().Item(0).Title(), "Only");
}

// A problem is reported only for a value that is present but falls back. A count above the cap is
// one; a negative count is not. A closed style list and a CharSet of 256 are problems. Font keys
// under UseCustomTextFont=0 are never read, so they report nothing.
TEST_F(ProjectLoad, ProblemsAreValuesThatFellBack) {
    struct Case {
        const char* line;
        const char* problemKey; // empty: the value was read as written
    } const cases[] = {
        {"WindowWidth=0", ""},
        {"WindowWidth=$0", ""},
        {"WindowWidth=1", ""},
        {"WindowWidth=wide", "WindowWidth"},
        {"WindowWidth=", "WindowWidth"},
        {"WindowColor=536870912", ""},
        {"WindowColor=clRed", "WindowColor"},
        {"ShowExitButton=1", ""},
        {"ShowExitButton=0", ""},
        {"ShowExitButton=False", "ShowExitButton"},
        {"AllowWindowResize=0", ""},
        {"AllowWindowResize=True", "AllowWindowResize"},
        {"BackgroundPictureStyle=wdStretch", ""},
        {"BackgroundPictureStyle=WDCENTER", ""},
        {"BackgroundPictureStyle=stretch", "BackgroundPictureStyle"},
        {"MenuEntries.Count=0", ""},
        {"MenuEntries.Count=-2", ""},
        {"MenuEntries.Count=many", "MenuEntries.Count"},
        {"MenuEntries.Count=1000", "MenuEntries.Count"},
        {"UseCustomTextFont=1\nCustomTextFont.Style=[fsBold", ""},
        {"UseCustomTextFont=1\nCustomTextFont.Style=[fsBold]", "CustomTextFont.Style"},
        {"UseCustomTextFont=1\nCustomTextFont.Size=0", ""},
        {"UseCustomTextFont=1\nCustomTextFont.CharSet=256", "CustomTextFont.CharSet"},
        {"UseCustomTextFont=0\nCustomTextFont.Style=[fsBold]", ""},
        {"StartingItems.Count=1\nStartingItems.1.Type=OpenDocument\n"
         "StartingItems.1.Action.WindowState=stNormal",
         ""},
        {"StartingItems.Count=1\nStartingItems.1.Type=OpenDocument\n"
         "StartingItems.1.Action.WindowState=normal",
         "StartingItems.1.Action.WindowState"},
        {"Viewers.Count=1\nViewers.1.Action=vaCheckOnline", ""},
        {"Viewers.Count=1\nViewers.1.Action=check", "Viewers.1.Action"},
        {"Viewers.Count=1\nViewers.1.Action=vaNone\nViewers.1.NoneOption=none",
         "Viewers.1.NoneOption"},
    };
    for (const auto& c : cases) {
        disc_ = std::make_unique<TempDisc>();
        disc_->Write("autorun.inf", Info(c.line));
        TAutoRunProject project;
        project.SetBaseFolder(disc_->Path());
        std::vector<TReadProblem> problems;
        project.Load(&problems);
        if (*c.problemKey == '\0') {
            // The streamed message is built only when the expectation fails, so front() runs only
            // on a non-empty vector.
            EXPECT_TRUE(problems.empty()) << c.line << ": " << problems.front().Key;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_EQ(problems[0].Section, "Lumora Info");
        EXPECT_EQ(problems[0].Key, c.problemKey);
        EXPECT_FALSE(problems[0].Problem.empty());
    }
}

// Strips CR from each line and drops the header line that opens each log session.
std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(path));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.starts_with("*** Log for "))
            lines.push_back(line);
    }
    return lines;
}

class ProjectLog : public ProjectLoad {
  protected:
    void SetUp() override {
        ProjectLoad::SetUp();
        // logDisc_ exists before SetUp runs, being a member, so the log file has its folder.
        EnableLogging(logDisc_ / "run.log");
    }
    void TearDown() override { SetLogging(false); }

    TempDisc logDisc_;
};

// The order of lines: the starting items count as read, the number held, the entry count as read,
// each entry's item count, the number of entries held, and the viewer count. -4 is logged but
// holds 0; 300 gives 256 entries, each logging "Items count: 0". An unknown action stops after the
// first line.
TEST_F(ProjectLog, LinesInReadingOrder) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines; // after the file line
    } const cases[] = {
        {"two entries of one item",
         Info("MenuEntries.Count=2\nMenuEntries.1.Items.Count=1\nMenuEntries.2.Items.Count=1\n"),
         {"Items count: 0", "Starting Items Count: 0", "Entries count: 2", "Items count: 1",
          "Items count: 1", "Menu Items Count: 2", "Viewers count: 0"}},
        {"counts as read, members as held",
         Info("StartingItems.Count=-4\nMenuEntries.Count=300\nViewers.Count=2\n"),
         [] {
             std::vector<std::string> lines{"Items count: -4", "Starting Items Count: 0",
                                            "Entries count: 300"};
             for (int i = 0; i < kMaxCollectionCount; ++i)
                 lines.push_back("Items count: 0");
             lines.push_back("Menu Items Count: 256");
             lines.push_back("Viewers count: 2");
             return lines;
         }()},
        {"unknown action",
         Info("StartingItems.Count=1\nStartingItems.1.Type=Run\n"),
         {"Items count: 1"}},
    };
    for (const auto& c : cases) {
        // Removing the log first makes each case's lines the only ones in the file.
        std::filesystem::remove(logDisc_ / "run.log");
        disc_ = std::make_unique<TempDisc>();
        disc_->Write("autorun.inf", c.text);
        TAutoRunProject project;
        project.SetBaseFolder(disc_->Path());
        try {
            project.Load();
        } catch (const EAutoRunError&) {
        }
        std::vector<std::string> expected{"AutoRun.inf: " + (*disc_ / "autorun.inf")};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(LogLines(logDisc_ / "run.log"), expected) << c.name;
    }
}

// A text longer than the window could ever show is cut (at a character boundary) and the cut is
// logged: a title of megabytes would otherwise take gigabytes to lay out.
TEST_F(ProjectLog, LongTextsAreCutAndTheCutLogged) {
    // 4095 single-byte characters are followed by a two-byte one that straddles the 4096-byte
    // limit. The cut must fall before it, leaving 4095 bytes, and the log gives the original size
    // of 4095 + 2 + 4 = 4101.
    const std::string title = std::string(kMaxProjectTextBytes - 1, 'a') + "\xC3\xA9" + "tail";
    disc_ = std::make_unique<TempDisc>();
    disc_->Write("autorun.inf", Info("HeaderTitle=" + title + "\nWindowTitle=short\n"));
    TAutoRunProject project;
    project.SetBaseFolder(disc_->Path());
    project.Load();
    EXPECT_EQ(project.HeaderTitle(), std::string(kMaxProjectTextBytes - 1, 'a'));
    EXPECT_EQ(project.WindowTitle(), "short");
    const std::vector<std::string> lines = LogLines(logDisc_ / "run.log");
    const std::string cut =
        "Text cut: HeaderTitle longer than 4096 bytes; cut from " + std::to_string(title.size());
    // The cut must be logged exactly once, and only for the long title.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), cut), 1) << ::testing::PrintToString(lines);
}

TEST_F(ProjectLoad, NoLogFileWhileLoggingIsOff) {
    TempDisc logDisc;
    // A file name is set, so the only reason for the file to be missing is that logging is off.
    LauncherLog().SetFileName(logDisc / "off.log");
    SetLogging(false);
    LoadText(Info("MenuEntries.Count=1"));
    EXPECT_FALSE(std::filesystem::exists(logDisc / "off.log"));
}

} // namespace
} // namespace lumora
