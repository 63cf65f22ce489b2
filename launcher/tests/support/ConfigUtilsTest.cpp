/*
 * Exercises the INI configuration layer through table-driven gtest cases. TMemIniFile parses a
 * whole file into memory, TIniFileEx edits a file on disk in place, and TAppIni sits in front of
 * either, or of a per-user file kept in place of a registry key, turning failures into defaults or
 * false unless raising is switched on. The helpers StrToIntDef, SplitDelimited, CompareText,
 * DecodeFileText and SplitLines are checked on their own, since the readers' results rest on them.
 * Fixture files come from DataFile, and files a test changes are written into a TempDir.
 */
#include "support/ConfigUtils.h"

#include "TestFiles.h"
#include "support/TextUtils.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumora {
namespace {

using test::DataFile;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// One lookup row; section and key are passed as written, and several rows differ in case from the
// file on purpose.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected; // the default is "<default>"
};

TEST(MemIniFile, ReadsStringsWithTheInMemoryRules) {
    const TMemIniFile ini(DataFile("mem_reader.ini"));
    const ReadCase cases[] = {
        {"Main", "Title", "Hello World"},       // trimmed both sides
        {"MAIN", "title", "Hello World"},       // names compared without case
        {"Main", "Empty", ""},                  // present and empty is not the default
        {"Main", "Twice", "second"},            // last occurrence counts, LF and CR line ends
        {"Main", "NoEquals line", "<default>"}, // a line without "=" is never a key
        {"Main", "Quoted", "\"a b\""},          // quotes stay
        {"Main", "Eq", "a=b"},                  // split at the first "="
        {"Spaced", "k", "v"},                   // header name trimmed
        {"Dup", "a", "3"},                      // only the last section of a name counts
        {"Dup", "b", "<default>"},
        {"", "orphan", "<default>"}, // lines before the first header are skipped
        {"Missing", "x", "<default>"},
        {"Main", "Missing", "<default>"},
    };
    // Streaming section/key names the failing row, since the EXPECT line alone is shared by every
    // row.
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected)
            << c.section << "/" << c.key;
}

TEST(MemIniFile, FilesFromOtherEditorsReadAlike) {
    // A CR alone ends a line, as Windows reads such files; VT and FF are blanks.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"[S]\rk=v\r", "v"},       {"[T]\ra=1\r[S]\rk=v", "v"},     {"[S]\r\na=1\rk=v\n", "v"},
        {"[S]\r\r\nk=v\r\n", "v"}, {"\f[S]\n\vk\f=\f\vv\v\n", "v"},
    };
    TempDir dir;
    const std::string path = dir.File("other.ini");
    // One path is rewritten for each row, so both readers see only that row's text, and
    // TMemIniFile and TIniFileEx must give the same answer.
    for (const auto& c : cases) {
        WriteFile(path, c.text);
        EXPECT_EQ(TMemIniFile(path).ReadString("S", "k", "<default>"), c.expected) << c.text;
        EXPECT_EQ(TIniFileEx(path).ReadString("S", "k", "<default>"), c.expected) << c.text;
    }
}

