/*
 * Checks the rights table for each level digit, and the rule that decides whether emergency time
 * settings are offered for decoded or new editor contents.
 */
#include "users/LevelRights.h"

#include "users/Accounts.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace velmar {
namespace {

// User may edit, Admin may edit and also has the admin commands, and Factory may only look.
// Unknown digits such as '3' or '\0' are not known and get no rights.
TEST(LevelRights, FactoryOnlyLooksAndAdminAloneHasTheAdminCommands) {
    const struct {
        char level;
        bool known;
        bool edit;
        bool admin;
    } cases[] = {
        {kLevelUser, true, true, false},     {kLevelAdmin, true, true, true},
        {kLevelFactory, true, false, false}, {'3', false, false, false},
        {'\0', false, false, false},
    };
    for (const auto& c : cases) {
        const LevelRights rights = RightsOf(c.level);
        EXPECT_EQ(rights.known, c.known) << int(c.level);
        EXPECT_EQ(rights.edit, c.edit) << int(c.level);
        EXPECT_EQ(rights.adminCommands, c.admin) << int(c.level);
    }
}

TEST(LevelRights, EmergencyTimesFollowEmergencyCallInDecodedContents) {
    const auto withCall = [](std::optional<int> selection) {
        EditorContents contents;
        contents.Selection(Setting::EmergencyCall) = selection;
        return contents;
    };
    const auto entries = SettingEntries(Setting::EmergencyCall);
    // The positions of "Enable" and "Disable" are looked up in the entry list rather than fixed. A
    // missing entry gives an index equal to the list size, which the ASSERT_LT checks below catch.
    const int enable =
        static_cast<int>(std::find(entries.begin(), entries.end(), "Enable") - entries.begin());
    const int disable =
        static_cast<int>(std::find(entries.begin(), entries.end(), "Disable") - entries.begin());
    ASSERT_LT(static_cast<std::size_t>(enable), entries.size());
    ASSERT_LT(static_cast<std::size_t>(disable), entries.size());
    const EditorContents enabled = withCall(enable);
    const EditorContents disabled = withCall(disable);
    const EditorContents none = withCall(std::nullopt);
    // The value 99 lies beyond the list, standing for a selection that names no entry.
    const EditorContents outOfList = withCall(99);
    const struct {
        const char* name;
        const EditorContents* decoded;
        char level;
        bool offered;
    } cases[] = {
        {"new, User", nullptr, kLevelUser, true},
        {"new, Admin", nullptr, kLevelAdmin, true},
        {"new, Factory", nullptr, kLevelFactory, false},
        {"enabled, User", &enabled, kLevelUser, true},
        {"enabled, Factory", &enabled, kLevelFactory, false},
        {"disabled, Admin", &disabled, kLevelAdmin, false},
        {"no selection, User", &none, kLevelUser, false},
        {"selection outside the list, User", &outOfList, kLevelUser, false},
    };
    // A null decoded pointer means new contents: times are offered to User and Admin but not
    // Factory. With decoded contents, times are offered only when the EmergencyCall selection is
    // the Enable entry and the level is not Factory.
    for (const auto& c : cases) {
        EXPECT_EQ(EmergencyTimesOffered(c.decoded, c.level), c.offered) << c.name;
    }
}

} // namespace
} // namespace velmar
