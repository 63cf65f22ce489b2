#include "support/FastIniUtils.h"

#include "TestFiles.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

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
        // Files from other editors: a lone CR ends a line, VT and FF are blanks.
        {"[S]\rk=v\rj=w", "S", "j", "w"},
        {"[S]\rk=v\r", "S", "k", "v"},
        {"[S]\r\r\nk=v", "S", "k", "v"},
        {"[S]\n\vk\f=\f v\v", "S", "k", "v"},
        {"[S]\f\nk=v", "S", "k", "<default>"}, // a blank after "]": not a header
    };
    for (const auto& c : cases) {
        TFastIniFile ini;
        ini.SetText(c.text);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.text;
    }
}

TEST(FastIniFile, DeletesAndErasesKeepEveryOtherNameFound) {
    // Sections large enough for the hash index, emptied in a shuffled order, so that deletes
    // meet every arrangement of neighbours in the index.
    std::string text;
    std::map<std::string, std::map<std::string, std::string>> model; // folded names
    for (int s = 0; s < 40; ++s) {
        const std::string section = "Sec" + std::to_string(s);
        text += "[" + section + "]\r\n";
        for (int k = 0; k < (s % 4 == 0 ? 3 : 300); ++k) {
            const std::string key = (k % 2 ? "Key" : "kEY") + std::to_string(k * 7 % 1000);
            text += key + "=" + std::to_string(s * 1000 + k) + "\r\n";
            model[FoldCase(section)].try_emplace(FoldCase(key), std::to_string(s * 1000 + k));
        }
    }
    TFastIniFile ini;
    ini.SetText(text);
    std::vector<std::pair<std::string, std::string>> order;
    for (const auto& [section, keys] : model)
        for (const auto& [key, value] : keys)
            order.emplace_back(section, key);
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    const auto checkAll = [&](const std::string& when) {
        for (const auto& [section, keys] : model)
            for (const auto& [key, value] : keys)
                ASSERT_EQ(ini.ReadString(section, key, "<none>"), value)
                    << section << "/" << key << " after " << when;
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [section, key] = order[i];
        ini.DeleteKey(section, key);
        model[section].erase(key);
        if (model[section].empty())
            model.erase(section);
        ASSERT_FALSE(ini.ValueExists(section, key));
        if (i % 97 == 0)
            checkAll("deleting " + section + "/" + key);
        if (i == order.size() / 2) {
            // Half way: whole sections go too, and the rest must still be found.
            for (const char* gone : {"sec1", "SEC17", "sec39"}) {
                ini.EraseSection(gone);
                model.erase(FoldCase(gone));
            }
            order.erase(
                std::remove_if(order.begin() + static_cast<std::ptrdiff_t>(i) + 1, order.end(),
                               [&](const auto& item) { return !model.contains(item.first); }),
                order.end());
            checkAll("erasing sections");
        }
    }
    TStrings sections;
    ini.ReadSections(sections);
    EXPECT_TRUE(sections.empty()) << "a section goes with its last key";
}

} // namespace
} // namespace lumora
