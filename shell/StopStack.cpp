/*
 * Uses a vector as a stack: Push adds at the back and RunAll empties it from there.
 */
#include "shell/StopStack.h"

void StopStack::Push(std::string name, std::function<void()> stop) {
    stops.push_back(Entry{std::move(name), std::move(stop)});
}

void StopStack::RunAll() {
    while (!stops.empty()) {
        // Removed before it is called, so a nested RunAll cannot call it again.
        Entry entry = std::move(stops.back());
        stops.pop_back();
        if (entry.stop) {
            entry.stop();
        }
    }
}

std::vector<std::string> StopStack::Names() const {
    std::vector<std::string> names;
    names.reserve(stops.size());
    for (const Entry& entry : stops) {
        names.push_back(entry.name);
    }
    return names;
}
