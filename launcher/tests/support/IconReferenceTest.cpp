// The icon reader against icoutils on real Windows programs and icon files from Debian packages
// (nsis-common, icoutils; both in scripts/install-deps.sh).

#include "IconFixtures.h"
#include "RunTool.h"
#include "TestFiles.h"
#include "support/ExeUtils.h"
#include "support/MyIcons.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace lumora {
namespace {

using namespace lumora::test;
namespace fs = std::filesystem;

// Root scanned by both file lists; HaveTools requires it to be a directory, so a missing package
// fails the test instead of leaving empty lists.
const fs::path kNsis = "/usr/share/nsis";

// A tool counts as present when running it with --version exits with status 0.
bool HaveTools() {
    return RunTool({"wrestool", "--version"}).Status == 0 &&
           RunTool({"icotool", "--version"}).Status == 0 && fs::is_directory(kNsis);
}

// ASSERT_TRUE ends the test at once when the tools or files are missing, so the comparisons never
// run against empty output.
#define REQUIRE_REFERENCE_TOOLS()                                                                  \
    ASSERT_TRUE(HaveTools()) << "icoutils and nsis-common must be installed "                      \
                                "(scripts/install-deps.sh)"

// Only regular files are kept, and they are sorted because directory iteration order is
// unspecified; this gives a stable file order in traces and failures.
std::vector<std::string> FilesUnder(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The file set is the one our own reader classifies as PE; anything else under the tree is
// skipped, not compared.
std::vector<std::string> PeFiles() {
    std::vector<std::string> files;
    for (const std::string& file : FilesUnder(kNsis))
        if (TMyExeFile(file).ExeFormat() == TExeFormat::PE)
            files.push_back(file);
    return files;
}

// Selection is by extension alone, and the comparison is case-sensitive, so a ".ICO" name is not
// picked up.
std::vector<std::string> IcoFiles() {
    std::vector<std::string> files;
    for (const std::string& file : FilesUnder(kNsis))
        if (fs::path(file).extension() == ".ico")
            files.push_back(file);
    return files;
}

// From wrestool -l: the names of one resource type in listed order, one per name (first language).
std::vector<std::string> WrestoolNames(const std::string& listing, unsigned type) {
    // Group 1 is the type number; the name is either quoted (group 3, without the quotes) or a
    // bare number (group 4).
    const std::regex line("--type=(\\d+) --name=('([^']*)'|(\\d+))");
    std::vector<std::string> names;
    std::istringstream in(listing);
    // Lines with no match, or for another type, are skipped; std::stoul only sees the digits
    // captured in group 1.
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line) || std::stoul(m[1]) != type)
            continue;
        const std::string name = m[3].matched ? m[3].str() : m[4].str();
        // A name listed once per language appears on adjacent lines, so only adjacent repeats
        // collapse. For example, name 1 in two languages followed by name 2 gives {"1", "2"}.
        if (names.empty() || names.back() != name)
            names.push_back(name);
    }
    return names;
}

// With raw set, the output is the resource bytes as stored; without it, the output is wrestool's
// converted form. Either way the result is the tool's standard output.
std::string Wrestool(const std::string& file, unsigned type, const std::string& name, bool raw) {
    std::vector<std::string> args = {"wrestool", "-x", "--type=" + std::to_string(type),
                                     "--name=" + name};
    if (raw)
        args.push_back("--raw");
    args.push_back(file);
    return RunTool(args).Output;
}

// A module with no resources throws, and only the "Resource not found" message is accepted there;
// it yields an empty list that matches an empty wrestool listing. Any other exception propagates
// out of the test.
std::vector<std::string> OurNames(TMyExeFile& exe, std::uint16_t type) {
    std::vector<std::string> names;
    try {
        for (const TPeResourceKey& key : exe.PeResourceNames(type))
            names.push_back(key.Text());
    } catch (const EMyExeFileError& error) {
        EXPECT_STREQ(error.what(), "Resource not found"); // a module without resources
    }
    return names;
}

// Converts bytes to std::string so they compare directly with tool output.
std::string Bytes(const std::vector<std::uint8_t>& data) {
    return {data.begin(), data.end()};
}

// Our writer's output for the whole icon, used for the byte comparison against wrestool.
std::string Saved(const TMyIcon& icon) {
    std::ostringstream out;
    icon.SaveToStream(out);
    return out.str();
}

