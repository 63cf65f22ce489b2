#pragma once

class QComboBox;

namespace velmar {

// The level list of the account dialogs: "User", "Admin", "Factory", so that an entry's
// position is the level digit. It starts at "User" and cannot be typed into.
QComboBox* MakeLevelList();

} // namespace velmar
