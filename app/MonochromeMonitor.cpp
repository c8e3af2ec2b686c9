/*
 * Emulates a text display by writing characters at a cursor into one static cell buffer.
 * Everything goes through putchar, which stores the cell, advances the cursor and, past the bottom
 * row, either scrolls or returns to the top as setMode chose. Between calls the row stays within 0
 * to 24 and the column within 0 to 79.
 */
#include "app/MonochromeMonitor.h"

#include "app/KVReport.h"

#include <cstring>

namespace {
struct Screen {
    bool started = false;
    int mode = MonochromeMonitor::MODE_WRAP;
    int row = 0;
    int column = 0;
    uint8_t cells[MonochromeMonitor::SCREEN_WIDTH * MonochromeMonitor::SCREEN_HEIGHT * 2] = {};
};
Screen screen;
} // namespace

void MonochromeMonitor::startup() {
    if (screen.started) {
        return;
    }
    screen.started = true;
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) {
        putchar(' ');
    }
    // In scroll mode the 2000 blanks leave the cursor on the bottom row, so it is sent home
    // explicitly.
    screen.row = 0;
    screen.column = 0;
}

void MonochromeMonitor::setMode(int mode) {
    if (mode == MODE_WRAP || mode == MODE_SCROLL) {
        screen.mode = mode;
    }
}

void MonochromeMonitor::putchar(int character) {
    if (character == '\n') {
        screen.column = 0;
        ++screen.row;
    } else {
        // Two bytes a cell: row 1, column 2 gives (2 + 80) * 2 = 164, with the attribute at 165.
        int offset = (screen.column + screen.row * SCREEN_WIDTH) * 2;
        if (offset >= SCREEN_WIDTH * SCREEN_HEIGHT * 2 - 1) {
            KVReport::error("MonochromeMonitor::putchar: offset >= SCREEN_WIDTH * SCREEN_HEIGHT * 2\n");
            screen.row = 0;
            screen.column = 0;
            offset = 0;
        }
        screen.cells[offset] = static_cast<uint8_t>(character);
        screen.cells[offset + 1] = 7;
        if (++screen.column >= SCREEN_WIDTH) {
            screen.column = 0;
            ++screen.row;
        }
    }
    if (screen.row >= SCREEN_HEIGHT) {
        if (screen.mode == MODE_SCROLL) {
            // Source and target overlap, hence memmove; 24 rows of 160 bytes move up and the
            // bottom row is blanked.
            std::memmove(screen.cells, screen.cells + SCREEN_WIDTH * 2,
                         (SCREEN_HEIGHT - 1) * SCREEN_WIDTH * 2);
            uint8_t* last = screen.cells + (SCREEN_HEIGHT - 1) * SCREEN_WIDTH * 2;
            for (int i = 0; i < SCREEN_WIDTH; ++i) {
                last[i * 2] = ' ';
                last[i * 2 + 1] = 7;
            }
            screen.row = SCREEN_HEIGHT - 1;
        } else {
            screen.row = 0;
        }
        screen.column = 0;
    }
}

const uint8_t* MonochromeMonitor::Cells() {
    return screen.cells;
}
int MonochromeMonitor::Row() {
    return screen.row;
}
int MonochromeMonitor::Column() {
    return screen.column;
}
void MonochromeMonitor::ResetForTests() {
    screen = Screen{};
}
