/*
 * Tests for command-line switch lookup: a switch begins with "-" or "/" and its name is matched
 * without regard to letter case. FindCmdLineSwitchValue returns the text after the first colon of
 * the first argument that names the switch, FindCmdLineSwitch needs the whole argument to be the
 * name, and CmdLineArguments drops the program name.
 */
#include "support/CmdLineUtils.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace lumora {
namespace {

// A bare "-log" gives an empty value rather than nullopt, and because the first match decides, a
// later "-log:x.txt" is ignored. The value keeps any further colons. Longer names, a double dash
// and a missing prefix do not match.
TEST(FindCmdLineSwitchValue, FirstMatchingArgumentDecides) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> expected;
    } const cases[] = {
        {{"-log:run.log"}, "run.log"},
        {{"/log:run.log"}, "run.log"},
        {{"-LOG:run.log"}, "run.log"},
        {{"-Log:C:\\temp\\x.log"}, "C:\\temp\\x.log"},
        {{"-log:a:b"}, "a:b"},
        {{"-log"}, ""},
        {{"-log:"}, ""},
        {{"-log", "-log:x.txt"}, ""},
        {{"-log:x.txt", "-log:y.txt"}, "x.txt"},
        {{"-logfile:x.txt"}, std::nullopt},
        {{"log:x.txt"}, std::nullopt},
        {{"disc", "-other:1", "-log:z"}, "z"},
        {{"--log:x"}, std::nullopt},
        {{"-"}, std::nullopt},
        {{""}, std::nullopt},
        {{}, std::nullopt},
    };
    // shown lists the arguments in brackets so that failures with empty arguments are readable.
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += "[" + a + "]";
        EXPECT_EQ(FindCmdLineSwitchValue(c.args, "log"), c.expected) << shown;
    }
}

// Anything after the name, a colon included, stops the match, and so does a shorter name such as
// "-dump".
TEST(FindCmdLineSwitch, WholeArgumentAfterTheFirstCharacterIsTheName) {
    struct Case {
        std::vector<std::string> args;
        bool expected;
    } const cases[] = {
        {{"-dumpconstants"}, true},
        {{"/DumpConstants"}, true},
        {{"x", "-DUMPCONSTANTS"}, true},
        {{"-dumpconstants:1"}, false},
        {{"dumpconstants"}, false},
        {{"--dumpconstants"}, false},
        {{"-dump"}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindCmdLineSwitch(c.args, "dumpconstants"), c.expected)
            << (c.args.empty() ? "" : c.args.back());
}

// argc 0 with a null argv gives an empty list, so argv is not read.
TEST(CmdLineArguments, DropsTheProgramName) {
    const char* argv[] = {"prog", "-log:x", "disc"};
    EXPECT_EQ(CmdLineArguments(3, argv), (std::vector<std::string>{"-log:x", "disc"}));
    EXPECT_TRUE(CmdLineArguments(0, nullptr).empty());
}

} // namespace
} // namespace lumora
