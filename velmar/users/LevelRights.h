#pragma once

#include "data/EditorContents.h"

namespace velmar {

// What a signed-in level may do in the window. Factory only looks (its table scrolls but does
// not edit); Admin alone manages accounts and writes several radios at once. A digit that is
// none of the three levels leaves the editing controls as they were.
struct LevelRights {
    bool known = false;
    bool edit = false;
    bool adminCommands = false; // User Management, Write to several radios
};
LevelRights RightsOf(char level);

// Whether the emergency RX and TX time lists can be chosen: never at Factory level; in
// contents that were opened or read only while "Emergency Call" is "Enable"; in a new editor
// (decoded null) always.
bool EmergencyTimesOffered(const EditorContents* decoded, char level);

} // namespace velmar
