/*
 * Tests reading icons and cursors from icon files, NE programs and PE modules into TMyIcon, all
 * from bytes built by the fixture helpers. A loaded TMyIcon holds shared image pointers together
 * with a desired size and a current index, and BestImageIndex picks among its images by size and
 * depth. For programs a non-negative index counts groups by position and a negative one names a
 * group's id. Failures reach the caller as exceptions whose messages the tests compare, while
 * ExtractIconHandles is expected to return false on the same inputs. Many cases are damaged or
 * hostile files that must give an error quickly instead of crashing, hanging or allocating without
 * bound.
 */
#include "support/MyIcons.h"

#include "IconFixtures.h"
#include "TestFiles.h"
#include "support/ExeUtils.h"
#include "support/ShellIcons.h"

#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace lumora {
namespace {

using namespace lumora::test;

// Returns the what() text of any std::exception the action throws, or an empty string when it
// throws nothing; other exception types are not caught.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Loads through a stream, so tests can feed bytes without writing a file.
TMyIcon IconFromBytes(const std::string& bytes) {
    std::istringstream in(bytes);
    TMyIcon icon;
    icon.LoadFromStream(in);
    return icon;
}

std::string Saved(const TMyIcon& icon) {
    std::ostringstream out;
    icon.SaveToStream(out);
    return out.str();
}

// Sizes 16, 32 and 48 at 4, 8 and 32 bits per pixel, in that order.
std::string ThreeSizes() {
    return MakeIcoFile({IconEntry(16, 4), IconEntry(32, 8), IconEntry(48, 32)});
}

TEST(MyIcon, IconFileWithThreeSizesGivesSmallAndLargeImages) {
    TempDir dir;
    const std::string path = dir.File("disc.Ico"); // the extension is compared in upper case
    WriteFile(path, ThreeSizes());
    TMyIcon icon;
    icon.LoadIconFile(path, 7); // the index is ignored for icon files
    ASSERT_EQ(icon.ImageCount(), 3u);
    EXPECT_FALSE(icon.IsCursor());
    EXPECT_EQ(icon.ResourceName(), "");
    const int sizes[] = {16, 32, 48};
    const int depths[] = {4, 8, 32};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(icon.Image(i)->Width(), sizes[i]);
        EXPECT_EQ(icon.Image(i)->Height(), sizes[i]);
        EXPECT_EQ(icon.Image(i)->BitsPerPixel(), depths[i]);
        EXPECT_EQ(icon.Image(i)->Kind(), TIconKind::Icon);
        EXPECT_FALSE(icon.Image(i)->IsPng());
    }
    EXPECT_EQ(icon.BestImageIndex(16, 16), 0);
    EXPECT_EQ(icon.BestImageIndex(32, 32), 1);
    EXPECT_EQ(icon.CurrentIndex(), 1); // several images: the large size
    EXPECT_EQ(icon.GetWidth(), 32);

    TMyIconImagePtr large, small;
    // The large image is the 32-pixel one and the small the 16-pixel one, and the small one's
    // bytes equal those the icon loaded.
    ASSERT_TRUE(ExtractIconHandles(path, 0, &large, &small));
    EXPECT_EQ(small, icon.Image(0) ? small : nullptr);
    EXPECT_EQ(small->Width(), 16);
    EXPECT_EQ(large->Width(), 32);
    EXPECT_EQ(small->Data(), icon.Image(0)->Data());
    TMyIconImagePtr only;
    // With its flag true and size 16, ExtractIconHandle is expected to give the 16-pixel image
    // alone.
    EXPECT_TRUE(ExtractIconHandle(path, 0, only, true, 16));
    EXPECT_EQ(only->Width(), 16);
    // Null outputs or an empty path give false, and a failed call leaves the large output null.
    EXPECT_FALSE(ExtractIconHandles(path, 0, nullptr, nullptr));
    EXPECT_FALSE(ExtractIconHandles("", 0, &large, &small));
    EXPECT_EQ(large, nullptr);
}

