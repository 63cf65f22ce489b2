#pragma once

namespace lumora {

// The process-wide busy cursor. The first begin shows the hourglass through LauncherUser(); the
// end that brings the count back to zero restores the cursor shown before. Nested pairs keep
// the hourglass. An end without a begin does nothing.
void BeginWaitCursor();
void EndWaitCursor();
// How many begins are open.
int WaitCursorCount();

// Begin on construction, end on destruction, so the end is reached when a call raises.
class TWaitCursor {
  public:
    TWaitCursor() { BeginWaitCursor(); }
    ~TWaitCursor() { EndWaitCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace lumora
