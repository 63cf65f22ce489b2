/*
 * Turns a level digit into the rights it grants. An unknown digit gets none, Factory may not edit,
 * and only Admin gets the admin commands.
 */
#include "LevelRights.h"

#include "Accounts.h"

#include <optional>
#include <string_view>

namespace velmar {

LevelRights RightsOf(char level) {
    LevelRights rights;
    rights.known = level == kLevelUser || level == kLevelAdmin || level == kLevelFactory;
    rights.edit = rights.known && level != kLevelFactory;
    rights.adminCommands = level == kLevelAdmin;
    return rights;
}

bool EmergencyTimesOffered(const EditorContents* decoded, char level) {
    if (level == kLevelFactory) {
        return false;
    }
    // With no decoded contents the times are offered; otherwise they are offered only when
    // Emergency Call reads "Enable".
    return decoded == nullptr || SelectedText(*decoded, Setting::EmergencyCall) ==
                                     std::optional<std::string_view>("Enable");
}

} // namespace velmar