// Worked case 28x28: the 24-pixel image and both 32-pixel ones are 4 away; the larger size wins,
// and among the two 32-pixel images the 24-bit one beats the 1-bit one, giving index 4. At 1x1 the
// closest size is 16, where the 32-bit image (1) beats the 4-bit one.
TEST(MyIcon, BestImageIndexScoring) {
    const std::string bytes = MakeIcoFile({
        IconEntry(16, 4),                               // 0
        IconEntry(16, 32),                              // 1: same size, deeper
        IconEntry(24, 8),                               // 2
        IconEntry(32, 1),                               // 3
        IconEntry(32, 24),                              // 4
        {MakePngHead(256, 256, 16, 6), 0, 0, 0, 1, 32}, // 5: 64 bits per pixel
        {MakePngHead(64, 64, 8, 6), 64, 64, 0, 1, 32},  // 6
    });
    TMyIcon icon = IconFromBytes(bytes);
    struct Case {
        int Width, Height, Expected;
    } cases[] = {
        {16, 16, 1},   // closest size, then the greater depth
        {20, 20, 2},   // 16 and 24 are as close: the larger one
        {28, 28, 4},   // 24 and 32 as close: larger, then deeper
        {32, 32, 4},   //
        {48, 48, 6},   // 32 and 64 as close: the larger
        {256, 256, 5}, // only image of that size, even at 64 bits
        {1, 1, 1},     //
        {16, 32, 4},   // distance 16 to both 16x16 and 32x32: the larger
    };
    for (const Case& c : cases) {
        EXPECT_EQ(icon.BestImageIndex(c.Width, c.Height), c.Expected) << c.Width << "x" << c.Height;
        // The same answer on a second call shows the result does not depend on the choice made
        // before.
        EXPECT_EQ(icon.BestImageIndex(c.Width, c.Height), c.Expected) << "second call";
    }
    EXPECT_EQ(icon.BestImageIndex(0, 0), 4); // no desired size: the large icon size
    // Once a desired size is set, BestImageIndex(0, 0) uses 16x16 and the current index follows
    // the choice.
    icon.SetWidth(16);
    icon.SetHeight(16);
    EXPECT_EQ(icon.BestImageIndex(0, 0), 1);
    EXPECT_EQ(icon.CurrentIndex(), 1);
    icon.SetImageIndex(3);
    EXPECT_EQ(icon.CurrentImage()->BitsPerPixel(), 1);
    // An index past the images leaves no current image, and the icon reports itself empty.
    icon.SetImageIndex(99);
    EXPECT_EQ(icon.CurrentImage(), nullptr);
    EXPECT_TRUE(icon.GetEmpty());

    // A 64-bit image loses against a 32-bit image of the same size.
    TMyIcon deep = IconFromBytes(MakeIcoFile({{MakePngHead(32, 32, 16, 6), 32, 32, 0, 1, 32},
                                              {MakePngHead(32, 32, 8, 2), 32, 32, 0, 1, 24}}));
    EXPECT_EQ(deep.BestImageIndex(32, 32), 1);
    // A header claiming 65535 planes of 65280 bits: a huge depth, ranked last, no overflow.
    std::string absurd = MakeBitmap(32, 32, 8);
    // Planes at offset 12 and bit count at offset 14 of the bitmap header: 65535 times 65280 is
    // 4,278,124,800, past the int range, so the depth is expected clamped to 0x7FFFFFFF and the
    // 4-bit image wins.
    Patch16(absurd, 12, 65535);
    Patch16(absurd, 14, 65280);
    TMyIcon huge = IconFromBytes(MakeIcoFile({{absurd, 32, 32}, IconEntry(32, 4)}));
    EXPECT_EQ(huge.Image(0)->BitsPerPixel(), 0x7FFFFFFF);
    EXPECT_EQ(huge.BestImageIndex(32, 32), 1);
    // An icon with no images has no best index.
    EXPECT_EQ(TMyIcon().BestImageIndex(16, 16), -1);
}

TEST(MyIcon, PngImagesTakeSizeAndDepthFromThePngHeader) {
    struct Case {
        unsigned Depth, ColourType;
        int Bits;
    } cases[] = {{8, 6, 32}, {8, 2, 24}, {4, 3, 4}, {8, 0, 8}, {8, 4, 16}, {16, 6, 64}};
    for (const Case& c : cases) {
        // The entry says 0x0 at 8 bits; the PNG says otherwise.
        const std::string png = MakePngHead(256, 128, c.Depth, c.ColourType);
        TMyIcon icon = IconFromBytes(MakeIcoFile({{png, 0, 0, 0, 1, 8}}));
        ASSERT_EQ(icon.ImageCount(), 1u);
        const TMyIconImage& image = *icon.Image(0);
        EXPECT_TRUE(image.IsPng());
        EXPECT_EQ(image.Width(), 256);
        EXPECT_EQ(image.Height(), 128);
        EXPECT_EQ(image.BitsPerPixel(), c.Bits);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.ImageBytes()), image.ImageSize()),
                  png);
        // Saved as it is, with the entry made from the PNG's header.
        const std::string saved = Saved(icon);
        // 22 bytes are the 6-byte file header plus one 16-byte entry, so the PNG follows
        // unchanged.
        EXPECT_EQ(saved.substr(22), png);
        EXPECT_EQ(static_cast<unsigned char>(saved[6]), 0u); // 256 is written as 0
        EXPECT_EQ(static_cast<unsigned char>(saved[7]), 128u);
        // Byte 12 is the entry's bit count (entry at 6, field at 6), filled from the PNG header
        // rather than the 8 the entry first said.
        EXPECT_EQ(static_cast<unsigned char>(saved[12]), c.Bits);
    }
    // Colour type 5 is not defined by PNG, and a zero width gives no image, so both files are
    // refused.
    EXPECT_EQ(ErrorOf([] {
                  IconFromBytes(MakeIcoFile({{MakePngHead(16, 16, 8, 5), 16, 16}}));
              }),
              "Invalid icon");
    EXPECT_EQ(ErrorOf([] {
                  IconFromBytes(MakeIcoFile({{MakePngHead(0, 16, 8, 6), 16, 16}}));
              }),
              "Invalid icon");
}

TEST(MyIcon, CursorKeepsHotSpotsAndSavesThemBack) {
    // In a cursor's entries the planes and bit-count fields carry the hot spot's X and Y, which is
    // what PlanesOrX and BitsOrY set here.
    std::vector<IcoEntry> entries = {IconEntry(32, 1), IconEntry(16, 4)};
    entries[0].PlanesOrX = 5;
    entries[0].BitsOrY = 7;
    entries[1].PlanesOrX = 1;
    entries[1].BitsOrY = 2;
    const std::string file = MakeIcoFile(entries, 2);
    TempDir dir;
    WriteFile(dir.File("arrow.CUR"), file);
    TMyIcon icon;
    icon.LoadIconFile(dir.File("arrow.CUR"), 0);
    ASSERT_EQ(icon.ImageCount(), 2u);
    EXPECT_TRUE(icon.IsCursor());
    EXPECT_EQ(icon.Image(0)->Kind(), TIconKind::Cursor);
    EXPECT_EQ(icon.Image(0)->HotSpotX(), 5);
    EXPECT_EQ(icon.Image(0)->HotSpotY(), 7);
    EXPECT_EQ(icon.Image(1)->HotSpotX(), 1);
    EXPECT_EQ(icon.Image(1)->HotSpotY(), 2);
    // The test expects each cursor image's data to be 4 bytes longer than the bitmap stored in the
    // file, room for two 16-bit hot-spot values.
    EXPECT_EQ(icon.Image(0)->Data().size(), entries[0].Data.size() + 4);
    EXPECT_EQ(icon.Image(0)->BitsPerPixel(), 1); // from the bitmap header, not the entry
    // Saving writes type 2 and the hot spots into the entries: the same file again.
    EXPECT_EQ(Saved(icon), file);
}

