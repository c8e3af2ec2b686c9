#pragma once
// Pathfinding for click-to-walk. Only the start-up and its stop exist so far.

class PathManager {
public:
    static void startup();
    static void shutdown();
    static bool IsStarted();
};
