#include "support/FastIniUtils.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::DataFile;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(FastIniFile, ReadsWithFirstOccurrenceAndUntrimmedNames) {
    const TFastIniFile ini(DataFile("fast_ini.ini"));
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"A", "x", "1"}, // the repeated header [a] loses its lines
        {"A", "z", "<default>"},
        {"a", "DUP", "first"},    // first occurrence of a key wins
        {"A", "two", "a = b"},    // trimmed name; value keeps its second "="
        {"A", "bare line", ""},   // a line without "=" is a key with an empty value
        {"B", " [Indented]", ""}, // not a header: leading blank
        {"B", "[Indented]", "<default>"},
        {" A ", "spaced", "1"}, // blanks inside brackets belong to the name
        {"A", "spaced", "<default>"},
        {"", "orphan", "<default>"},
        {"C", "anything", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected)
            << '"' << c.section << "\"/\"" << c.key << '"';

    TStrings list;
    ini.ReadSections(list);
    EXPECT_EQ(list, (TStrings{" A ", "A", "B", "C", "D"}));
    ini.ReadSection("a", list);
    EXPECT_EQ(list, (TStrings{"bare line", "dup", "two", "x"}));
    ini.ReadSectionValues("B", list);
    EXPECT_EQ(list, (TStrings{" [Indented]=", "y=2"}));
    ini.ReadSection("Missing", list);
    EXPECT_TRUE(list.empty());

    EXPECT_TRUE(ini.ValueExists("a", "BARE LINE"));
    EXPECT_FALSE(ini.ValueExists("A", "z"));
    EXPECT_EQ(ini.ReadInteger("A", "x", 0), 1);
    EXPECT_TRUE(ini.ReadBool("D", "only", false));
}

TEST(FastIniFile, RendersSortedWithoutEmptySectionsOrComments) {
    TempDir dir;
    const std::string path = dir.File("copy.ini");
    WriteFile(path, ReadFile(DataFile("fast_ini.ini")));
    TFastIniFile ini(path);
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), ReadFile(DataFile("fast_ini.rendered")));
}

TEST(FastIniFile, WritesAddOnlyNewKeysAndDeletesDropEmptySections) {
    TempDir dir;
    const std::string path = dir.File("copy.ini");
    const std::string original = ReadFile(DataFile("fast_ini.ini"));
    WriteFile(path, original);
    TFastIniFile ini(path);
    ini.WriteString("A", "x", "5"); // existing key: unchanged
    ini.WriteString("a", "w", "9");
    ini.DeleteKey("D", "only"); // last key: the section goes
    ini.DeleteKey("Nowhere", "k");
    ini.DeleteKey("A", "nothing");
    ini.EraseSection("b");
    ini.EraseSection("Nowhere");
    ini.WriteString("New", "k", "v");
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    EXPECT_EQ(ini.ReadString("A", "W", ""), "9");
    EXPECT_EQ(ReadFile(path), original); // nothing reaches the disk before UpdateFile
    TStrings list;
    ini.ReadSections(list);
    EXPECT_EQ(list, (TStrings{" A ", "A", "C", "New"}));
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path), ReadFile(DataFile("fast_ini_edited.rendered")));
}

TEST(FastIniFile, MissingOrUnwritableFilesAreSilent) {
    TempDir dir;
    TFastIniFile missing(dir.File("none.lng"));
    EXPECT_EQ(missing.ReadString("a", "b", "d"), "d");
    missing.WriteString("a", "b", "c");
    EXPECT_TRUE(missing.Save()); // created on save
    EXPECT_EQ(ReadFile(dir.File("none.lng")), "[a]\r\nb=c\r\n");

    TFastIniFile folder(dir.Path().string()); // the name is a folder
    EXPECT_EQ(folder.ReadString("a", "b", "d"), "d");
    folder.WriteString("a", "b", "c");
    EXPECT_FALSE(folder.Save());
    folder.UpdateFile();

    WriteFile(dir.File("plain"), "x");
    TFastIniFile underFile(dir.File("plain/sub.lng")); // a parent is a regular file
    underFile.WriteString("a", "b", "c");
    EXPECT_FALSE(underFile.Save());

    TFastIniFile injected(dir.File("injected.lng"));
    injected.WriteString("a", "b", "c\r\n[x]\r\ny=1");
    injected.WriteString("a\n[x]", "b", "c");
    TStrings sections;
    injected.ReadSections(sections);
    EXPECT_TRUE(sections.empty()); // writes that hold line breaks are dropped

    TFastIniFile noName("");
    noName.WriteString("a", "b", "c");
    EXPECT_FALSE(noName.Save());
    EXPECT_EQ(noName.ReadString("A", "B", ""), "c");
}

TEST(FastIniFile, ParsesEdgeLinesFromText) {
    const struct {
        const char* text;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"[S]\r\nk=v", "S", "k", "v"},
        {"[S]\nk\t=\t v \t", "S", "k", "v"},
        {"[S]\n=v", "S", "", "v"},            // empty name
        {"[]\nk=v", "", "k", "v"},            // empty section name
        {"[S] \nk=v", "S", "k", "<default>"}, // trailing blank: not a header, no section
        {"[S]\n;k=v", "S", ";k", "<default>"},
        {"[S]\n k=v", "S", "k", "v"},
        {"[S]\n[T\nk=v", "S", "k", "v"}, // "[T" is a key of S
        {"[S]\nK=1\nk=2", "S", "k", "1"},
        {"[\xC3\x89t\xC3\xA9]\n\xC3\x89=1", "\xC3\xA9T\xC3\x89", "\xC3\xA9", "1"},
        {"[S]\nName=Caf\xE9", "S", "name", "Caf\xC3\xA9"}, // Windows-1252
    };
    for (const auto& c : cases) {
        TFastIniFile ini;
        ini.SetText(c.text);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.text;
    }
}

} // namespace
} // namespace lumora