TEST(IconReference, PeModulesAgreeWithWrestool) {
    REQUIRE_REFERENCE_TOOLS();
    const auto files = PeFiles();
    ASSERT_GE(files.size(), 18u); // the installer stubs, PE32 and PE32+
    int groups = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TMyExeFile exe(file);
        const auto groupNames = OurNames(exe, kRtGroupIcon);
        const std::string listing = RunTool({"wrestool", "-l", file}).Output;
        EXPECT_EQ(groupNames, WrestoolNames(listing, kRtGroupIcon));
        EXPECT_EQ(OurNames(exe, kRtIcon), WrestoolNames(listing, kRtIcon));
        // A non-negative index loads the i-th group in listed order, and that must be the same
        // name wrestool lists at position i.
        for (std::size_t i = 0; i < groupNames.size(); ++i) {
            TMyIcon icon;
            icon.LoadIconFile(file, static_cast<std::int64_t>(i));
            EXPECT_EQ(icon.ResourceName(), groupNames[i]);
            const std::string group = Wrestool(file, kRtGroupIcon, groupNames[i], true);
            // The raw group starts with a 6-byte header; byte 4 is the low byte of its image
            // count.
            ASSERT_GE(group.size(), 6u);
            ASSERT_EQ(icon.ImageCount(), static_cast<unsigned char>(group[4]));
            for (std::size_t j = 0; j < icon.ImageCount(); ++j) {
                // Each 14-byte directory entry follows the header and holds the icon's resource id
                // at offset 12, little-endian. For example, j = 1 gives at = 6 + 14 + 12 = 32 and
                // id = group[32] | group[33] << 8.
                const std::size_t at = 6 + 14 * j + 12;
                const unsigned id = static_cast<unsigned char>(group[at]) |
                                    static_cast<unsigned char>(group[at + 1]) << 8;
                EXPECT_EQ(Bytes(icon.Image(j)->Data()),
                          Wrestool(file, kRtIcon, std::to_string(id), true));
            }
            // The group as an icon file, written by both. wrestool copies a few bytes more
            // than the last image's size after it; the directory says where the images end.
            const std::string ours = Saved(icon);
            // Only the first ours.size() bytes of wrestool's output are compared, because wrestool
            // writes extra bytes past the last image.
            EXPECT_EQ(Wrestool(file, kRtGroupIcon, groupNames[i], false).substr(0, ours.size()),
                      ours);
            ++groups;
        }
        // A negative index selects a group by resource id, so name "3" loads with -3. std::stoll
        // needs the first group name to begin with a number.
        if (!groupNames.empty()) {
            TMyIcon byId;
            byId.LoadIconFile(file, -std::stoll(groupNames[0]));
            EXPECT_EQ(byId.ResourceName(), groupNames[0]);
            TMyIconImagePtr large, small;
            // Index 0 must give handles for any file with a group; index 99 is expected to be out
            // of range for every file here.
            EXPECT_TRUE(ExtractIconHandles(file, 0, &large, &small));
            EXPECT_FALSE(ExtractIconHandles(file, 99, &large, &small));
        }
    }
    // Counted over all files, so the group checks cannot pass with nothing compared.
    EXPECT_GE(groups, 18);
}

// One line of icotool -l output; any field absent from the line stays 0, for example the hot spot
// of a plain icon.
struct IcotoolImage {
    bool Cursor = false;
    int Index = 0, Width = 0, Height = 0, Bits = 0, HotX = 0, HotY = 0;
};

std::vector<IcotoolImage> IcotoolList(const std::string& file) {
    const std::string listing = RunTool({"icotool", "-l", file}).Output;
    std::vector<IcotoolImage> images;
    std::istringstream in(listing);
    // Parses the integer that follows "--key="; the offset key.size() + 3 skips the two dashes and
    // the '='. For example, key "width" on "--width=32 ..." reads from at + 8, and std::stoi stops
    // at the following space. A missing key gives 0.
    auto value = [](const std::string& line, const std::string& key) {
        const auto at = line.find("--" + key + "=");
        return at == std::string::npos ? 0 : std::stoi(line.substr(at + key.size() + 3));
    };
    for (std::string line; std::getline(in, line);) {
        IcotoolImage image;
        // A line starting with "--cursor" describes a cursor image; any other line is taken as an
        // icon.
        image.Cursor = line.starts_with("--cursor");
        image.Index = value(line, "index");
        image.Width = value(line, "width");
        image.Height = value(line, "height");
        image.Bits = value(line, "bit-depth");
        image.HotX = value(line, "hotspot-x");
        image.HotY = value(line, "hotspot-y");
        images.push_back(image);
    }
    return images;
}

