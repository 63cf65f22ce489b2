/*
 * Keeps one process-wide nesting count, so only the outermost begin shows the busy cursor and only
 * its matching end restores it.
 */
#include "project/WaitCursor.h"

#include "project/LauncherUser.h"

namespace lumora {

namespace {
int waitCount = 0;
} // namespace

void BeginWaitCursor() {
    if (waitCount == 0)
        LauncherUser().ShowBusyCursor();
    ++waitCount;
}

void EndWaitCursor() {
    if (waitCount == 0)
        return;
    if (--waitCount == 0)
        LauncherUser().RestoreCursor();
}

int WaitCursorCount() {
    return waitCount;
}

} // namespace lumora
