/*
 * Tests CIni, the settings-file reader and writer, against real files in a temporary folder. The
 * tests cover how names, quotes, comments, line endings and encodings are read, which lines a
 * write or delete may touch, which names and values a write refuses, and how file modes, links,
 * full disks, read-only files and folders, and two processes writing at once affect it. Most tests
 * build a table of cases, write each case's file, run CIni on it, then compare the bytes on disk
 * or the value read back. The failure tests also require that the old file stays whole and that no
 * file but lock files remains beside it. IniNamesEqual's comparison rules close the file.
 */
#include "app/Ini.h"

#include "app/IniDocument.h"
#include "tests/app/TempDir.h"
#include "tests/app/Unprivileged.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmar {
namespace {

using testing::FileMode;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The test passes "<default>" as the lookup's default, so a key found with an empty value and a
// missing key give different results.
struct ReadCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected; // "<default>" when the default must come back
};

TEST(IniRead, SyntaxAndCaseRules) {
    // Lookups ignore case, also beyond ASCII, and the blanks around names; only the first matching
    // section and the first key of a name count, so in "first section wins" the later [s] is never
    // searched. Bytes that are not UTF-8 are read as Windows-1252, so 0xC4 matches the UTF-8 ä of
    // the lookup. The UTF-16 case gives its length, 18 bytes, because the literal holds NULs.
    const ReadCase cases[] = {
        {"plain", "[S]\nk=v\n", "S", "k", "v"},
        {"section case", "[SerialPort]\nComPort=COM3\n", "SERIALPORT", "ComPort", "COM3"},
        {"key case", "[S]\nComPort=COM3\n", "S", "comport", "COM3"},
        {"blanks around names", "  [ S ]  \n \t Key \t=v\n", "S", " key ", "v"},
        {"blanks around value", "[S]\nk= \t v w \t \n", "S", "k", "v w"},
        {"double quotes dropped", "[S]\nk=\"v w\"\n", "S", "k", "v w"},
        {"single quotes dropped", "[S]\nk='v'\n", "S", "k", "v"},
        {"unpaired quote kept", "[S]\nk=\"v\n", "S", "k", "\"v"},
        {"first key wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        {"first section wins", "[S]\na=1\n[s]\nk=2\n", "S", "k", "<default>"},
        {"key of other section", "[T]\nk=1\n[S]\nj=2\n", "S", "k", "<default>"},
        {"comment line", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
        {"commented key only", "[S]\n ;k=1\n", "S", "k", "<default>"},
        {"before any section", "k=1\n[S]\n", "S", "k", "<default>"},
        {"line without equals", "[S]\nk\n", "S", "k", "<default>"},
        {"equals at start", "[S]\n=k\n", "S", "", "<default>"},
        {"equals in value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"empty value", "[S]\nk=\n", "S", "k", ""},
        {"crlf endings", "[S]\r\nk=v\r\n", "S", "k", "v"},
        {"no final newline", "[S]\nk=v", "S", "k", "v"},
        {"utf-8 byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
        {"section without bracket", "[S\nk=v\n", "S", "k", "v"},
        {"non-ascii case", "[S]\n\xC3\x84rger=1\n", "S", "\xC3\xA4RGER", "1"},
        {"windows-1252 bytes", "[S]\n\xC4rger=\xE9t\xE9\n", "S", "\xC3\xA4rger",
         "\xC3\xA9t\xC3\xA9"},
        {"utf-16 little endian", std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\n\0", 18), "S", "K",
         "v"},
        {"missing section", "[T]\nk=v\n", "S", "k", "<default>"},
        {"empty file", "", "S", "k", "<default>"},
        // Files from other editors: a CR alone ends a line; VT and FF are blanks.
        {"cr endings", "[S]\rk=v\r", "S", "k", "v"},
        {"cr endings, later key", "[S]\ra=1\rk=v", "S", "k", "v"},
        {"cr endings, later section", "[T]\ra=1\r[S]\rk=v\r", "S", "k", "v"},
        {"mixed endings", "[S]\r\na=1\rk=v\n", "S", "k", "v"},
        {"cr before crlf", "[S]\r\r\nk=v\r\n", "S", "k", "v"},
        {"vertical tab and form feed", "\f[S]\v\n\vk\f=\f\vv\v\n", "S", "k", "v"},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file and reads it through a new CIni.
        WriteFile(dir / "a.ini", c.file);
        const CIni ini((dir / "a.ini").string());
        EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), c.expected);
    }
}

TEST(IniRead, MissingOrUnreadableFileGivesDefault) {
    TempDir dir;
    // With no default given, a missing file reads as an empty string.
    EXPECT_EQ(CIni((dir / "SerialPort.dll").string()).GetString("SerialPort", "ComPort"), "");
    // A folder path, a FIFO with no writer and a CIni made without a path all give the default.
    // Reading the FIFO must return and not wait for a writer, and a write to it fails.
    EXPECT_EQ(CIni(dir.Path().string()).GetString("S", "k", "d"), "d");
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
    EXPECT_EQ(CIni((dir / "fifo.ini").string()).GetString("S", "k", "d"), "d")
        << "no writer awaited";
    EXPECT_FALSE(CIni((dir / "fifo.ini").string()).WriteString("S", "k", "v"));
    EXPECT_EQ(CIni().GetString("S", "k", "d"), "d");
    EXPECT_TRUE(CIni((dir / "none").string()).GetKeyNames("S").empty());
}

TEST(IniRead, LongValuesComeBackWhole) {
    TempDir dir;
    CIni ini((dir / "a.ini").string());
    // 511 and 512 lie on either side of 512, and 100000 is far past it; each length overwrites the
    // same key and must read back unchanged.
    for (size_t length : {511u, 512u, 1500u, 100000u}) {
        SCOPED_TRACE(length);
        std::string value;
        for (size_t i = 0; i < length; ++i) {
            value += static_cast<char>('a' + i % 26);
        }
        ASSERT_TRUE(ini.WriteString("S", "k", value));
        EXPECT_EQ(ini.GetString("S", "k"), value);
    }
}

TEST(IniRead, KeyNames) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"names trimmed, equals-first line skipped",
         "[U]\nAlice=1x\n Bob \t= 0y\n=x\n",
         {"Alice", "Bob"}},
        {"file order, duplicates kept", "[U]\nz=1\na=2\nZ=3\n", {"z", "a", "Z"}},
        {"comments, blanks and lines without equals skipped", "[U]\n;c=1\n\nplain\nk=\n", {"k"}},
        {"only the first matching section", "[U]\na=1\n[V]\nb=2\n[u]\nc=3\n", {"a"}},
        {"missing section", "[V]\na=1\n", {}},
        {"crlf", "[U]\r\na=1\r\nb=2\r\n", {"a", "b"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "a.ini", c.file);
        // The lookup passes "u" against [U] headers, so the section matches regardless of case.
        // Names come in file order with repeats such as z and Z kept, and only the first matching
        // section is listed.
        EXPECT_EQ(CIni((dir / "a.ini").string()).GetKeyNames("u"), c.expected);
    }
}

