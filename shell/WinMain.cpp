#include "shell/Startup.h"

#include "platform/DisplayCheck.h"

#include <cstdio>
#include <string>

// The program's entry after the static initialisers. A run that could show its window nowhere
// stops at once, before it writes any file, with a line saying what to do.
int WinMain() {
    const std::string problem = platform::FindDisplayProblem();
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return RunWinMain(nullptr);
}
