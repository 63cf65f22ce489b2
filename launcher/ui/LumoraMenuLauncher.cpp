// LumoraMenuLauncher: the disc's autorun menu. Reads autorun.inf beside the program, runs its
// start-up item and shows the menu window. Ends with status 0 whatever happens.
#include "LauncherStartup.h"

int main(int argc, char** argv) {
    lumora::RunLauncher(argc, argv);
    return 0;
}
