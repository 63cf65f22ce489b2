/*
 * Checks the text helpers against fixed byte cases: decoding file bytes with and without a leading
 * mark and with a fallback when they are not UTF-8, UTF-16 decoding and encoding in both byte
 * orders, atomic file replacement, and removal of menu ampersands. The file cases run in a
 * TempDir, and the read-only case forks a child that drops to an unprivileged user so the file
 * mode actually binds.
 */
#include "support/TextUtils.h"

#include "TestFiles.h"
#include "Unprivileged.h"
#include "support/ConfigUtils.h"
#include "support/Utf16Text.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

namespace lumora {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Keeps only the permission bits, setuid, setgid and sticky included, so expected values like 0640
// compare directly; a file that cannot be examined gives 0.
unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777u : 0u;
}

// A mark followed by text that is not UTF-8 loses the mark, not the first line's start.
TEST(TextUtils, ByteOrderMarkIsAlwaysDropped) {
    // Each case gives input bytes, the expected UTF-8 text and whether the decoder had to fall
    // back; the empty input and the mark alone both decode to an empty text.
    const struct {
        std::string bytes;
        std::string text;
        bool fellBack;
    } cases[] = {
        {"\xEF\xBB\xBF[Lumora Info]\r\nCaption=\x93Hi\x94",
         "[Lumora Info]\r\nCaption=\xE2\x80\x9CHi\xE2\x80\x9D", true},
        {"\xEF\xBB\xBF[Lumora Info]\r\n", "[Lumora Info]\r\n", false},
        {"[A]\xE9", "[A]\xC3\xA9", true},
        {"", "", false},
        {"\xEF\xBB\xBF", "", false},
    };
    for (const auto& c : cases) {
        // The flag starts opposite to the expected value so the check fails if DecodeFileText
        // never sets it.
        bool fellBack = !c.fellBack;
        EXPECT_EQ(DecodeFileText(c.bytes, &fellBack), c.text) << c.bytes;
        EXPECT_EQ(fellBack, c.fellBack) << c.bytes;
        // DecodesAsUtf8 must agree with the decoder: it is true exactly when no fallback was
        // needed.
        EXPECT_EQ(DecodesAsUtf8(c.bytes), !c.fellBack) << c.bytes;
    }
    // The same bytes through an in-memory ini show that its loader applies the same decoding
    // before values are read.
    TMemIniFile ini;
    ini.SetText("\xEF\xBB\xBF[Lumora Info]\r\nCaption=\x93Hi\x94\r\n");
    EXPECT_EQ(ini.ReadString("Lumora Info", "Caption", ""), "\xE2\x80\x9CHi\xE2\x80\x9D");
}

TEST(WriteFileAtomic, KeepsTheModeOfTheFileItReplaces) {
    TempDir dir;
    const std::string path = dir.File("Default.lng");
    WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomic(path, "new"));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Mode(path), 0640u);
}

TEST(WriteFileAtomic, NewFileFollowsTheUmask) {
    TempDir dir;
    // umask is process-wide, so it is restored before any assertion can end the test; the expected
    // 0640 is 0666 with the 027 bits cleared.
    const mode_t saved = ::umask(027);
    const bool written = WriteFileAtomic(dir.File("new.ini"), "x");
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(Mode(dir.File("new.ini")), 0640u);
}

