/*
 * Tests the text form of a radio image and the file calls built on it. FormatImageText writes
 * bytes as rows of sixteen uppercase hex values, and ParseImageText reads whitespace-separated hex
 * numbers back into an image. LoadImageFile and SaveImageFile wrap these with file checks. A load
 * fills only the first kFileBytes bytes and leaves the image untouched on any failure, and every
 * failure is a string holding the quoted path and a reason. A save goes through a temporary file,
 * so a failed save leaves the old file whole and no leftovers, and a replaced file keeps its mode.
 */
#include "data/ImageFile.h"

#include "TestSupport.h"
#include "data/CopyCodec.h"
#include "data/EditorJson.h"

#include <sys/stat.h>

namespace velmar {
namespace {

using test::FixturePath;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Byte i becomes i * 5 + seed, cut to eight bits. For example, seed 9 at index 60 gives 309,
// stored as 53. Two different seeds below 256 therefore give images that differ at every index,
// which lets the tests see any byte a call touched.
RadioImage Patterned(std::uint8_t seed) {
    RadioImage image;
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 5 + seed);
    }
    return image;
}

// The image holds its own index in each byte, so every row of the text shows which bytes it came
// from.
TEST(ImageFile, WriterFormat) {
    RadioImage image{};
    for (std::size_t i = 0; i < kImageSize; ++i) {
        image[i] = static_cast<std::uint8_t>(i);
    }
    const std::string text = FormatImageText(image);
    // The length is 34 rows of 48 characters, each row being sixteen "XX " groups with the last
    // space replaced by a newline. That makes 544 values, so only the file bytes are written, not
    // the whole image.
    ASSERT_EQ(text.size(), 1632U);
    EXPECT_EQ(text.substr(0, 48), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    EXPECT_EQ(text.substr(48 * 15, 48), "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF\n");
    // Row 33 starts at byte 528, whose low eight bits are 0x10. Taking the substring to the end
    // also shows that nothing follows the last newline.
    EXPECT_EQ(text.substr(48 * 33), "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Values are separated by single spaces and the row ends straight after its sixteenth value.
    EXPECT_EQ(text.find(" \n"), std::string::npos);
}

// The cases pin down the reading rules. Hex digits may be either case. A longer number keeps only
// its low byte, so "1FF" gives FF and "FFFFFFFFFF12" gives 12. A 0x prefix and a + or - sign are
// accepted, so "-1" gives FF, but a lone "-" stores nothing. Reading stops at the first text that
// is not a number, such as "zz" or a comma. Any whitespace, including \r, \v and \f, separates
// values.
TEST(ImageFile, ParserRules) {
    const struct {
        std::string text;
        std::size_t stored;
        std::vector<std::uint8_t> first;
    } cases[] = {
        {"", 0, {}},
        {"   \n\t ", 0, {}},
        {"ab cD Ef", 3, {0xAB, 0xCD, 0xEF}},
        {"1FF 100 FFFFFFFFFF12", 3, {0xFF, 0x00, 0x12}},
        {"0x1f 0X20 -1 +2 -", 4, {0x1F, 0x20, 0xFF, 0x02}},
        {"0xg", 1, {0x00}}, // "0" is read, then "xg" stops the reading
        {"12 zz 34", 1, {0x12}},
        {"12,34", 1, {0x12}},
        {"\r\n\v\f7\r\n8", 2, {0x07, 0x08}},
    };
    for (const auto& c : cases) {
        RadioImage image;
        // 0xEE marks bytes the parser has not written, so the check after the loop can see where
        // writing stopped.
        image.fill(0xEE);
        EXPECT_EQ(ParseImageText(c.text, image), c.stored) << c.text;
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(image[i], c.first[i]) << c.text << " at " << i;
        }
        // The byte right after the stored count must still hold the mark. When nothing is stored,
        // this is byte 0.
        EXPECT_EQ(image[c.stored], 0xEE) << c.text;
    }
}

// The text offers 1024 values, but parsing stops at kFileBytes. The next byte keeps the zero from
// image{}.
TEST(ImageFile, ParserStopsAfterTheFileBytes) {
    std::string text;
    for (int i = 0; i < 1024; ++i) {
        text += "11 ";
    }
    RadioImage image{};
    EXPECT_EQ(ParseImageText(text, image), kFileBytes);
    EXPECT_EQ(image[kFileBytes - 1], 0x11);
    EXPECT_EQ(image[kFileBytes], 0x00);
}

TEST(ImageFile, LoaderRulesOnFixtureFiles) {
    // uppercase.bin is loaded first as the reference for the first 544 bytes of every fixture.
    RadioImage upper = Patterned(1);
    ASSERT_EQ(LoadImageFile(FixturePath("uppercase.bin"), upper), std::nullopt);

    for (const char* file : {"uppercase.bin", "lowercase.bin"}) {
        const RadioImage before = Patterned(9);
        RadioImage image = before;
        ASSERT_EQ(LoadImageFile(FixturePath(file), image), std::nullopt) << file;
        // Bytes past what the file holds, and the whole high copy, keep their values.
        for (std::size_t i = kFileBytes; i < kImageSize; ++i) {
            ASSERT_EQ(image[i], before[i]) << file << " at " << i;
        }
        // The lowercase fixture must give exactly the same file bytes as the uppercase one.
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + kFileBytes, upper.begin()));
    }
}

