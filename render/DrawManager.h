#pragma once
// The draw grid of the world view: 64 by 64 cells of sorted draw-item lists.
// Only the start-up steps exist so far; the grid itself comes with the draw-item code.

class DrawManager {
public:
    // Empties the draw grid.
    static void Reset();
    static void startup();

    // Tests: how often each step ran.
    static int ResetCount();
    static bool IsStarted();
    static void ResetForTests();
};
