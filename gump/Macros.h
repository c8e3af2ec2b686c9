#pragma once
// The player's key macros. So far: the list the window procedure searches, start and step entry
// points; reading macros.txt and running the actions come with the macro code.
#include <cstddef>
#include <vector>

struct Macro {
    int virtualKey = 0;
    int ctrl = 0; // 0 or 1
    int alt = 0;
    int shift = 0;
};

// The loaded macros, in file order.
extern std::vector<Macro> macroList;
// The countdown of a macro's action delay, in macro steps.
extern int macroActionDelay;

void LoadMacros();
void FreeMacros();
// Starts the macro at this index of the list.
void RunMacro(int index);
// One macro step (every 76 ms or more).
void UpdateMacro();

// The index of the first macro for this key and these states, or -1.
int FindMacro(int virtualKey, bool ctrl, bool alt, bool shift);

// Tests: the index given to the last RunMacro, and the step count.
int LastRunMacro();
int UpdateMacroCount();
void ResetMacrosForTests();
