#pragma once

#include <memory>

namespace velmar {

class CSingleInstance;
class CVelmarDlg;

// What the program sets on its QApplication before the first window: name, icon and style.
// Dialog buttons are text only, as on the platform the program comes from; loading the icon
// theme for OK and Cancel was a third of the time to the sign-in dialog.
void SetUpApplication();

// The program's start: the sign-in dialog alone first, and the main window (menus, table,
// panel, link) built only after OK, so the dialog does not wait for any of it. The window is
// then shown with the probe running, as CVelmarDlg::Start leaves it. While the dialog is up a
// second copy brings the dialog to the front, afterwards the window. Null when the sign-in
// was cancelled.
std::unique_ptr<CVelmarDlg> SignInThenOpenWindow(CSingleInstance* instance);

} // namespace velmar
