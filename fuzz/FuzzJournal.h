#pragma once
// The journal of the fuzz targets whose windows write to it: one line short of its limit, as a
// long session leaves it. A run's first line is added and the next ones push the oldest out, so
// the journal does not grow from run to run; a run that ends with more allocations than it freed
// is run again under the leak checker.
#include "windows/TextManager.h"

namespace fuzzsupport {

inline constexpr const char* kOldJournalLine = "an older line";

inline void FillJournal() {
    TextManager::ResetForTests();
    for (int i = 0; i < kJournalLimit - 1; ++i) {
        TextManager::AddJournalLine(kOldJournalLine, 0);
    }
}

// The journal as FillJournal left it, made again when a run added to it.
inline void RestoreJournal() {
    const JournalEntry* last = TextManager::JournalTail();
    if (TextManager::JournalCount() != kJournalLimit - 1 || !last || last->unicode ||
        last->text != kOldJournalLine) {
        FillJournal();
    }
}

} // namespace fuzzsupport