TEST(MyIcon, SaveWritesTheIconFileLayout) {
    const std::string file = ThreeSizes();
    TMyIcon icon = IconFromBytes(file);
    EXPECT_EQ(Saved(icon), file);
    // An icon read at an offset inside a larger stream.
    std::istringstream in("padding" + file);
    // Reading must take the entries' offsets from where the stream stood, here byte 7 after the
    // padding, not from byte 0.
    in.seekg(7);
    TMyIcon inner;
    inner.LoadFromStream(in);
    EXPECT_EQ(Saved(inner), file);
}

TEST(MyIcon, EmptyDirectoryLoadsAsEmptyIcon) {
    TempDir dir;
    WriteFile(dir.File("empty.ico"), MakeIcoFile({}));
    TMyIcon icon;
    icon.LoadIconFile(dir.File("empty.ico"), 0);
    EXPECT_EQ(icon.ImageCount(), 0u);
    EXPECT_TRUE(icon.GetEmpty());
    EXPECT_EQ(icon.BestImageIndex(16, 16), -1);
    EXPECT_EQ(icon.CurrentImage(), nullptr);
    TMyIconImagePtr large, small;
    EXPECT_FALSE(ExtractIconHandles(dir.File("empty.ico"), 0, &large, &small));
    EXPECT_EQ(Saved(icon), MakeIcoFile({}));
}

TEST(MyIcon, BrokenIconFilesGiveTheirErrors) {
    const std::string good = ThreeSizes();
    std::string wrongType = good;
    // Offset 2 holds the file type, 1 for icons and 2 for cursors; 3 is neither.
    Patch16(wrongType, 2, 3);
    // 39 bytes are one short of a 40-byte bitmap header.
    std::string shortImage = MakeIcoFile({{std::string(39, 'x'), 16, 16}});
    std::string shortCursor = MakeIcoFile({{MakeBitmap(16, 16, 1).substr(0, 39), 16, 16}}, 2);
    std::string pastEnd = good;
    // The first entry's data offset (entry at 6, field at 12) set to the file size, so the image
    // would start at the end.
    Patch32(pastEnd, 6 + 12, static_cast<std::uint32_t>(good.size()));
    std::string hugeSize = good;
    Patch32(hugeSize, 6 + 8, 0xFFFFFFFFu);
    std::string tooMany = good;
    // The count at offset 4 claims 300 entries where 3 follow.
    Patch16(tooMany, 4, 300);
    // 200 entries naming the same 1 MiB image: over the bound for one icon's images.
    std::vector<IcoEntry> repeated(200, IcoEntry{std::string(1 << 20, '\0'), 16, 16});
    std::string manyCopies = MakeIcoFile({repeated[0]});
    Patch16(manyCopies, 4, 200);
    std::string entries;
    for (int i = 0; i < 200; ++i)
        entries += manyCopies.substr(6, 16);
    manyCopies = manyCopies.substr(0, 6) + entries + repeated[0].Data;
    for (int i = 0; i < 200; ++i)
        Patch32(manyCopies, 6 + 16 * static_cast<std::size_t>(i) + 12, 6 + 16 * 200);
    const std::string bitmapHeader = MakeBitmap(16, 16, 4);
    // 10 bytes: the header and only 4 of the first entry's 16 bytes.
    std::string withoutEntries = good.substr(0, 10);

    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Error;
    } cases[] = {
        {"wrong type", wrongType, "Invalid icon"},
        {"image shorter than its header", shortImage, "Invalid icon"},
        {"cursor image shorter than header and hot spot", shortCursor, "Invalid icon"},
        {"data past the end", pastEnd, "Stream read error"},
        {"huge size", hugeSize, "Invalid icon"},
        {"too many images", tooMany, "Invalid icon"},
        {"one image named 200 times", manyCopies, "Invalid icon"},
        {"truncated header", good.substr(0, 4), "Stream read error"},
        {"truncated directory", withoutEntries, "Stream read error"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { IconFromBytes(c.Bytes); }), c.Error) << c.Name;
        WriteFile(dir.File("bad.ico"), c.Bytes);
        TMyIconImagePtr large, small;
        // The same bytes written as a file make ExtractIconHandles return false instead of
        // throwing.
        EXPECT_FALSE(ExtractIconHandles(dir.File("bad.ico"), 0, &large, &small)) << c.Name;
    }
    EXPECT_EQ(ErrorOf([] { TMyIcon().LoadFromClipboardFormat(); }), "Clipboard not supported");
    EXPECT_EQ(ErrorOf([] { TMyIcon().SaveToClipboardFormat(); }), "Clipboard not supported");
    EXPECT_FALSE(ErrorOf([&] {
                     TMyIcon icon;
                     icon.LoadIconFile(dir.File("missing.ico"), 0);
                 }).empty());
}