// A file that is not a whole image is refused and the image stays as it was: the start of a
// good file, one that stops at a text that is not a number, random bytes, an empty file, and
// a file too large for an image.
TEST(ImageFile, IncompleteOrForeignFilesAreRefused) {
    TempDir dir;
    const std::string good = ReadFile(FixturePath("uppercase.bin"));
    // A fixed-seed linear congruential generator fills random.bin with the same bytes on every
    // run, taking bits 16 to 23 of each state.
    std::string random(4096, '\0');
    unsigned seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    std::string huge = good;
    // huge is one byte over 1 MiB, that is 1048577 bytes, padded with spaces. exactlyLimit is
    // exactly 1048576 bytes and must load, so the size limit includes its edge.
    huge.resize((1u << 20) + 1, ' ');
    std::string exactlyLimit = good;
    exactlyLimit.resize(1u << 20, ' ');
    // In first160.bin, 160 characters are three full rows (144 characters, 48 values) plus "XX "
    // five times and one lone digit. The lone digit still counts as a value, so the load sees 48 +
    // 5 + 1 = 54 values.
    const struct {
        const char* name;
        std::string text;
        const char* reason; // nullptr: it loads
    } cases[] = {
        {"first160.bin", good.substr(0, 160), "not a complete radio image file (54 of 544 values)"},
        {"short100.bin", ReadFile(FixturePath("short100.bin")), "(100 of 544 values)"},
        {"wide-values.bin", ReadFile(FixturePath("wide-values.bin")), "(7 of 544 values)"},
        {"random.bin", random, "not a complete radio image file"},
        {"empty.bin", "", "(0 of 544 values)"},
        {"huge.bin", huge, "not a radio image file (larger than 1 MiB)"},
        {"padded.bin", exactlyLimit, nullptr},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        WriteFile(path, c.text);
        const RadioImage before = Patterned(5);
        RadioImage image = before;
        const auto failure = LoadImageFile(path, image);
        if (c.reason == nullptr) {
            EXPECT_EQ(failure, std::nullopt) << c.name;
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.name;
        // The path must appear inside single quotes in the message.
        EXPECT_NE(failure->find("'" + path + "'"), std::string::npos) << *failure;
        EXPECT_NE(failure->find(c.reason), std::string::npos) << *failure;
        // A refused file must leave every byte as it was before the call.
        EXPECT_EQ(image, before) << c.name;
    }
}

// The sample editor contents are encoded into the low copy and saved. The saved text must match
// both FormatImageText and the stored sample.bin. Loading and decoding it again must give back the
// same contents.
TEST(ImageFile, SaveThenLoadGivesTheSameEditor) {
    TempDir dir;
    EditorContents sample;
    ASSERT_EQ(EditorFromJson(ReadFile(test::SamplePath("sample.json")), sample), std::nullopt);
    RadioImage image{};
    EncodeCopy(sample, Copy::Low, image);
    const std::string path = dir.File("saved.bin");
    ASSERT_EQ(SaveImageFile(path, image), std::nullopt);
    EXPECT_EQ(ReadFile(path), FormatImageText(image));
    EXPECT_EQ(ReadFile(path), ReadFile(test::SamplePath("sample.bin")));

    // Loading into a patterned image, rather than a zeroed one, makes the check below the decode
    // meaningful.
    RadioImage loaded = Patterned(3);
    ASSERT_EQ(LoadImageFile(path, loaded), std::nullopt);
    EditorContents decoded;
    DecodeCopy(loaded, Copy::Low, decoded);
    EXPECT_EQ(decoded, sample);
    // Only the file's 544 bytes arrive; the rest of the image is as it was.
    EXPECT_TRUE(
        std::equal(loaded.begin() + kFileBytes, loaded.end(), Patterned(3).begin() + kFileBytes));
}

// Loading needs only read permission on the file.
TEST(ImageFile, ReadOnlyFileLoads) {
    TempDir dir;
    const std::string path = dir.File("readonly.bin");
    WriteFile(path, ReadFile(FixturePath("uppercase.bin")));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    RadioImage image{};
    EXPECT_EQ(LoadImageFile(path, image), std::nullopt);
    // The fixture's first value arriving in byte 0 shows that the data was really read.
    EXPECT_EQ(image[0], 0xC8);
}

// The cases are a missing file, a directory, a path that runs through a regular file, an empty
// path, and a named pipe. The expected reasons are the system error texts for the first four.
TEST(ImageFile, LoadFailuresNameTheFileAndLeaveTheImage) {
    TempDir dir;
    WriteFile(dir.File("plain"), "x");
    ASSERT_EQ(::mkfifo(dir.File("fifo.bin").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.File("missing.bin"), "No such file or directory"},
        {dir.Path().string(), "Is a directory"},
        {dir.File("plain") + "/inside.bin", "Not a directory"},
        {"", "No such file or directory"},
        {dir.File("fifo.bin"), "not a regular file"}, // refused without waiting for a writer
    };
    for (const auto& c : cases) {
        const RadioImage before = Patterned(4);
        RadioImage image = before;
        const auto failure = LoadImageFile(c.path, image);
        ASSERT_TRUE(failure) << c.path;
        EXPECT_NE(failure->find("'" + c.path + "'"), std::string::npos) << *failure;
        EXPECT_NE(failure->find(c.reason), std::string::npos) << *failure;
        EXPECT_EQ(image, before);
    }
}

// Names are sorted so the comparisons do not depend on the order in which the directory is listed.
std::vector<std::string> Names(const test::fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : test::fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each save fails, and afterwards the folder holds only the three entries made beforehand. This
// shows a failed save creates nothing and leaves no temporary file.
TEST(ImageFile, SaveFailuresAreReportedAndLeaveNoTrace) {
    TempDir dir;
    WriteFile(dir.File("plain"), "x");
    test::fs::create_directory(dir.File("folder.bin"));
    ASSERT_EQ(::mkfifo(dir.File("fifo.bin").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.File("plain") + "/out.bin", "Not a directory"},
        {dir.File("folder.bin"), "Is a directory"},
        {dir.File("no/such/folder/out.bin"), "No such file or directory"},
        {"/proc/velmar-image.bin", ""},
        {dir.File("fifo.bin"), "not a regular file"},
    };
    for (const auto& c : cases) {
        const auto failure = SaveImageFile(c.path, Patterned(1));
        ASSERT_TRUE(failure) << c.path;
        EXPECT_NE(failure->find("'" + c.path + "'"), std::string::npos) << *failure;
        EXPECT_NE(failure->find(c.reason), std::string::npos) << *failure;
    }
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"fifo.bin", "folder.bin", "plain"}));
}

TEST(ImageFile, FailedSaveKeepsThePreviousFileWhole) {
    TempDir dir;
    // The name leaves no room for the temporary file's suffix, so the save fails while the
    // old file is there to be damaged.
    const std::string path = dir.File(std::string(250, 'n') + ".bin");
    WriteFile(path, FormatImageText(Patterned(2)));
    const auto failure = SaveImageFile(path, Patterned(7));
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("File name too long"), std::string::npos) << *failure;
    EXPECT_EQ(ReadFile(path), FormatImageText(Patterned(2)));
    // One entry shows that no temporary file was left beside the old one.
    EXPECT_EQ(Names(dir.Path()).size(), 1U);
}

// The file is saved, its mode is changed to 0640, and it is saved again. The second save must
// replace the contents and still leave mode 0640 and a single file.
TEST(ImageFile, SaveReplacesAndKeepsTheFileMode) {
    TempDir dir;
    const std::string path = dir.File("image.bin");
    ASSERT_EQ(SaveImageFile(path, Patterned(2)), std::nullopt);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(SaveImageFile(path, Patterned(5)), std::nullopt);
    EXPECT_EQ(ReadFile(path), FormatImageText(Patterned(5)));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640U);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"image.bin"}));
}

} // namespace
} // namespace velmar
