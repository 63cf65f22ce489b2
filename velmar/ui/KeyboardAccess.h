#pragma once

namespace velmar {

class CVelmarDlg;

// Keys for every command of the window: menu mnemonics (underlined letters, the visible texts
// otherwise unchanged), the standard shortcuts, F10 and Alt into the menu bar whatever the
// style, Ctrl+Tab and Ctrl+Shift+Tab out of the channel table, and a Tab order that follows the
// settings panel's rows.
//
// Shortcuts: New Ctrl+N, Open Ctrl+O, Save Ctrl+S, Save as Ctrl+Shift+S, Print Ctrl+P,
// Exit Ctrl+Q, Read Ctrl+R, Write Ctrl+Shift+W (two keys, since it overwrites the radio).
void ApplyKeyboardAccess(CVelmarDlg& window);

} // namespace velmar
