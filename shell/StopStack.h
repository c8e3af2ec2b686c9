#pragma once
// The stops registered during start-up. Each start step pushes its stop right after it returns;
// at exit the stops run in exactly the reverse order of their registration, so every manager
// stops before the ones it was started after.
#include <functional>
#include <string>
#include <vector>

class StopStack {
public:
    void Push(std::string name, std::function<void()> stop);
    // Runs every stop, newest first, and empties the stack. A stop may not push another.
    void RunAll();
    size_t Size() const { return stops.size(); }
    std::vector<std::string> Names() const;

private:
    struct Entry {
        std::string name;
        std::function<void()> stop;
    };
    std::vector<Entry> stops;
};