// A FIFO in place of an icon file or a program is refused before it is opened: the open would
// wait for a writer for ever.
TEST(MyIcon, AFifoIsRefusedBeforeItIsOpened) {
    TempDir dir;
    // An icon name, a program name and a name without extension cover each way LoadIconFile may
    // choose how to read the path.
    for (const char* name : {"disc.ico", "setup.exe", "noext"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(mkfifo(dir.File(name).c_str(), 0600), 0);
        EXPECT_EQ(ErrorOf([&] {
                      TMyIcon icon;
                      icon.LoadIconFile(dir.File(name), 0);
                  }),
                  "Cannot open file \"" + dir.File(name) + "\". Not a regular file");
        TMyIconImagePtr large, small;
        EXPECT_FALSE(ExtractIconHandles(dir.File(name), 0, &large, &small));
    }
}

// Assign shares the images rather than copying them: both icons point at one image, and the copy
// also takes the desired width and image index.
TEST(MyIcon, AssignSharesImages) {
    TMyIcon source = IconFromBytes(ThreeSizes());
    source.SetWidth(16);
    source.SetImageIndex(2);
    TMyIcon copy;
    copy.Assign(source);
    ASSERT_EQ(copy.ImageCount(), 3u);
    EXPECT_EQ(copy.Image(1).get(), source.Image(1).get());
    EXPECT_EQ(copy.Image(1).use_count(), 2);
    EXPECT_EQ(copy.DesiredWidth(), 16);
    EXPECT_EQ(copy.ImageIndex(), 2);
    source.Clear();
    EXPECT_EQ(copy.Image(1).use_count(), 1); // the last reference keeps it
    EXPECT_EQ(copy.Image(1)->Width(), 32);
}

// ---- NE programs and icon libraries ----

std::string IconResourceData(int size, int bits) {
    // An icon resource is a bare bitmap of the given size and depth.
    return MakeBitmap(size, size, bits);
}

// Icons with ids 1 to 3, then groups 5 and 154 and a named group, in that table order; group 5
// lists the 32-pixel icon before the 16-pixel one.
std::string NeProgram() {
    const std::string i16 = IconResourceData(16, 4);
    const std::string i32 = IconResourceData(32, 4);
    const std::string i48 = IconResourceData(48, 8);
    return MakeNeFile({
        {kRtIcon, 1, "", i16},
        {kRtIcon, 2, "", i32},
        {kRtIcon, 3, "", i48},
        {kRtGroupIcon, 5, "", MakeGroup({{32, 32, 4, 0, 2}, {16, 16, 4, 0, 1}})},
        {kRtGroupIcon, 154, "", MakeGroup({{48, 48, 8, 0, 3}})},
        {kRtGroupIcon, 0, "MainIcon", MakeGroup({{16, 16, 4, 0, 1}, {48, 48, 8, 0, 3}})},
    });
}

// Positions 0, 1 and 2 follow the groups' table order (5, 154, MainIcon), while -5 and -154 find
// groups by id; images keep the order their group lists them in.
TEST(NeIcons, GroupsByIdAndByPosition) {
    TempDir dir;
    const std::string path = dir.File("SETUP.EXE");
    WriteFile(path, NeProgram());
    TMyExeFile exe(path);
    EXPECT_EQ(exe.ExeFormat(), TExeFormat::NE);
    EXPECT_EQ(exe.ResidentNames(), std::vector<std::string>{"PROGRAM"});
    EXPECT_FALSE(exe.IsIconLibrary());

    struct Case {
        std::int64_t Index;
        std::string Name;
        std::vector<int> Sizes;
    } cases[] = {
        {0, "5", {32, 16}}, {-5, "5", {32, 16}},       {-154, "154", {48}},
        {1, "154", {48}},   {2, "MainIcon", {16, 48}},
    };
    for (const Case& c : cases) {
        TMyIcon icon;
        icon.LoadIconFile(path, c.Index);
        EXPECT_EQ(icon.ResourceName(), c.Name) << c.Index;
        ASSERT_EQ(icon.ImageCount(), c.Sizes.size()) << c.Index;
        for (std::size_t i = 0; i < c.Sizes.size(); ++i)
            EXPECT_EQ(icon.Image(i)->Width(), c.Sizes[i]) << c.Index;
    }
    // Images are the icon resources' bytes (padded to the file's 16-byte units).
    TMyIcon icon;
    icon.LoadIconFile(path, -154);
    const std::string i48 = IconResourceData(48, 8);
    EXPECT_EQ(std::string(icon.Image(0)->Data().begin(),
                          icon.Image(0)->Data().begin() + static_cast<long>(i48.size())),
              i48);

    // The name lookup ignores letter case: "MAINICON" finds "MainIcon".
    EXPECT_EQ(exe.OpenResourceByName(kRtGroupIcon, "MAINICON").ResourceName, "MainIcon");
    EXPECT_EQ(exe.OpenResourceByName(kRtGroupIcon, std::uint16_t{154}).ResourceId, 154);
    // By position the third icon resource is id 3.
    EXPECT_EQ(exe.OpenResourceByIndex(kRtIcon, 2).ResourceId, 3);

    struct ErrorCase {
        std::function<void()> Action;
        const char* Error;
    } errors[] = {
        {[&] { icon.LoadIconFile(path, 3); }, "Invalid resource index"},
        {[&] { icon.LoadIconFile(path, -999); }, "Resource not found"},
        {[&] { icon.LoadIconFile(path, -40000); }, "Resource not found"},
        {[&] { exe.OpenResourceByName(kRtGroupIcon, "OTHER"); }, "Resource not found"},
        {[&] { exe.OpenResourceByIndex(kRtCursor, 0); }, "Resource not found"},
    };
    for (const ErrorCase& e : errors)
        EXPECT_EQ(ErrorOf(e.Action), e.Error);
    TMyIconImagePtr large, small;
    EXPECT_FALSE(ExtractIconHandles(path, 3, &large, &small));
    ASSERT_TRUE(ExtractIconHandles(path, 0, &large, &small));
    EXPECT_EQ(large->Width(), 32);
    EXPECT_EQ(small->Width(), 16);
}

// The first resident name "ICL" marks an icon library; group N (from 0) takes resident name N + 1
// by position, and a group past the names falls back to its id.
TEST(NeIcons, IconLibraryNamesIconsAfterResidentNames) {
    const std::string i32 = IconResourceData(32, 4);
    TempDir dir;
    const std::string path = dir.File("icons.icl");
    WriteFile(path, MakeNeFile(
                        {
                            {kRtIcon, 1, "", i32},
                            {kRtGroupIcon, 1, "", MakeGroup({{32, 32, 4, 0, 1}})},
                            {kRtGroupIcon, 2, "", MakeGroup({{32, 32, 4, 0, 1}})},
                            {kRtGroupIcon, 3, "", MakeGroup({{32, 32, 4, 0, 1}})},
                        },
                        {"ICL", "Disc", "Folder"}));
    TMyExeFile exe(path);
    EXPECT_TRUE(exe.IsIconLibrary());
    EXPECT_EQ(exe.ResidentNames(), (std::vector<std::string>{"ICL", "Disc", "Folder"}));
    const char* expected[] = {"Disc", "Folder", "3"}; // no resident name left for the third
    for (int i = 0; i < 3; ++i) {
        TMyIcon icon;
        icon.LoadIconFile(path, i);
        EXPECT_EQ(icon.ResourceName(), expected[i]);
    }
    TMyIcon byId;
    // Loading by id still gives the name of the group's position.
    byId.LoadIconFile(path, -2);
    EXPECT_EQ(byId.ResourceName(), "Folder");

    // "icl" in another letter case is no icon library.
    WriteFile(path, MakeNeFile({{kRtIcon, 1, "", i32},
                                {kRtGroupIcon, 9, "", MakeGroup({{32, 32, 4, 0, 1}})}},
                               {"icl", "Disc"}));
    TMyIcon plain;
    plain.LoadIconFile(path, 0);
    EXPECT_EQ(plain.ResourceName(), "9");
}

TEST(NeIcons, BrokenProgramsGiveTheirErrors) {
    const std::string i32 = IconResourceData(32, 4);
    const std::vector<Resource> resources = {{kRtIcon, 1, "", i32},
                                             {kRtGroupIcon, 1, "", MakeGroup({{32, 32, 4, 0, 1}})}};
    const std::string good = MakeNeFile(resources);
    // Dropping the last 200 bytes cuts into the last icon's data.
    std::string truncated = good.substr(0, good.size() - 200); // the icon runs past the end
    // Built without a resource table, so the table offset is 0.
    const std::string noTable = MakeNeFile(resources, {"PROGRAM"}, false);
    // The group lists icon id 7, which the file lacks.
    const std::string missingIcon =
        MakeNeFile({{kRtGroupIcon, 1, "", MakeGroup({{32, 32, 4, 0, 7}})}});
    // A group of type 2 holds cursors, not icons.
    const std::string wrongGroupType =
        MakeNeFile({{kRtIcon, 1, "", i32}, {kRtGroupIcon, 1, "", MakeGroup({}, 2)}});
    const std::string shortIcon =
        MakeNeFile({{kRtIcon, 1, "", std::string(8, 'x')}, {kRtGroupIcon, 1, "", MakeGroup({{}})}});
    // The type's name records run past the end of the file.
    std::string recordsPastEnd = good.substr(0, 0x80 + 2 + 8 + 6);
    // Offset 0x80 starts the resource table with the alignment shift; after it, the first type
    // record's id becomes the group-icon type with the high bit set, and the file ends soon after.
    Patch16(recordsPastEnd, 0x80 + 2, kRtGroupIcon | 0x8000);
    // A huge alignment shift.
    std::string hugeShift = good;
    // A shift of 40 pushes every resource offset far past the end of the file.
    Patch16(hugeShift, 0x80, 40);
    // Type records that never end: the walk stops at the end of the file.
    std::string endless = good.substr(0, 0x82);
    // 5000 records, each naming a type with no resources; without an end marker the walk must stop
    // at the end of the file.
    for (int i = 0; i < 5000; ++i)
        endless += std::string("\x01\x80\x00\x00\x00\x00\x00\x00", 8);

    struct Case {
        const char* Name;
        std::string Bytes;
        std::int64_t Index;
        const char* Error;
    } cases[] = {
        {"icon past the end", truncated, 0, "Invalid resource size"},
        {"resource table offset 0", noTable, 0, "Resource not found"},
        {"group names a missing icon", missingIcon, 0, "Resource not found"},
        {"group of cursors", wrongGroupType, 0, "Invalid icon"},
        {"icon shorter than its header", shortIcon, 0, "Invalid icon"},
        {"name records past the end", recordsPastEnd, 0, "Invalid resource size"},
        {"huge shift", hugeShift, 0, "Invalid resource size"},
        {"endless type records", endless, 0, "Resource not found"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.File("bad.exe");
        WriteFile(path, c.Bytes);
        EXPECT_EQ(ErrorOf([&] {
                      TMyIcon icon;
                      icon.LoadIconFile(path, c.Index);
                  }),
                  c.Error)
            << c.Name;
        TMyIconImagePtr large, small;
        EXPECT_FALSE(ExtractIconHandles(path, c.Index, &large, &small)) << c.Name;
    }
    TMyExeFile noTableExe(dir.File("bad.exe"));
    WriteFile(dir.File("nt.exe"), noTable);
    TMyExeFile nt(dir.File("nt.exe"));
    EXPECT_EQ(ErrorOf([&] { nt.OpenResourceByName(kRtGroupIcon, "X"); }), "Resource not found");
}

TEST(ExeFile, DetectsTheFormat) {
    auto withSignature = [](std::string signature, std::uint32_t at = 0x40) {
        std::string bytes = DosHeader(at);
        PadTo(bytes, at);
        return bytes + signature + std::string(200, '\0');
    };
    // "ZM" in place of "MZ" is still read as a DOS header.
    std::string zm = withSignature("NE");
    zm[0] = 'Z';
    zm[1] = 'M';
    struct Case {
        const char* Name;
        std::string Bytes;
        TExeFormat Format;
    } cases[] = {
        {"PE", withSignature(std::string("PE\0\0", 4)), TExeFormat::PE},
        {"NE", withSignature("NE"), TExeFormat::NE},
        {"NE behind ZM", zm, TExeFormat::NE},
        {"LE", withSignature("LE"), TExeFormat::LE},
        {"LX is not recognised", withSignature("LX"), TExeFormat::DOS},
        {"PE without zeros", withSignature("PEXX"), TExeFormat::DOS},
        {"new header inside the DOS header", withSignature("NE", 0x20), TExeFormat::DOS},
        {"new header past the end", DosHeader(0x7FFFFFF0) + std::string(8, '\0'), TExeFormat::DOS},
        {"shorter than a DOS header", std::string("MZ") + std::string(40, '\0'), TExeFormat::None},
        {"not an executable", std::string(100, 'a'), TExeFormat::None},
        {"empty", "", TExeFormat::None},
    };
    for (const Case& c : cases) {
        auto exe = TMyExeFile::FromBytes(c.Bytes);
        EXPECT_EQ(exe->ExeFormat(), c.Format) << c.Name;
        // Only NE files give resources by index; for a PE file LoadFromExe is left out because it
        // reads PE modules.
        if (c.Format != TExeFormat::NE) {
            EXPECT_EQ(ErrorOf([&] { exe->OpenResourceByIndex(kRtGroupIcon, 0); }), "Not an NE file")
                << c.Name;
            if (c.Format != TExeFormat::PE) {
                TMyIcon icon;
                EXPECT_FALSE(ErrorOf([&] { icon.LoadFromExe(*exe, 0); }).empty()) << c.Name;
            }
        }
    }
    EXPECT_THROW(TMyExeFile("/nonexistent/setup.exe"), EFOpenError);
}

// ---- PE modules ----

std::vector<Resource> PeResources() {
    const std::string i16 = IconResourceData(16, 4);
    const std::string i32 = IconResourceData(32, 8);
    // Groups 200, ZETA, 7, ALPHA and 154, with a type 6 resource among them that must not count as
    // a group.
    return {
        {kRtIcon, 2, "", i32},
        {kRtIcon, 1, "", i16},
        {kRtGroupIcon, 200, "", MakeGroup({{16, 16, 4, 0, 1}})},
        {kRtGroupIcon, 0, "ZETA", MakeGroup({{32, 32, 8, 0, 2}})},
        {kRtGroupIcon, 7, "", MakeGroup({{32, 32, 8, 0, 2}, {16, 16, 4, 0, 1}})},
        {kRtGroupIcon, 0, "ALPHA", MakeGroup({{16, 16, 4, 0, 1}, {32, 32, 8, 0, 2}})},
        {kRtGroupIcon, 154, "", MakeGroup({{32, 32, 8, 0, 2}, {32, 32, 8, 0, 2}})},
        {6, 1, "", "strings"},
    };
}

TEST(PeIcons, GroupsInEnumerationOrder) {
    // Runs on both layouts MakePeFile builds, with its flag off and on.
    for (bool plus : {false, true}) {
        TempDir dir;
        const std::string path = dir.File("setup.dll");
        WriteFile(path, MakePeFile(PeResources(), plus));
        TMyExeFile exe(path);
        ASSERT_EQ(exe.ExeFormat(), TExeFormat::PE);
        std::vector<std::string> names;
        for (const TPeResourceKey& key : exe.PeResourceNames(kRtGroupIcon))
            names.push_back(key.Text());
        // The expected order puts named groups first, in alphabetical order, then ids ascending;
        // positions in the cases below follow this order.
        EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "ZETA", "7", "154", "200"}));
        EXPECT_TRUE(exe.PeResourceNames(kRtCursor).empty());

        struct Case {
            std::int64_t Index;
            std::string Name;
            std::vector<int> Sizes;
        } cases[] = {
            {0, "ALPHA", {16, 32}},  {1, "ZETA", {32}}, {2, "7", {32, 16}},
            {-154, "154", {32, 32}}, {4, "200", {16}},  {-200, "200", {16}},
        };
        for (const Case& c : cases) {
            TMyIcon icon;
            icon.LoadIconFile(path, c.Index);
            EXPECT_EQ(icon.ResourceName(), c.Name) << c.Index;
            EXPECT_FALSE(icon.IsCursor());
            ASSERT_EQ(icon.ImageCount(), c.Sizes.size()) << c.Index;
            for (std::size_t i = 0; i < c.Sizes.size(); ++i)
                EXPECT_EQ(icon.Image(i)->Width(), c.Sizes[i]);
        }
        TMyIcon twice;
        twice.LoadIconFile(path, -154);
        // Group 154 lists icon 2 twice, so both images are one shared object.
        EXPECT_EQ(twice.Image(0).get(), twice.Image(1).get()); // one id, one shared image
        EXPECT_EQ(twice.Image(0)->Data().size(), IconResourceData(32, 8).size());

        // Positive index 99 is past the five groups; -1 is no group's id.
        EXPECT_EQ(ErrorOf([&] { twice.LoadIconFile(path, 99); }),
                  "There are no icons with index 99");
        EXPECT_EQ(ErrorOf([&] { twice.LoadIconFile(path, -1); }), "Resource not found");
        EXPECT_EQ(ErrorOf([&] { twice.LoadIconFile(path, -70000); }), "Resource not found");
        TMyIconImagePtr large, small;
        EXPECT_FALSE(ExtractIconHandles(path, 99, &large, &small));
        ASSERT_TRUE(ExtractIconHandles(path, 2, &large, &small));
        EXPECT_EQ(large->Width(), 32);
        EXPECT_EQ(small->Width(), 16);
    }
}