TEST(IniWrite, ChangesOnlyTheLinesItMust) {
    enum class Op { Write, Delete };
    struct Case {
        const char* name;
        std::string before; // "<none>": no file
        Op op;
        std::string section;
        std::string key;
        std::string value;
        std::string after; // "<none>": still no file
    };
    const Case cases[] = {
        {"creates the file", "<none>", Op::Write, "S", "k", "v", "[S]\nk=v\n"},
        {"replaces the value, keeps comments",
         "; settings\n[S]\n; the port\nk=old\nj=2\n\n[T]\nk=3\n", Op::Write, "S", "k", "new",
         "; settings\n[S]\n; the port\nk=new\nj=2\n\n[T]\nk=3\n"},
        {"keeps the file's spelling of the key", "[S]\n  ComPort = COM1\n", Op::Write, "s",
         "COMPORT", "COM2", "[S]\nComPort=COM2\n"},
        {"adds a key after the section's last line", "[S]\na=1\n\n[T]\nb=2\n", Op::Write, "S", "c",
         "3", "[S]\na=1\nc=3\n\n[T]\nb=2\n"},
        {"adds a key to an empty section", "[S]\n[T]\n", Op::Write, "S", "c", "3",
         "[S]\nc=3\n[T]\n"},
        {"adds a section at the end", "[T]\nb=2\n", Op::Write, "S", "c", "3",
         "[T]\nb=2\n[S]\nc=3\n"},
        {"keeps crlf endings", "[S]\r\na=1\r\n", Op::Write, "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
        {"file without final newline", "[S]\na=1", Op::Write, "S", "b", "2", "[S]\na=1\nb=2\n"},
        {"keeps the byte-order mark", "\xEF\xBB\xBF[S]\na=1\n", Op::Write, "S", "a", "2",
         "\xEF\xBB\xBF[S]\na=2\n"},
        {"empty value", "[S]\na=1\n", Op::Write, "S", "a", "", "[S]\na=\n"},
        {"utf-16 file with a doubled mark keeps its first line",
         std::string("\xFF\xFE\xFF\xFE[\0S\0]\0\n\0a\0=\0\x31\0\n\0", 20), Op::Write, "S", "b", "2",
         "\xEF\xBB\xBF\xEF\xBB\xBF[S]\na=1\n[S]\nb=2\n"},
        {"windows-1252 file is written as utf-8", "[S]\nn=\xE9\n", Op::Write, "S", "a", "1",
         "[S]\nn=\xC3\xA9\na=1\n"},
        {"delete keeps the other lines", "[S]\n;c\na=1\nb=2\n[T]\na=3\n", Op::Delete, "s", "A", "",
         "[S]\n;c\nb=2\n[T]\na=3\n"},
        {"delete removes every line of the key", "[S]\na=1\nA=2\nb=3\n", Op::Delete, "S", "a", "",
         "[S]\nb=3\n"},
        {"delete of a missing key", "[S]\nb=3\n", Op::Delete, "S", "a", "", "[S]\nb=3\n"},
        {"delete on a missing file", "<none>", Op::Delete, "S", "a", "", "<none>"},
        {"delete of a last line without newline", "[S]\na=1\nb=2", Op::Delete, "S", "b", "",
         "[S]\na=1"},
        {"replaces a last line without newline", "[S]\na=1", Op::Write, "S", "a", "2", "[S]\na=2"},
        {"header without newline", "[S]", Op::Write, "S", "k", "v", "[S]\nk=v\n"},
        {"keeps blank lines", "[S]\n\n\na=1\n\n\n[T]\n", Op::Write, "S", "b", "2",
         "[S]\n\n\na=1\nb=2\n\n\n[T]\n"},
        {"keeps cr endings", "[S]\ra=1\r[T]\rb=2\r", Op::Write, "S", "c", "3",
         "[S]\ra=1\rc=3\r[T]\rb=2\r"},
        {"replaces a value between cr endings", "[S]\ra=1\rb=2\r", Op::Write, "S", "a", "9",
         "[S]\ra=9\rb=2\r"},
        {"adds a section to a cr file", "[T]\rb=2", Op::Write, "S", "c", "3",
         "[T]\rb=2\r[S]\rc=3\r"},
        {"delete in a cr file", "[S]\ra=1\rb=2\r", Op::Delete, "S", "a", "", "[S]\rb=2\r"},
        {"delete of a last crlf line without newline", "[S]\r\na=1\r\nb=2", Op::Delete, "S", "b",
         "", "[S]\r\na=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "a.ini";
        if (c.before != "<none>") {
            WriteFile(path, c.before);
        }
        CIni ini(path.string());
        // The same CIni writes and then reads back, so each case also checks that a lookup sees
        // the change.
        const bool ok = c.op == Op::Write ? ini.WriteString(c.section, c.key, c.value)
                                          : ini.DeleteKey(c.section, c.key);
        EXPECT_TRUE(ok) << ini.LastError();
        // A delete on a missing file must succeed without creating the file.
        if (c.after == "<none>") {
            EXPECT_FALSE(std::filesystem::exists(path));
        } else {
            EXPECT_EQ(ReadFile(path), c.after);
        }
        if (c.op == Op::Write) {
            EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), c.value);
        } else {
            EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), "<default>");
        }
    }
}

