/*
 * Tests for the helpers that map names from an autorun file onto a disc folder. CombinePath joins
 * a base folder and a Windows-style name, ParseIconLocation splits "file,index" icon references,
 * and IsShell32Name tests a file name without regard to case. ResolveDiscPath is checked against
 * real files in a temporary disc, where it has to find entries whose names differ only in letter
 * case.
 */
#include "project/AutoRunPaths.h"

#include "TempDisc.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::TempDisc;

// A trailing slash on the base is not doubled, and an empty base leaves the name alone.
// Backslashes are turned into separators only in the name: the base "/disc\\" keeps its backslash.
TEST(CombinePath, JoinsWithOneSlashAndTurnsBackslashesIntoSeparators) {
    struct Case {
        const char* base;
        const char* name;
        const char* expected;
    } const cases[] = {
        {"/disc", "autorun.inf", "/disc/autorun.inf"},
        {"/disc/", "autorun.inf", "/disc/autorun.inf"},
        {"/", "autorun.inf", "/autorun.inf"},
        {"", "autorun.inf", "autorun.inf"},
        {"/disc", "docs\\manual.pdf", "/disc/docs/manual.pdf"},
        {"/disc", "", "/disc/"},
        // An absolute name is appended unchanged, so it stays below the base folder.
        {"/disc", "\\setup.exe", "/disc//setup.exe"},
        {"/disc", "/etc/passwd", "/disc//etc/passwd"},
        {"/disc\\", "a", "/disc\\a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CombinePath(c.base, c.name), c.expected) << c.base << " + " << c.name;
}

// The text after the last comma counts as an index only when all of it parses as a 32-bit integer:
// decimal, negative, "$" hex or "0x" hex (both give 16 here). Otherwise, as with an empty tail,
// trailing letters or 99999999999 (above 2147483647), the whole text is the file name and the
// index is 0.
TEST(ParseIconLocation, SplitsAtTheLastCommaOnlyBeforeAnInteger) {
    struct Case {
        const char* text;
        const char* file;
        std::int32_t index;
    } const cases[] = {
        {"SHELL32.DLL,-154", "SHELL32.DLL", -154},
        {"disc.ico", "disc.ico", 0},
        {"a,b.ico", "a,b.ico", 0},
        {"disc.ico,3", "disc.ico", 3},
        {"a,b.ico,2", "a,b.ico", 2},
        {"disc.ico,", "disc.ico,", 0},
        {"disc.ico,$10", "disc.ico", 16},
        {"disc.ico,0x10", "disc.ico", 16},
        {"disc.ico,99999999999", "disc.ico,99999999999", 0},
        {"disc.ico,3x", "disc.ico,3x", 0},
        {"", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIconLocation(c.text), (TIconLocation{c.file, c.index})) << c.text;
}

// Only letter case is ignored: a trailing blank or a folder in front of the name makes it a
// different name.
TEST(IsShell32Name, IgnoresLetterCaseOnly) {
    EXPECT_TRUE(IsShell32Name("shell32.dll"));
    EXPECT_TRUE(IsShell32Name("SHELL32.DLL"));
    EXPECT_FALSE(IsShell32Name("shell32.dll "));
    EXPECT_FALSE(IsShell32Name("system32\\shell32.dll"));
}

// Each component of the name is matched on its own. A folder or file that differs only in case is
// replaced by the entry on disc, and non-ASCII letters fold as well. When two entries match, or
// none does, the given spelling is kept, and the components after a miss keep theirs. An exact
// match wins over case variants, and "." is kept as it is. tooLong holds more than 4200
// characters.
TEST(ResolveDiscPath, FindsTheEntryThatDiffersOnlyInLetterCase) {
    TempDisc disc;
    disc.Write("Docs/Manual.PDF", "pdf");
    disc.Write("Docs/Sub Folder/read.me", "a");
    disc.Write("Twice/Read.me", "a");
    disc.Write("Twice/READ.ME", "b");
    disc.Write("exact/File.txt", "a");
    disc.Write("exact/file.txt", "b");
    disc.Write("\xC3\x9C"
               "ber/\xC3\xA9t\xC3\xA9.TXT",
               "u"); // Über/été.TXT
    disc.Write("setup.exe", "x");

    std::string tooLong = "docs\\";
    for (int i = 0; i < 2100; ++i)
        tooLong += ".\\";
    tooLong += "manual.pdf";

    struct Case {
        std::string name;
        std::string expected;
    } const cases[] = {
        {"docs\\manual.pdf", disc / "Docs/Manual.PDF"},
        {"DOCS/MANUAL.PDF", disc / "Docs/Manual.PDF"},
        {"Docs/Manual.PDF", disc / "Docs/Manual.PDF"},
        {"docs\\sub folder\\READ.ME", disc / "Docs/Sub Folder/read.me"},
        {"docs", disc / "Docs"},
        {"docs\\.\\manual.pdf", disc / "Docs/./Manual.PDF"},
        // Two entries match: the name stays as given.
        {"twice\\read.me", disc / "twice/read.me"},
        // The exact name wins over its case variants.
        {"exact\\file.txt", disc / "exact/file.txt"},
        {"EXACT\\FILE.TXT", disc / "EXACT/FILE.TXT"},
        {"docs\\missing.pdf", disc / "docs/missing.pdf"},
        {"nowhere\\manual.pdf", disc / "nowhere/manual.pdf"},
        {"\xC3\xBC"
         "ber\\\xC3\x89T\xC3\x89.txt",
         disc / "\xC3\x9C"
                "ber/\xC3\xA9t\xC3\xA9.TXT"},
        {"SETUP.EXE", disc / "setup.exe"},
        {"setup.exe\\inside", disc / "setup.exe/inside"},
        // Longer than any path can be: not looked up.
        {tooLong, CombinePath(disc.Path(), tooLong)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveDiscPath(disc.Path(), c.name), c.expected) << c.name;
}

// A base ending in a slash must not produce a doubled separator in the result.
TEST(ResolveDiscPath, WorksBelowABaseFolderWithATrailingSlash) {
    TempDisc disc;
    disc.Write("AUTORUN.INF", "[autorun]");
    EXPECT_EQ(ResolveDiscPath(disc.Path() + "/", "autorun.inf"), disc / "AUTORUN.INF");
}

} // namespace
} // namespace lumora