TEST(PeIcons, BrokenModulesGiveErrorsNotHangs) {
    const std::string good = MakePeFile(PeResources());
    // kPeResourceFileOffset is where the resource directory starts in the file; after its 16-byte
    // header come 8-byte entries whose second word is the offset, with the high bit marking a
    // subdirectory.
    const std::size_t root = kPeResourceFileOffset;
    // Root entry 0 (type 3) pointing back at the root: a cycle.
    std::string cycle = good;
    // A subdirectory offset of 0 points the first root entry back at the root.
    Patch32(cycle, root + 16 + 4, 0x80000000u);
    // The type directory pointing at itself.
    std::string selfLoop = good;
    // Reads the low 16 bits of the second root entry's directory offset, then points that
    // directory's first entry at the directory itself.
    const std::uint32_t typeDir = static_cast<std::uint8_t>(good[root + 16 + 8 + 4]) |
                                  (static_cast<std::uint8_t>(good[root + 16 + 8 + 5]) << 8);
    Patch32(selfLoop, root + typeDir + 16 + 4, 0x80000000u | typeDir);
    // Directory counts far beyond the section.
    std::string hugeCount = good;
    // Offset 14 of a directory header is its count of id entries; 0xFFFF of them cannot fit in the
    // section.
    Patch16(hugeCount, root + 14, 0xFFFF);
    std::string noResources = good;
    // 0x40 is the PE header, 24 bytes skip signature and file header, 96 the optional header's
    // fixed fields; 16 more reach data directory 2, the resource directory, whose address becomes
    // 0.
    Patch32(noResources, 0x40 + 24 + 96 + 16, 0);
    std::string manySections = good;
    // Offset 6 of the PE header holds the section count.
    Patch16(manySections, 0x40 + 6, 5000);
    // Keeps only 64 bytes of the resource section.
    std::string cut = good.substr(0, root + 64);

    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Error;
    } cases[] = {
        {"type directory is the root", cycle, "Invalid resource id"},
        {"directory points at itself", selfLoop, "Invalid resource id"},
        {"entry count beyond the file", hugeCount, "Invalid resource size"},
        {"no resource directory", noResources, "There are no icons with index 0"},
        {"too many sections", manySections, "Invalid resource id"},
        {"resource section cut off", cut, "Invalid resource size"},
    };
    TempDir dir;
    // 1200 groups with names of 1000 characters: more name text than one directory may hold.
    std::vector<Resource> longNames = {{kRtIcon, 1, "", IconResourceData(16, 4)}};
    for (int i = 0; i < 1200; ++i)
        longNames.push_back({kRtGroupIcon, 0, std::string(1000, static_cast<char>('A' + i % 26)),
                             MakeGroup({{16, 16, 4, 0, 1}})});
    WriteFile(dir.File("names.dll"), MakePeFile(longNames));
    EXPECT_EQ(ErrorOf([&] {
                  TMyIcon icon;
                  icon.LoadIconFile(dir.File("names.dll"), 0);
              }),
              "Invalid resource id");
    for (const Case& c : cases) {
        const std::string path = dir.File("bad.dll");
        WriteFile(path, c.Bytes);
        EXPECT_EQ(ErrorOf([&] {
                      TMyIcon icon;
                      icon.LoadIconFile(path, 0);
                  }),
                  c.Error)
            << c.Name;
        TMyIconImagePtr large, small;
        EXPECT_FALSE(ExtractIconHandles(path, 0, &large, &small)) << c.Name;
        // The by-position and the by-id lookups must both fail on each broken module.
        EXPECT_FALSE(ExtractIconHandles(path, -154, &large, &small)) << c.Name;
    }
}

