#include "shell/Startup.h"

// The program's entry after the static initialisers.
int WinMain() {
    return RunWinMain(nullptr);
}
