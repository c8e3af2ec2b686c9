#pragma once
// The map and statics window around the player. Only the start-up and the reset exist so far.

class MapManager {
public:
    static void startup();
    // Forgets the loaded window, the map number and the loaded blocks.
    static void Invalidate();

    static int InvalidateCount(); // tests
    static void ResetForTests();
};