// Reads a little-endian 32-bit value; the caller must make sure four bytes exist at the offset.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A group of 256 icons whose language directories all are one directory of `named` entries
// (every one naming the same string) and `ids` entries, each leading to the first icon's data.
std::string SharedLanguageDirectoryModule(unsigned named, unsigned ids) {
    std::vector<Resource> resources;
    std::vector<GroupEntry> entries;
    // 256 icons with ids 1 to 256 and one group listing all of them.
    for (unsigned id = 1; id <= 256; ++id) {
        resources.push_back({kRtIcon, id, "", IconResourceData(16, 4)});
        entries.push_back({16, 16, 4, 0, static_cast<std::uint16_t>(id)});
    }
    resources.push_back({kRtGroupIcon, 1, "", MakeGroup(entries)});
    std::string file = MakePeFile(resources);
    const std::size_t root = kPeResourceFileOffset;
    std::size_t sectionSize = file.size() - root;
    // The icon type is the first root entry; its first member's language directory has the
    // data entry that every hostile entry names.
    const std::uint32_t iconTypeDir = Get32(file, root + 16 + 4) & 0x7FFFFFFFu;
    const std::uint32_t firstLanguages = Get32(file, root + iconTypeDir + 16 + 4) & 0x7FFFFFFFu;
    const std::uint32_t dataEntry = Get32(file, root + firstLanguages + 16 + 4);
    std::string hostile;
    // The name sits at the section's old end: a length of 1 followed by one UTF-16 'A'.
    const std::size_t nameAt = sectionSize;
    Put16(hostile, 1);
    Put16(hostile, 'A');
    const std::size_t directoryAt = sectionSize + hostile.size();
    // A directory header is 16 bytes: 12 bytes left zero, then the counts of named and id entries.
    for (int i = 0; i < 3; ++i)
        Put32(hostile, 0);
    Put16(hostile, named);
    Put16(hostile, ids);
    for (unsigned i = 0; i < named; ++i) {
        // Every named entry points at the same name and the same data entry.
        Put32(hostile, 0x80000000u | static_cast<std::uint32_t>(nameAt));
        Put32(hostile, dataEntry);
    }
    for (unsigned i = 0; i < ids; ++i) {
        // Id entries count up from 1033, so no two are equal.
        Put32(hostile, 1033 + i);
        Put32(hostile, dataEntry);
    }
    file += hostile;
    sectionSize += hostile.size();
    // Every icon's entry in the icon type directory now leads to the one hostile directory.
    for (unsigned i = 0; i < 256; ++i)
        Patch32(file, root + iconTypeDir + 16 + 8 * i + 4,
                0x80000000u | static_cast<std::uint32_t>(directoryAt));
    // The section header follows the 224-byte optional header; its virtual size at +8 and raw size
    // at +16 grow to take in the appended bytes.
    const std::size_t sectionHeader = 0x40 + 24 + 224;
    Patch32(file, sectionHeader + 8, static_cast<std::uint32_t>(sectionSize));
    Patch32(file, sectionHeader + 16, static_cast<std::uint32_t>(sectionSize));
    return file;
}