TEST(IniWrite, RefusesWhatTheSyntaxCannotHold) {
    struct Case {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    };
    // A name with "=" or a value with a line break would read back as other keys.
    const Case cases[] = {
        {"equals in key", "S", "a=1", "0pw"},
        {"line break in value", "S", "a", "1\nb=2"},
        {"carriage return", "S", "a", "1\r"},
        {"empty key", "S", "", "v"},
        {"blank key", "S", "  ", "v"},
        {"key like a section", "S", "[T]", "v"},
        {"key like a comment", "S", ";a", "v"},
        {"bracket in section", "S]x", "a", "v"},
        {"empty section", "", "a", "v"},
        {"invalid utf-8 in key", "S", "\xFF", "v"},
        {"invalid utf-8 in value", "S", "a", "\xC3("},
        {"nul in value", "S", "a", std::string("1\0", 2)},
    };
    // One file and one CIni serve every case, so a refused write that changed anything would show
    // in the byte comparison of every later case.
    TempDir dir;
    const auto path = dir / "a.ini";
    const std::string before = "[S]\nb=2\n";
    WriteFile(path, before);
    CIni ini(path.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each refused write must leave an error message and leave the file's bytes as they were.
        EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_FALSE(ini.LastError().empty());
        EXPECT_EQ(ReadFile(path), before);
        // With a good key before it in the same write: all or nothing.
        EXPECT_FALSE(ini.WriteStrings(c.section, {{"good", "1"}, {c.key, c.value}}));
        EXPECT_EQ(ReadFile(path), before);
    }
}

