#pragma once
// The region table (regions.mul). Only the start-up and its stop exist so far.

class RegionManager {
public:
    static void startup();
    static void shutdown();
};
