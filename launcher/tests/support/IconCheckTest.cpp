// lumora-check --icon and --save-icon, run as a program.

#include "IconFixtures.h"
#include "RunTool.h"
#include "TestFiles.h"
#include "support/ExeUtils.h"
#include "support/MyIcons.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace lumora {
namespace {

using namespace lumora::test;

// Runs the tool at LUMORA_CHECK_PATH with args placed after it and passes withErrors on to
// RunTool; the error cases below pass true and expect the tool's message in Output.
ToolResult Check(const std::vector<std::string>& args, bool withErrors = false) {
    std::vector<std::string> argv = {LUMORA_CHECK_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, withErrors);
}

TEST(IconCheck, PrintsTheCursorWithHotSpotsAndSavesIt) {
    TempDir dir;
    std::vector<IcoEntry> entries = {IconEntry(32, 1), IconEntry(16, 4)};
    // In a cursor file these two directory fields carry the hot spot, so the first image reports
    // 5,7; the second keeps IconEntry's planes 1 and bits 4 and so reports hot spot 1,4.
    entries[0].PlanesOrX = 5;
    entries[0].BitsOrY = 7;
    const std::string file = MakeIcoFile(entries, 2);
    WriteFile(dir.File("arrow.cur"), file);
    const ToolResult result =
        Check({"--icon", dir.File("arrow.cur"), "--save-icon", dir.File("copy.cur")});
    ASSERT_EQ(result.Status, 0);
    // ordered_json keeps key order, so the dumps match only if the tool prints the keys in this
    // order; Small 1 and Large 0 point to the 16-pixel image at position 1 and the 32-pixel one at
    // position 0.
    const auto json = nlohmann::ordered_json::parse(result.Output);
    EXPECT_EQ(json.dump(), nlohmann::ordered_json::parse(R"({
        "ResourceName": "", "IsCursor": true,
        "Images": [
          {"Width": 32, "Height": 32, "BitsPerPixel": 1, "Kind": "cursor", "Png": false,
           "HotSpotX": 5, "HotSpotY": 7},
          {"Width": 16, "Height": 16, "BitsPerPixel": 4, "Kind": "cursor", "Png": false,
           "HotSpotX": 1, "HotSpotY": 4}],
        "Small": 1, "Large": 0})")
                               .dump());
    // Saving writes the loaded cursor back byte for byte.
    EXPECT_EQ(ReadFile(dir.File("copy.cur")), file);
}

TEST(IconCheck, ProgramIconByIdAndByPosition) {
    TempDir dir;
    const std::string i16 = MakeBitmap(16, 16, 4);
    const std::string i32 = MakeBitmap(32, 32, 8);
    // Group 154 lists icon 2 (32 pixels) and then icon 1 (16 pixels); the named group MAIN lists
    // icon 1 alone.
    WriteFile(
        dir.File("setup.exe"),
        MakePeFile({{kRtIcon, 1, "", i16},
                    {kRtIcon, 2, "", i32},
                    {kRtGroupIcon, 154, "", MakeGroup({{32, 32, 8, 0, 2}, {16, 16, 4, 0, 1}})},
                    {kRtGroupIcon, 0, "MAIN", MakeGroup({{16, 16, 4, 0, 1}})}}));
    struct Case {
        std::string Location;
        std::string Name;
        std::size_t Images;
    } cases[] = {
        {dir.File("setup.exe") + ",-154", "154", 2},
        {dir.File("setup.exe") + ",1", "154", 2},
        {dir.File("setup.exe"), "MAIN", 1},
    };
    // A negative index selects a group by id, ",1" selects by position and gives group 154 with
    // both images, and no index gives MAIN with one.
    for (const Case& c : cases) {
        const ToolResult result = Check({"--icon", c.Location});
        ASSERT_EQ(result.Status, 0) << c.Location;
        const auto json = nlohmann::json::parse(result.Output);
        EXPECT_EQ(json["ResourceName"], c.Name);
        EXPECT_EQ(json["Images"].size(), c.Images);
    }
    // In group 154 the 32-pixel image comes first, hence Large 0 and Small 1.
    const auto twoImages = nlohmann::json::parse(Check({"--icon", cases[0].Location}).Output);
    EXPECT_EQ(twoImages["Small"], 1);
    EXPECT_EQ(twoImages["Large"], 0);
}

TEST(IconCheck, LoadErrorsAndUsage) {
    TempDir dir;
    std::string wrongType = MakeIcoFile({IconEntry(16, 4)});
    // Offset 2 holds the file type; 7 is neither icon (1) nor cursor (2), so loading refuses the
    // file.
    Patch16(wrongType, 2, 7);
    WriteFile(dir.File("bad.ico"), wrongType);
    WriteFile(dir.File("setup.exe"), MakePeFile({{kRtIcon, 1, "", MakeBitmap(16, 16, 4)},
                                                 {kRtGroupIcon, 1, "", MakeGroup({{}})}}));
    // Exit status 1 marks a load failure, 2 a bad command line and 3 a failed save; the program
    // holds one group, id 1, so position 99 and id 5 both fail to load.
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Error;
    } cases[] = {
        {{"--icon", dir.File("bad.ico")}, 1, "lumora-check: Invalid icon\n"},
        {{"--icon", dir.File("setup.exe") + ",99"},
         1,
         "lumora-check: There are no icons with index 99\n"},
        {{"--icon", dir.File("setup.exe") + ",-5"}, 1, "lumora-check: Resource not found\n"},
        {{"--icon"}, 2, "usage: lumora-check --icon FILE[,INDEX] [--save-icon OUT]\n"},
        {{"--icon", dir.File("bad.ico"), "--other"},
         2,
         "usage: lumora-check --icon FILE[,INDEX] [--save-icon OUT]\n"},
        {{"--icon", dir.File("setup.exe"), "--save-icon", dir.File("no/such/folder/x.ico")},
         3,
         "lumora-check: cannot write " + dir.File("no/such/folder/x.ico") + "\n"},
    };
    for (const Case& c : cases) {
        const ToolResult result = Check(c.Args, true);
        EXPECT_EQ(result.Status, c.Status) << c.Error;
        EXPECT_EQ(result.Output, c.Error);
    }
}

} // namespace
} // namespace lumora