TEST(WriteFileAtomic, WritesThroughALinkToItsTarget) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "real");
    WriteFile(dir.File("real/settings.ini"), "old");
    ASSERT_EQ(::chmod(dir.File("real/settings.ini").c_str(), 0600), 0);
    // The link targets are relative, so each resolves against the folder holding the link; the
    // write must reach the real file and leave both links as links.
    std::filesystem::create_symlink("real/settings.ini", dir.Path() / "link.ini");
    std::filesystem::create_symlink("link.ini", dir.Path() / "link2.ini"); // a chain
    ASSERT_TRUE(WriteFileAtomic(dir.File("link2.ini"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link2.ini"));
    EXPECT_EQ(ReadFile(dir.File("real/settings.ini")), "new");
    EXPECT_EQ(Mode(dir.File("real/settings.ini")), 0600u);

    // A link naming itself never resolves, so the write must fail and the link stay in place.
    std::filesystem::create_symlink("loop.ini", dir.Path() / "loop.ini");
    EXPECT_FALSE(WriteFileAtomic(dir.File("loop.ini"), "x"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "loop.ini"));
}

TEST(WriteFileAtomic, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(WriteFileAtomic(fifo, "x"));
    EXPECT_FALSE(std::filesystem::is_regular_file(fifo));
    // Exactly one entry remains, so a refused write leaves no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The rename needs only a writable folder; a file its user may not write stays all the same
// (run as an unprivileged user: root may write any file).
TEST(WriteFileAtomic, ReadOnlyFileIsNotReplaced) {
    TempDir dir;
    // mkdtemp created the folder 0700, which would keep the unprivileged child out of it entirely.
    test::OpenToEveryone(dir.Path());
    const std::string path = dir.File("Default.lng");
    WriteFile(path, "[Form]\r\nk=v\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The child reports a word instead of asserting, because the comparison happens here in the
    // parent.
    const auto run = test::RunUnprivileged(
        [&] { return std::string(WriteFileAtomic(path, "new") ? "replaced" : "refused"); });
    // Where privileges cannot be dropped the test is skipped with the reason instead of failing.
    if (!run.ran)
        GTEST_SKIP() << run.output;
    EXPECT_EQ(run.output, "refused");
    EXPECT_EQ(ReadFile(path), "[Form]\r\nk=v\r\n");
    EXPECT_EQ(Mode(path), 0444u);
}

TEST(Utf16Text, DecodesBothByteOrdersAndMarksWhatIsBroken) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        bool lossless;
    } const cases[] = {
        {"LE", std::string("\xFF\xFEH\0\xE4\0\x3D\xD8\x00\xDE", 10), "H\xC3\xA4\xF0\x9F\x98\x80",
         true},
        {"BE", std::string("\xFE\xFF\0H\0\xE4\xD8\x3D\xDE\x00", 10), "H\xC3\xA4\xF0\x9F\x98\x80",
         true},
        {"mark only", "\xFF\xFE", "", true},
        {"odd last byte", std::string("\xFF\xFEH\0x", 5), "H\xEF\xBF\xBD", false},
        {"lone high surrogate at the end", std::string("\xFF\xFE\x3D\xD8", 4), "\xEF\xBF\xBD",
         false},
        {"lone low surrogate",
         std::string("\xFF\xFE\x00\xDE"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a",
         false},
        {"NUL", std::string("\xFF\xFE\0\0a\0", 6),
         "\xEF\xBF\xBD"
         "a",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with a two-byte mark, and Utf16MarkOf picks the byte order from it.
        const TTextEncoding encoding = Utf16MarkOf(c.bytes);
        ASSERT_NE(encoding, TTextEncoding::Bytes);
        bool lossless = !c.lossless;
        EXPECT_EQ(DecodeUtf16Text(c.bytes, encoding, &lossless), c.text);
        EXPECT_EQ(lossless, c.lossless);
        EXPECT_EQ(DecodeFileText(c.bytes), c.text); // every loader takes UTF-16
        // Only lossless cases round-trip; broken input was replaced during decoding and cannot
        // give back the same bytes.
        if (c.lossless) {
            EXPECT_EQ(EncodeText(c.text, encoding), c.bytes);
        }
    }
    // Input with another leading mark, or one byte too short for a two-byte mark, is reported as
    // plain Bytes.
    EXPECT_EQ(Utf16MarkOf("\xEF\xBB\xBFx"), TTextEncoding::Bytes);
    EXPECT_EQ(Utf16MarkOf("\xFF"), TTextEncoding::Bytes);
    // A text byte that is not valid UTF-8 does not stop encoding: the result is still the mark
    // followed by two code units.
    EXPECT_EQ(EncodeText("a\xFF", TTextEncoding::Utf16LE), std::string("\xFF\xFE"
                                                                       "a\0\xFD\xFF",
                                                                       6));
}

TEST(TextUtils, WithoutMnemonics) {
    const std::pair<std::string, std::string> cases[] = {
        {"&Browse CD", "Browse CD"},
        {"E&xit", "Exit"},
        {"&1 \xC2\xBB", "1 \xC2\xBB"},
        {"Fish && Chips", "Fish & Chips"},
        {"&&&x", "&x"},
        {"trailing &", "trailing &"},
        {"&\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a&\nb", "a&\nb"},
        {"", ""},
        {"&", "&"},
        {"no marks", "no marks"},
    };
    // A doubled ampersand becomes one and a single one before a character is dropped, so three in
    // a row leave one; a trailing or lone ampersand, or one before a line break, stays.
    for (const auto& [caption, expected] : cases)
        EXPECT_EQ(WithoutMnemonics(caption), expected) << caption;
}

} // namespace
} // namespace lumora