TEST(IconReference, IconFilesAgreeWithIcotool) {
    REQUIRE_REFERENCE_TOOLS();
    const auto files = IcoFiles();
    ASSERT_GE(files.size(), 30u);
    int pngs = 0;
    TempDir dir;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TMyIcon icon;
        // Index 0 for an icon file, which holds a single group.
        icon.LoadIconFile(file, 0);
        const auto listed = IcotoolList(file);
        // The counts must match before listed[i] is indexed; ASSERT stops the test otherwise.
        ASSERT_EQ(icon.ImageCount(), listed.size());
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const TMyIconImage& image = *icon.Image(i);
            EXPECT_EQ(image.Width(), listed[i].Width) << i;
            EXPECT_EQ(image.Height(), listed[i].Height) << i;
            EXPECT_EQ(image.BitsPerPixel(), listed[i].Bits) << i;
            if (!image.IsPng())
                continue;
            // icotool extracts PNG images as they are.
            ++pngs;
            // The same output name is reused and overwritten for each PNG image.
            const std::string out = dir.File("image.png");
            ASSERT_EQ(
                RunTool({"icotool", "-x", "-i", std::to_string(i + 1), "-o", out, file}).Status, 0);
            EXPECT_EQ(ReadFile(out), std::string(reinterpret_cast<const char*>(image.ImageBytes()),
                                                 image.ImageSize()));
        }
    }
    // Guards that the PNG comparison above ran at least once.
    EXPECT_GT(pngs, 0);
}

// Every image icotool extracts from an icon file (as PNG files, by name).
std::map<std::string, std::string> IcotoolImages(const std::string& bytes, const TempDir& dir,
                                                 const std::string& name) {
    // Each name gets its own folder, cleared first, so images from an earlier file never mix into
    // this map. The map is keyed by the file names icotool chose.
    const fs::path folder = dir.Path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    const std::string file = (folder / "icon.ico").string();
    WriteFile(file, bytes);
    RunTool({"icotool", "-x", "-o", (folder / "out").string(), file});
    std::map<std::string, std::string> images;
    for (const auto& entry : fs::directory_iterator(folder / "out"))
        images[entry.path().filename().string()] = ReadFile(entry.path().string());
    return images;
}

TEST(IconReference, SavedIconsReadBackIdenticallyByIcotool) {
    REQUIRE_REFERENCE_TOOLS();
    TempDir dir;
    std::vector<std::string> sources = IcoFiles();
    // A cursor with hot spots and an icon of three sizes, made here.
    std::vector<IcoEntry> cursorEntries = {IconEntry(32, 1), IconEntry(16, 4)};
    cursorEntries[0].PlanesOrX = 5;
    cursorEntries[0].BitsOrY = 7;
    cursorEntries[1].PlanesOrX = 3;
    cursorEntries[1].BitsOrY = 9;
    WriteFile(dir.File("made.cur"), MakeIcoFile(cursorEntries, 2));
    WriteFile(dir.File("made.ico"),
              MakeIcoFile({IconEntry(16, 4), IconEntry(32, 8), IconEntry(48, 32)}));
    sources.push_back(dir.File("made.cur"));
    sources.push_back(dir.File("made.ico"));
    for (const std::string& file : sources) {
        SCOPED_TRACE(file);
        TMyIcon icon;
        icon.LoadIconFile(file, 0);
        // The extension follows IsCursor, so saved.cur is last written by made.cur, the only
        // cursor source processed after the scanned files.
        const std::string saved = dir.File(icon.IsCursor() ? "saved.cur" : "saved.ico");
        WriteFile(saved, Saved(icon));
        const auto original = IcotoolList(file);
        const auto reread = IcotoolList(saved);
        ASSERT_EQ(reread.size(), original.size());
        for (std::size_t i = 0; i < original.size(); ++i) {
            EXPECT_EQ(reread[i].Cursor, original[i].Cursor);
            EXPECT_EQ(reread[i].Width, original[i].Width);
            EXPECT_EQ(reread[i].Height, original[i].Height);
            EXPECT_EQ(reread[i].Bits, original[i].Bits);
            EXPECT_EQ(reread[i].HotX, original[i].HotX);
            EXPECT_EQ(reread[i].HotY, original[i].HotY);
        }
        // The "original" and "saved" extractions sit in separate folders; maps of names and
        // contents must be equal, so every extracted image matches byte for byte.
        const auto before = IcotoolImages(ReadFile(file), dir, "original");
        EXPECT_EQ(before.size(), original.size());
        EXPECT_EQ(IcotoolImages(ReadFile(saved), dir, "saved"), before);
    }
    // Confirms that the hot spots written by the saved file are exactly those made above, not
    // merely the same as icotool's reading of the source.
    const auto cursor = IcotoolList(dir.File("saved.cur"));
    ASSERT_EQ(cursor.size(), 2u);
    EXPECT_TRUE(cursor[0].Cursor);
    EXPECT_EQ(cursor[0].HotX, 5);
    EXPECT_EQ(cursor[0].HotY, 7);
    EXPECT_EQ(cursor[1].HotX, 3);
    EXPECT_EQ(cursor[1].HotY, 9);
}

} // namespace
} // namespace lumora
