#pragma once
// An 80 by 25 text screen kept in memory, two bytes a cell (character, attribute).
#include <cstdint>

class MonochromeMonitor {
public:
    static constexpr int SCREEN_WIDTH = 80;
    static constexpr int SCREEN_HEIGHT = 25;
    static constexpr int MODE_WRAP = 1;
    static constexpr int MODE_SCROLL = 2;

    static void startup();
    static void setMode(int mode);
    static void putchar(int character);

    // Tests: the cell bytes and the cursor.
    static const uint8_t* Cells();
    static int Row();
    static int Column();
    static void ResetForTests();
};