TEST(MemIniFile, ReadsIntegersAndBooleans) {
    const TMemIniFile ini(DataFile("mem_reader.ini"));
    const struct {
        const char* key;
        std::int32_t expected;
    } cases[] = {
        {"Hex1", 31},  {"Hex2", 31},  {"HexBare", -7}, {"HexNoPrefix", -7},
        {"Neg", -42},  {"Big", -7},   {"HexNeg", -1},  {"Word", -7},
        {"Title", -7}, {"Empty", -7}, {"Missing", -7}, {"Zero", 0},
    };
    // Entries that do not convert fall back to -7, a value chosen to differ from every real
    // result, and Zero shows that a stored 0 comes back as 0 rather than as the default.
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadInteger("Main", c.key, -7), c.expected) << c.key;

    // Word does not convert, so ReadBool returns whichever default is passed; Zero reads false and
    // Hex1, which reads as 31 above, reads true.
    EXPECT_TRUE(ini.ReadBool("Main", "Word", true));
    EXPECT_FALSE(ini.ReadBool("Main", "Word", false));
    EXPECT_FALSE(ini.ReadBool("Main", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("Main", "Hex1", false));
    EXPECT_TRUE(ini.ReadBool("Main", "Missing", true));

    // ValueExists follows the ReadString rules: names compared without case, a present empty value
    // counts, a line without "=" does not, and Dup/b is absent because only the last Dup section
    // is kept.
    EXPECT_TRUE(ini.ValueExists("Main", "Empty"));
    EXPECT_TRUE(ini.ValueExists("main", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("Main", "NoEquals line"));
    EXPECT_FALSE(ini.ValueExists("Dup", "b"));
    EXPECT_FALSE(ini.ValueExists("Nowhere", "a"));
}

TEST(MemIniFile, ReadsWindows1252AndUtf8Files) {
    // The Windows-1252 file is decoded to UTF-8 on load, so results are compared as UTF-8 bytes,
    // and key lookup folds case beyond ASCII.
    const TMemIniFile ansi(DataFile("cp1252.ini"));
    EXPECT_EQ(ansi.ReadString("Sect", "Name", ""), "Caf\xC3\xA9");
    EXPECT_EQ(ansi.ReadString("sect", "\xC3\xA9T\xC3\x89", ""), "summer"); // été vs ÉTÉ
    // The byte order mark is dropped before parsing, so the first header is still recognised.
    const TMemIniFile bom(DataFile("utf8_bom.ini"));
    EXPECT_EQ(bom.ReadString("Sect", "Name", ""), "Caf\xC3\xA9");
}

TEST(MemIniFile, MissingFileIsEmpty) {
    TempDir dir;
    const TMemIniFile ini(dir.File("none.ini"));
    EXPECT_EQ(ini.ReadString("a", "b", "d"), "d");
    const TMemIniFile folder(dir.Path().string()); // a folder is not a file
    EXPECT_EQ(folder.ReadString("a", "b", "d"), "d");
    const std::string fifo = dir.File("pipe.ini"); // a FIFO is refused without blocking
    // ASSERT stops the test if the pipe cannot be made, since the read below would then check
    // nothing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const TMemIniFile pipe(fifo);
    EXPECT_EQ(pipe.ReadString("a", "b", "d"), "d");
}

TEST(StrToIntDef, ConvertsLikeTheIniReads) {
    // Hex is read as a 32-bit pattern while decimal must fit the signed range: "$80000000" gives
    // INT32_MIN but "2147483648" gives the default. Leading zeros in "$000000001f" do not count
    // toward the limit, and a sign before "$" negates, so "-$10" is -16.
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"", -7},
        {"0", 0},
        {"+7", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", -7},
        {"-2147483649", -7},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$100000000", -7},
        {"$000000001f", 31},
        {"0X1f", 31},
        {"0x", -7},
        {"0x-1", -7},
        {"$", -7},
        {"-$10", -16},
        {" 5", -7},
        {"5 ", -7},
        {"1e3", -7},
        {"12abc", -7},
        {"$G", -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToIntDef(c.text, -7), c.expected) << '"' << c.text << '"';
}

TEST(SplitDelimited, SplitsItemsByDelimiterAndBlanks) {
    // Results are the items joined with CRLF. In these rows the two functions differ only where
    // the text opens with empty items: ",a" gives "a" from SplitDelimited but an empty item then
    // "a" from SplitDelimitedKeepEmpty. A delimiter as the very last character adds a trailing
    // empty item in both.
    const struct {
        std::string text;
        std::string expected;
        std::string keepEmpty;
    } cases[] = {
        {"", "", ""},
        {"a", "a", "a"},
        {"a,b", "a\r\nb", "a\r\nb"},
        {"a b", "a\r\nb", "a\r\nb"},
        {"\"a, b\",c  d,", "a, b\r\nc\r\nd\r\n", "a, b\r\nc\r\nd\r\n"},
        {",a", "a", "\r\na"},
        {",,a", "a", "\r\n\r\na"},
        {"a,,b", "a\r\n\r\nb", "a\r\n\r\nb"},
        {",", "\r\n", "\r\n"},
        {"a,b,  ", "a\r\nb", "a\r\nb"}, // the delimiter is not the last character
        {"\"a\"\"b\"", "a\"b", "a\"b"},
        {"\"\"", "", ""},
        {"\"\",x", "x", "\r\nx"},
        {"\"abc", "ab", "ab"},     // unterminated: rest without its last character
        {"\"a\xC3\xA9", "a", "a"}, // ... a whole UTF-8 character
        {"\"", "", ""},
        {"  a  ", "a", "a"},
        {"\"x\"y", "x\r\ny", "x\r\ny"},
        {"\t\"q r\"\t,\ts", "q r\r\ns", "q r\r\ns"},
        {std::string("a\0b", 3), "a", "a"}, // text ends at NUL
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitDelimited(c.text, ',', '"'), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(SplitDelimitedKeepEmpty(c.text, ',', '"'), c.keepEmpty) << '"' << c.text << '"';
    }
}

// What the split did silently: items that followed each other without the delimiter, and a
// quote left open.
TEST(SplitDelimited, NotesWhatItDidSilently) {
    // "a \"bc" sets both flags: "a" and the quoted part meet across a blank, and the quote never
    // closes. With the NUL row the text ends before " b", so nothing follows without a delimiter.
    const struct {
        std::string text;
        bool partsWithoutDelimiter;
        bool unclosedQuote;
    } cases[] = {
        {"", false, false},
        {"a,b", false, false},
        {" \"a b\" , c ", false, false},
        {"a,b,  ", false, false},
        {"a b", true, false},
        {"\"x\"y", true, false},
        {"\"abc", false, true},
        {"a \"bc", true, true},
        {std::string("a\0 b", 4), false, false}, // text ends at NUL
    };
    for (const auto& c : cases) {
        // A fresh TSplitNotes for each row keeps flags from an earlier row from carrying over.
        TSplitNotes notes;
        SplitDelimitedKeepEmpty(c.text, ',', '"', &notes);
        EXPECT_EQ(notes.PartsWithoutDelimiter, c.partsWithoutDelimiter) << '"' << c.text << '"';
        EXPECT_EQ(notes.UnclosedQuote, c.unclosedQuote) << '"' << c.text << '"';
    }
}

// ReadEnum and WriteEnum store the name and return its index: "wdCenter" reads as 2, and index 3
// lies past the array, so WriteEnum refuses it.
constexpr std::array<std::string_view, 3> kModes = {"wdNone", "wdStretch", "wdCenter"};

TEST(AppIni, WithoutSourceEveryOperationGivesItsDefault) {
    // With no file name and no registry mode set, nothing can be opened, so reads give their
    // defaults, writes and lookups give false and EnsureOpen fails.
    TAppIni ini;
    EXPECT_EQ(ini.ReadString("a", "b", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("a", "b", 5), 5);
    EXPECT_TRUE(ini.ReadBool("a", "b", true));
    EXPECT_EQ(ini.ReadEnum("a", "b", 2, kModes), 2);
    EXPECT_EQ(ini.ReadStringList("a", "b", "keep"), "keep");
    EXPECT_FALSE(ini.WriteString("a", "b", "c"));
    EXPECT_FALSE(ini.ValueExists("a", "b"));
    EXPECT_FALSE(ini.EnsureOpen());
    EXPECT_FALSE(ini.IsOpen());
    EXPECT_EQ(ini.RegistryKey(), "\\Software");

    // What AppIni() returns behaves the same way in a test process: reads default, writes fail,
    // and it is not in registry mode.
    EXPECT_EQ(AppIni().ReadString("Options", "Last language", "Default"), "Default");
    EXPECT_FALSE(AppIni().WriteString("Options", "Last language", "X"));
    EXPECT_FALSE(AppIni().IsRegistry());
}

TEST(AppIni, OpenErrorReachesTheCallerOnlyWhenAsked) {
    TAppIni ini;
    // With this flag, the open failure is thrown from the read itself, and Open throws the same
    // type.
    ini.SetRaiseOnOpenError(true);
    try {
        ini.ReadString("a", "b", "d");
        FAIL() << "no exception";
    } catch (const EAppIniError& error) {
        EXPECT_STREQ(error.what(), "No application key specified");
    }
    EXPECT_THROW(ini.Open(), EAppIniError);
}

TEST(AppIni, InMemoryReadOnlyReads) {
    TAppIni ini;
    ini.SetFileName(DataFile("mem_reader.ini"));
    ini.SetInMemory(true);
    ini.SetReadOnly(true);
    EXPECT_EQ(ini.ReadString("Main", "Title", ""), "Hello World");
    EXPECT_EQ(ini.ReadInteger("Main", "Hex2", 0), 31);
    EXPECT_TRUE(ini.ValueExists("Main", "Empty"));

    // Enum names are compared without case, so ModeLower still finds index 1; an unknown, empty or
    // missing name gives the default 0.
    const struct {
        const char* key;
        int expected;
    } enums[] = {{"Mode", 2}, {"ModeLower", 1}, {"ModeBad", 0}, {"ModeEmpty", 0}, {"Missing", 0}};
    for (const auto& c : enums)
        EXPECT_EQ(ini.ReadEnum("Main", c.key, 0, kModes), c.expected) << c.key;

    // ReadStringList splits the stored text as SplitDelimited does, matching its quoted row above;
    // a missing key returns the default unsplit, and a present empty value returns "" rather than
    // the default.
    EXPECT_EQ(ini.ReadStringList("Main", "Prompt", "x"), "a, b\r\nc\r\nd\r\n");
    EXPECT_EQ(ini.ReadStringList("Main", "Missing", "keep\x01this"), "keep\x01this");
    EXPECT_EQ(ini.ReadStringList("Main", "Empty", "x"), "");

    // Read-only in memory, writes update the store but Close does not save it.
    const std::string before = ReadFile(DataFile("mem_reader.ini"));
    EXPECT_TRUE(ini.WriteString("Main", "New", "1")); // accepted in memory ...
    ini.Close();
    EXPECT_EQ(ReadFile(DataFile("mem_reader.ini")), before); // ... never written back
}

TEST(AppIni, WritableInMemoryStoreSavesOnClose) {
    TempDir dir;
    const std::string path = dir.File("settings.ini");
    WriteFile(path, "[Options]\r\nKeep=1\r\n");
    TAppIni ini;
    ini.SetFileName(path);
    ini.SetInMemory(true);
    // New keys are appended to their section in the order written, and WriteEnum stores the name,
    // not the index.
    EXPECT_TRUE(ini.WriteString("Options", "Name", "value"));
    EXPECT_TRUE(ini.WriteEnum("Options", "Mode", kModes, 1));
    EXPECT_FALSE(ini.WriteEnum("Options", "Mode", kModes, 3));
    EXPECT_TRUE(ini.WriteInteger("Options", "Count", -3));
    ini.SetFileName(path); // the same name keeps the store open
    EXPECT_TRUE(ini.IsOpen());
    ini.SetFileName(dir.File("other.ini")); // another name closes (and saves) it
    EXPECT_FALSE(ini.IsOpen());
    // The saved text ends every line with CRLF and puts one more CRLF after the section.
    EXPECT_EQ(ReadFile(path),
              "[Options]\r\nKeep=1\r\nName=value\r\nMode=wdStretch\r\nCount=-3\r\n\r\n");
}

TEST(AppIni, ProfileModeUsesTheFirstOccurrenceAndWritesInPlace) {
    TempDir dir;
    const std::string path = dir.File("profile.ini");
    WriteFile(path, "; settings\r\n[Port]\r\nName = \"COM 3\"\r\nName=later\r\nBaud=9600\r\n\r\n"
                    "[port]\r\nBaud=1\r\n[Other]\r\nx='q'\r\n");
    TAppIni ini;
    ini.SetFileName(path);
    // Unlike TMemIniFile, the first section of a name and the first occurrence of a key win, and
    // both double and single quotes are stripped from the value.
    EXPECT_EQ(ini.ReadString("PORT", "name", ""), "COM 3");
    EXPECT_EQ(ini.ReadInteger("Port", "Baud", 0), 9600);
    EXPECT_EQ(ini.ReadString("Other", "x", ""), "q");
    // Writes edit the file in place: Baud is replaced in the first Port section, Parity goes after
    // that section's last key and before its blank line, and the new section is appended at the
    // end.
    EXPECT_TRUE(ini.WriteString("Port", "Baud", "19200"));
    EXPECT_TRUE(ini.WriteString("Port", "Parity", "N"));
    EXPECT_TRUE(ini.WriteString("New", "k", "v"));
    EXPECT_EQ(ReadFile(path), "; settings\r\n[Port]\r\nName = \"COM 3\"\r\nName=later\r\n"
                              "Baud=19200\r\nParity=N\r\n\r\n[port]\r\nBaud=1\r\n[Other]\r\n"
                              "x='q'\r\n[New]\r\nk=v\r\n");
    TIniFileEx file(path);
    TStrings names;
    // Section names are listed once each, without case, so "port" does not appear beside "Port".
    file.ReadSections(names);
    EXPECT_EQ(names, (TStrings{"Port", "Other", "New"}));
    // DeleteKey matches without case, and EraseSection removes the header together with its lines.
    file.DeleteKey("port", "parity");
    file.EraseSection("Other");
    EXPECT_EQ(ReadFile(path), "; settings\r\n[Port]\r\nName = \"COM 3\"\r\nName=later\r\n"
                              "Baud=19200\r\n\r\n[port]\r\nBaud=1\r\n[New]\r\nk=v\r\n");
}

TEST(AppIni, WritesWithLineBreaksAreRefused) {
    TempDir dir;
    const std::string path = dir.File("settings.ini");
    // Both the file-backed and the in-memory paths are run, with the file rewritten each time so
    // one pass cannot affect the next.
    for (const bool inMemory : {false, true}) {
        WriteFile(path, "[S]\r\nk=1\r\n");
        TAppIni ini;
        ini.SetFileName(path);
        ini.SetInMemory(inMemory);
        // A line break in the value, section or key is refused, since it would add lines to the
        // file; the stored value stays 1.
        EXPECT_FALSE(ini.WriteString("S", "k", "2\r\n[Injected]\r\nx=1"));
        EXPECT_FALSE(ini.WriteString("S\n", "k", "2"));
        EXPECT_FALSE(ini.WriteString("S", "k\r", "2"));
        EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
        ini.Close();
        EXPECT_EQ(ReadFile(path).find("Injected"), std::string::npos);
    }
}

TEST(AppIni, WritesThatFailReturnFalseAndKeepTheFile) {
    TempDir dir;
    WriteFile(dir.File("plain"), "x");
    const std::string fifo = dir.File("pipe.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = dir.File("large.ini"); // over the size an INI file may have
    WriteFile(large, "[S]\r\nk=1\r\n");
    // 64u << 20 is 67108864 bytes, so the file is one byte over that size.
    std::filesystem::resize_file(large, (64u << 20) + 1);
    const struct {
        std::string name;
        bool exists; // there but unreadable: deletes are refused as well
    } cases[] = {
        {dir.Path().string(), true},
        {dir.File("plain/sub.ini"), false},
        {fifo, true},
        {large, true},
    };
    // For every name the plain write fails, the in-memory write succeeds but Close must leave the
    // target alone, and an explicit UpdateFile throws.
    for (const auto& c : cases) {
        TAppIni ini;
        ini.SetFileName(c.name);
        EXPECT_FALSE(ini.WriteString("S", "k", "2")) << c.name;
        TAppIni inMemory; // accepted in memory, but closing must not replace the file
        inMemory.SetFileName(c.name);
        inMemory.SetInMemory(true);
        EXPECT_TRUE(inMemory.WriteString("S", "k", "2"));
        inMemory.Close();
        EXPECT_THROW(TMemIniFile(c.name).UpdateFile(), std::runtime_error) << c.name;
        if (!c.exists)
            continue;
        TIniFileEx file(c.name);
        EXPECT_THROW(file.DeleteKey("S", "k"), std::runtime_error) << c.name;
        EXPECT_THROW(file.EraseSection("S"), std::runtime_error) << c.name;
    }
    // The closing checks show that no case replaced or truncated the existing targets.
    EXPECT_EQ(ReadFile(dir.File("plain")), "x");
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(std::filesystem::file_size(large), (64u << 20) + 1);
}

TEST(AppIni, RegistryModeKeepsKeysUnderTheConfigurationFolder) {
    TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    {
        TAppIni ini;
        ini.SetUseRegistry(true);
        // The key maps to a path under XDG_CONFIG_HOME: the leading backslash is dropped,
        // backslashes become slashes, the ".." segment is removed without climbing, and ".ini" is
        // added, so this key becomes Software/Tervane/Lumora.ini.
        ini.SetRegistryKey("\\Software\\..\\Tervane\\Lumora");
        EXPECT_EQ(ini.RegistryFileName(), dir.File("Software/Tervane/Lumora.ini"));
        EXPECT_TRUE(ini.WriteString("Options", "Last language", "Fr"));
        EXPECT_EQ(ini.ReadString("Options", "Last language", ""), "Fr");
        // A root key set this way adds a "root-" folder named by the key in eight upper-case hex
        // digits.
        ini.SetRootKey(0x80000002u);
        EXPECT_EQ(ini.RegistryFileName(), dir.File("root-80000002/Software/Tervane/Lumora.ini"));
    }
    // Checked after the inner scope ends, so it holds whether the write reached disk at once or on
    // destruction.
    EXPECT_EQ(ReadFile(dir.File("Software/Tervane/Lumora.ini")),
              "[Options]\r\nLast language=Fr\r\n");
    // The variable is put back as it was, or removed if it had been unset.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(AppIni, AttachedReaderIsUsed) {
    auto reader = std::make_unique<TMemIniFile>();
    // SetText parses LF-only text directly, and "0x10" converts to 16 although section and key are
    // read with other case.
    reader->SetText("[S]\nk = 0x10\n");
    TAppIni ini;
    ini.SetReadOnly(true);
    // The attached reader is used as the source in place of any file.
    ini.AttachReader(std::move(reader));
    EXPECT_EQ(ini.ReadInteger("s", "K", 0), 16);
}

// A store whose every operation fails, as a broken registry or disk would.
class FailingIni : public TMemIniFile {
  public:
    std::string ReadString(std::string_view, std::string_view, std::string_view) const override {
        throw EAppIniError("read failed");
    }
    void WriteString(std::string_view, std::string_view, std::string_view) override {
        throw EAppIniError("write failed");
    }
    bool ValueExists(std::string_view, std::string_view) const override {
        throw EAppIniError("lookup failed");
    }
};

TEST(AppIni, OperationErrorsBecomeDefaultsUnlessRaiseOnError) {
    TAppIni ini;
    ini.SetReadOnly(true);
    ini.AttachReader(std::make_unique<FailingIni>());
    // Without SetRaiseOnError each thrown EAppIniError becomes the caller's default, or false for
    // writes and lookups.
    EXPECT_EQ(ini.ReadString("a", "b", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("a", "b", 4), 4);
    EXPECT_EQ(ini.ReadEnum("a", "b", 1, kModes), 1);
    EXPECT_EQ(ini.ReadStringList("a", "b", "keep"), "keep");
    EXPECT_FALSE(ini.WriteString("a", "b", "c"));
    EXPECT_FALSE(ini.ValueExists("a", "b"));
    // After this, the same failures reach the caller as EAppIniError.
    ini.SetRaiseOnError(true);
    EXPECT_THROW(ini.ReadString("a", "b", "d"), EAppIniError);
    EXPECT_THROW(ini.WriteString("a", "b", "c"), EAppIniError);
    EXPECT_THROW(ini.ValueExists("a", "b"), EAppIniError);
}

TEST(TextUtils, CaseFreeComparisonFoldsLatinGreekAndCyrillic) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "ABC", 0},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", 0},               // été / ÉTÉ
        {"\xC5\x93", "\xC5\x92", 0},                                 // œ / Œ
        {"\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92", 0},                 // αβ / ΑΒ
        {"\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\x9F\xD0\xA0\xD0\x98", 0}, // при / ПРИ
        {"a", "B", -1},
        {"_", "a", -1}, // folded to lower case: punctuation below letters
        {"Z", "a", 1},
        {"\xFF", "\xFF", 0}, // invalid UTF-8 compares as bytes
    };
    // The result is -1, 0 or 1. Both sides are folded to lower case, so "Z" against "a" compares z
    // with a and gives 1, and "_" (0x5F) stays below "a" (0x61) although it is above "A" (0x41).
    for (const auto& c : cases)
        EXPECT_EQ(CompareText(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(TextUtils, DecodesFilesAndSplitsLines) {
    // Text that is not valid UTF-8 is decoded byte by byte as Windows-1252, while a UTF-8 byte
    // order mark is only stripped.
    EXPECT_EQ(DecodeFileText("\x80\x93\xA0\xFF"), "\xE2\x82\xAC\xE2\x80\x9C\xC2\xA0\xC3\xBF");
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFok"), "ok");
    EXPECT_EQ(DecodeFileText("\xED\xA0\x80"),
              "\xC3\xAD\xC2\xA0\xE2\x82\xAC"); // a surrogate is not UTF-8
    // CR, LF and CRLF each end a line, and a final terminator adds no empty line, so "" gives no
    // lines and "\r\n" gives one empty line.
    EXPECT_EQ(SplitLines("a\r\nb\rc\n\nd\r\n"), (std::vector<std::string>{"a", "b", "c", "", "d"}));
    EXPECT_TRUE(SplitLines("").empty());
    EXPECT_EQ(SplitLines("\r\n"), (std::vector<std::string>{""}));
}

} // namespace
} // namespace lumora