TEST(PeIcons, SharedLanguageDirectoryIsReadOnce) {
    TempDir dir;
    // Within the reader's bounds: loads, all 256 images from the one shared directory.
    const std::string shared = dir.File("shared.dll");
    // 2000 + 30000 = 32000 entries in the shared directory; if it were walked once for each of the
    // 256 icons that would be 8,192,000 entries.
    WriteFile(shared, SharedLanguageDirectoryModule(2000, 30000));
    TMyIcon icon;
    icon.LoadIconFile(shared, 0);
    EXPECT_EQ(icon.ImageCount(), 256u);
    // 131,070 entries: more directory than any real module holds, refused at once instead of
    // keeping the menu busy for many seconds.
    const std::string hostile = dir.File("hostile.dll");
    // 0xFFFF + 0xFFFF = 131,070 entries in one directory.
    WriteFile(hostile, SharedLanguageDirectoryModule(0xFFFF, 0xFFFF));
    EXPECT_EQ(ErrorOf([&] {
                  TMyIcon other;
                  other.LoadIconFile(hostile, 0);
              }),
              "Invalid resource id");
}

// Without a resource directory a positive index reports that no icon has it, while a negative one
// reports the id as not found.
TEST(PeIcons, ModuleWithoutResourcesHasNoIconIndex) {
    std::string module = MakePeFile({{kRtIcon, 1, "", IconResourceData(16, 4)}});
    Patch32(module, 0x40 + 24 + 96 + 16, 0); // no resource directory
    TempDir dir;
    const std::string path = dir.File("plain.exe");
    WriteFile(path, module);
    for (std::int64_t index : {0, 1, 7})
        EXPECT_EQ(ErrorOf([&] {
                      TMyIcon icon;
                      icon.LoadIconFile(path, index);
                  }),
                  "There are no icons with index " + std::to_string(index));
    EXPECT_EQ(ErrorOf([&] {
                  TMyIcon icon;
                  icon.LoadIconFile(path, -1);
              }),
              "Resource not found");
}

TEST(ExeFile, OpensOnlyRegularFiles) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.exe"); // opening it for reading would block
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { TMyExeFile exe(fifo); }),
              "Cannot open file \"" + fifo + "\". Not a regular file");
    // A folder fails with EFOpenError too.
    EXPECT_THROW(TMyExeFile(dir.Path().string()), EFOpenError); // a folder
    TMyIconImagePtr large, small;
    EXPECT_FALSE(ExtractIconHandles(fifo, 0, &large, &small));
}

// Ids the table does not know, whether large or negative, fall back to the disc drive name.
TEST(ShellIcons, ThemeNamesWithDiscDriveFallback) {
    EXPECT_EQ(ShellIconThemeName(11), "media-optical");
    EXPECT_EQ(ShellIconThemeName(3), "folder");
    EXPECT_EQ(ShellIconThemeName(15), "computer");
    EXPECT_EQ(ShellIconThemeName(999), "media-optical");
    EXPECT_EQ(ShellIconThemeName(-154), "media-optical");
}

} // namespace
} // namespace lumora
