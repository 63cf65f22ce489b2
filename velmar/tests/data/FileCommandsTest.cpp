/*
 * Tests the commands behind Open and Save. SaveEditorToFile validates the contents, writes them
 * into a RadioImage and then to disk. OpenImageFile reads an image file into both the image and
 * the editor contents. WithDefaultExtension adds an extension to a chosen file name. The caller's
 * RadioImage is shared between these calls, and only its first kFileBytes are read from or written
 * to a file. The tests check what stays untouched on both success and failure.
 */
#include "data/FileCommands.h"

#include "TestSupport.h"
#include "data/EditorJson.h"
#include "data/ImageFile.h"

namespace velmar {
namespace {

using test::ReadFile;
using test::TempDir;

// Default contents fail validation at the first setting, Keypad Tone. Nothing is written to disk
// and the image stays zeroed.
TEST(FileCommands, SaveWithTheClearedEditorShowsTheFirstMessageAndWritesNothing) {
    TempDir dir;
    RadioImage image{};
    const SaveOutcome outcome = SaveEditorToFile(EditorContents{}, dir.File("new.bin"), image);
    EXPECT_EQ(outcome.kind, SaveOutcome::Kind::Invalid);
    EXPECT_EQ(outcome.message, "The Keypad Tone setting is invalid [Enable / Disable].");
    EXPECT_FALSE(test::fs::exists(dir.File("new.bin")));
    EXPECT_EQ(image, RadioImage{});
}

// Open, then Save elsewhere: the editor comes back whole, the 128 bytes before the settings
// travel with the file, and the high copy of the image is never touched.
TEST(FileCommands, OpenThenSaveKeepsTheLeadingBytesAndTheHighCopy) {
    TempDir dir;
    RadioImage source{};
    EditorContents sample;
    ASSERT_EQ(EditorFromJson(ReadFile(test::SamplePath("sample.json")), sample), std::nullopt);
    ASSERT_EQ(OpenImageFile(test::SamplePath("sample.bin"), source, sample), std::nullopt);
    // The first kLowSettings bytes get a distinct pattern, so the final comparison shows whether
    // they survive both open and save.
    for (std::size_t i = 0; i < kLowSettings; ++i) {
        source[i] = static_cast<std::uint8_t>(0xFF - i);
    }
    ASSERT_EQ(SaveImageFile(dir.File("with-header.bin"), source), std::nullopt);

    RadioImage image{};
    // Filling with 0x77 marks every byte from kFileBytes to the end, which opening must leave
    // alone.
    image.fill(0x77);
    EditorContents contents;
    ASSERT_EQ(OpenImageFile(dir.File("with-header.bin"), image, contents), std::nullopt);
    EXPECT_EQ(contents, sample);
    EXPECT_TRUE(std::all_of(image.begin() + kFileBytes, image.end(),
                            [](std::uint8_t b) { return b == 0x77; }));

    const SaveOutcome outcome = SaveEditorToFile(contents, dir.File("copy.bin"), image);
    ASSERT_EQ(outcome.kind, SaveOutcome::Kind::Saved) << outcome.message;
    // The saved copy must match the file it was opened from byte for byte, pattern bytes included.
    EXPECT_EQ(ReadFile(dir.File("copy.bin")), ReadFile(dir.File("with-header.bin")));
}

TEST(FileCommands, FailuresLeaveImageAndEditorAsTheyWere) {
    TempDir dir;
    RadioImage image{};
    image.fill(0x42);
    EditorContents contents = test::ValidPanel();
    const auto failure = OpenImageFile(dir.File("missing.bin"), image, contents);
    ASSERT_TRUE(failure);
    EXPECT_EQ(contents, test::ValidPanel());
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0x42; }));

    test::WriteFile(dir.File("plain"), "x");
    // Using a regular file as a directory makes the write fail. The result is WriteFailed,
    // carrying the system's 'Not a directory' text.
    const SaveOutcome outcome =
        SaveEditorToFile(test::ValidPanel(), dir.File("plain") + "/out.bin", image);
    EXPECT_EQ(outcome.kind, SaveOutcome::Kind::WriteFailed);
    EXPECT_NE(outcome.message.find("Not a directory"), std::string::npos) << outcome.message;
}

// Names as a file dialog returns them; the extension is looked for in the last part only.
TEST(FileCommands, ANameWithoutAnExtensionGetsTheDefaultOne) {
    // A trailing dot does not count as an extension, so 'radio.' becomes 'radio..bin'. A leading
    // dot does count, so '.radio' is kept. Any existing extension is kept whatever its case.
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"/home/u/radio", "/home/u/radio.bin"},
        {"/home/u/radio.bin", "/home/u/radio.bin"},
        {"/home/u/radio.BIN", "/home/u/radio.BIN"},
        {"/home/u/radio.img", "/home/u/radio.img"},
        {"/home/u/lists.d/radio", "/home/u/lists.d/radio.bin"},
        {"/home/u/radio.", "/home/u/radio..bin"},
        {"/home/u/.radio", "/home/u/.radio"},
        {"/home/u/radio.tar.gz", "/home/u/radio.tar.gz"},
        {"radio", "radio.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithDefaultExtension(c.chosen, ".bin"), c.saved) << c.chosen;
    }
    EXPECT_EQ(WithDefaultExtension("/tmp/channels", ".csv"), "/tmp/channels.csv");
}

} // namespace
} // namespace velmar