TEST(IniWrite, SeveralKeysInOneWrite) {
    TempDir dir;
    const auto path = dir / "a.ini";
    WriteFile(path, "; kept\n[S]\nb=2\n[T]\nc=3\n");
    CIni ini(path.string());
    // Section "s" finds [S]; B replaces b in place, and a, which is new, goes after the section's
    // last line.
    EXPECT_TRUE(ini.WriteStrings("s", {{"a", "1"}, {"B", "4"}}));
    EXPECT_EQ(ReadFile(path), "; kept\n[S]\nb=4\na=1\n[T]\nc=3\n");
    // A section missing from the file is created, and reading it back ignores the case of both
    // section and key.
    EXPECT_TRUE(ini.WriteStrings("New", {{"x", "y"}}));
    EXPECT_EQ(ini.GetString("new", "X"), "y");
}

TEST(IniWrite, Permissions) {
    TempDir dir;
    const auto path = dir / "a.ini";
    CIni ini(path.string());
    // A new file gets 0644, and a rewrite keeps whatever bits the file has. A mode set with
    // SetFileMode applies to later writes and deletes as well as to new files.
    ASSERT_TRUE(ini.WriteString("S", "a", "1"));
    EXPECT_EQ(FileMode(path), 0644u);

    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(ini.WriteString("S", "a", "2"));
    EXPECT_EQ(FileMode(path), 0640u) << "a rewrite keeps the file's bits";

    ini.SetFileMode(0600);
    ASSERT_TRUE(ini.WriteString("S", "a", "3"));
    EXPECT_EQ(FileMode(path), 0600u);
    ASSERT_TRUE(ini.DeleteKey("S", "a"));
    EXPECT_EQ(FileMode(path), 0600u);

    CIni secret((dir / "b.ini").string());
    secret.SetFileMode(0600);
    ASSERT_TRUE(secret.WriteString("S", "a", "1"));
    EXPECT_EQ(FileMode(dir / "b.ini"), 0600u)
        << "a new file of secrets is never readable by others";
}

TEST(IniWrite, FollowsALinkToTheFile) {
    TempDir dir;
    WriteFile(dir / "real.ini", "[S]\na=1\n");
    std::filesystem::create_symlink("real.ini", dir / "link.ini");
    // A rename of the new text over link.ini would turn the link into a plain file and leave
    // real.ini at a=1; the two checks below rule that out.
    CIni ini((dir / "link.ini").string());
    ASSERT_TRUE(ini.WriteString("S", "a", "2")) << ini.LastError();
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(ReadFile(dir / "real.ini"), "[S]\na=2\n");
}

// Files in folder besides the lock files that writes leave beside their file on purpose.
size_t FileCount(const std::filesystem::path& folder) {
    // Counts every entry except those ending in .lock, folders included, so a temporary file left
    // by a failed write raises the count.
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        count += entry.path().extension() == ".lock" ? 0 : 1;
    }
    return count;
}

// A disk that fills up mid-write: the file size limit stops the write part way, as a full
// disk would, and applies to root too.
TEST(IniWrite, FailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const auto path = dir / "a.ini";
    const std::string before = "[S]\na=1\n";
    WriteFile(path, before);
    CIni ini(path.string());

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going past the 64-byte limit makes the write fail with an error
    // and does not end the process; the 1000-character value cannot fit.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = ini.WriteString("S", "b", std::string(1000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    // The error message must name the file.
    EXPECT_NE(ini.LastError().find(path.string()), std::string::npos) << ini.LastError();
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FileCount(dir.Path()), 1u) << "the temporary file is removed";
}

TEST(IniWrite, WritesThatCannotHappen) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    std::filesystem::create_directory(dir / "folder.ini");
    struct Case {
        const char* name;
        std::filesystem::path path;
    };
    const Case cases[] = {
        {"parent is a regular file", dir / "file" / "a.ini"},
        {"target is a folder", dir / "folder.ini"},
        {"folder missing", dir / "missing" / "a.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIni ini(c.path.string());
        EXPECT_FALSE(ini.WriteString("S", "a", "1"));
        EXPECT_FALSE(ini.LastError().empty());
    }
    EXPECT_EQ(ReadFile(dir / "file"), "x");
    // Only "file" and the folder "folder.ini" may remain: no failed write created a file or left a
    // temporary behind.
    EXPECT_EQ(FileCount(dir.Path()), 2u);
}

