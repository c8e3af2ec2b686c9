#include "gump/Macros.h"

std::vector<Macro> macroList;
int macroActionDelay = 0;

namespace {
int lastRun = -1;
int updateCount = 0;
} // namespace

void LoadMacros() {}

void FreeMacros() {
    macroList.clear();
}

void RunMacro(int index) {
    lastRun = index;
}

void UpdateMacro() {
    ++updateCount;
}

int FindMacro(int virtualKey, bool ctrl, bool alt, bool shift) {
    for (std::size_t i = 0; i < macroList.size(); ++i) {
        const Macro& m = macroList[i];
        if (m.virtualKey == virtualKey && (m.ctrl != 0) == ctrl && (m.alt != 0) == alt &&
            (m.shift != 0) == shift) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int LastRunMacro() {
    return lastRun;
}

int UpdateMacroCount() {
    return updateCount;
}

void ResetMacrosForTests() {
    macroList.clear();
    macroActionDelay = 0;
    lastRun = -1;
    updateCount = 0;
}