TEST(IniWrite, ReadOnlyFolderLeavesTheOldFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders; the size-limit test covers this";
    }
    TempDir dir;
    const auto path = dir / "a.ini";
    WriteFile(path, "[S]\na=1\n");
    ::chmod(dir.Path().c_str(), 0555);
    CIni ini(path.string());
    EXPECT_FALSE(ini.WriteString("S", "a", "2"));
    ::chmod(dir.Path().c_str(), 0755);
    // The folder gets write permission back before this check, so its entries can be deleted
    // later.
    EXPECT_EQ(ReadFile(path), "[S]\na=1\n");
}

// The rename that replaces the file needs only a writable folder; a file its user may not
// write must stay as it is all the same.
TEST(IniWrite, ReadOnlyFileIsNotReplaced) {
    TempDir dir;
    // The folder is opened to everyone so that only the file's own 0444 mode stops the
    // unprivileged writes.
    testing::OpenToEveryone(dir.Path());
    const auto path = dir / "SerialPort.dll";
    const std::string before = "[Port]\nName=COM1\n";
    WriteFile(path, before);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The body runs without privileges and reports in one string what happened: the write and the
    // delete must be refused, the error must name the file, and the read must still see COM1.
    const auto run = testing::RunUnprivileged([&] {
        CIni ini(path.string());
        std::string seen = ini.WriteString("Port", "Name", "COM2") ? "written" : "refused";
        seen += ini.LastError().find(path.string()) != std::string::npos ? ", named" : ", unnamed";
        seen += ini.DeleteKey("Port", "Name") ? ", deleted" : ", refused";
        seen += ", reads " + ini.GetString("Port", "Name");
        return seen;
    });
    if (!run.ran) {
        // When no unprivileged run was possible, its output gives the reason for the skip.
        GTEST_SKIP() << run.output;
    }
    EXPECT_EQ(run.output, "refused, named, refused, reads COM1");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FileMode(path), 0444u);
}

// Two programs adding accounts at once (the window and the command line): each change is
// made under the file's lock, so neither write loses the other's.
TEST(IniWrite, TwoProcessesWritingAtOnceLoseNothing) {
    TempDir dir;
    const auto path = dir / "PermissLevel.dll";
    constexpr int kPerProcess = 150;
    int gate[2];
    // The pipe is a start gate: each child blocks in read until every write end is closed, which
    // happens once both children and the parent have closed their copies, and read then returns
    // end of file.
    ASSERT_EQ(::pipe(gate), 0);
    pid_t children[2] = {-1, -1};
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            ::close(gate[1]);
            char go = 0;
            (void)::read(gate[0], &go, 1); // both start when the gate closes
            CIni ini(path.string());
            // A child ends through _exit with status 1 if any write failed, so it skips the exit
            // handling that it inherited from the test process.
            int failures = 0;
            for (int i = 0; i < kPerProcess; ++i) {
                // Names differ across processes and steps, so 2 × 150 = 300 distinct keys must be
                // listed at the end; a lost update shows as fewer.
                const std::string name = "user" + std::to_string(p) + "-" + std::to_string(i);
                failures += ini.WriteString("UserPermissLevel", name, "0secret") ? 0 : 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    const auto names = CIni(path.string()).GetKeyNames("UserPermissLevel");
    EXPECT_EQ(names.size(), 2u * kPerProcess);
}

TEST(IniNames, CompareLikeTheProfileFunctions) {
    // Names compare without regard to case, É and é included, and without the blanks at their
    // ends. Inner blanks and extra letters count, and two different bytes that are not UTF-8 stay
    // different.
    EXPECT_TRUE(IniNamesEqual("Admin", "ADMIN"));
    EXPECT_TRUE(IniNamesEqual(" Admin\t", "admin"));
    EXPECT_TRUE(IniNamesEqual("\xC3\x89mile", "\xC3\xA9MILE"));
    EXPECT_FALSE(IniNamesEqual("Admin", "Admins"));
    EXPECT_FALSE(IniNamesEqual("Ad min", "Admin"));
    EXPECT_FALSE(IniNamesEqual("\xFF", "\xFE"));
}

} // namespace
} // namespace velmar
