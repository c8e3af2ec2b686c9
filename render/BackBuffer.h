#pragma once
// The back buffer everything is drawn into: client width x client height 16-bit pixels used as a
// ring whose start is the buffer offset of the game area's top-left pixel, and the save-under
// buffer the gump manager keeps the world's pixels in.
#include <cstddef>
#include <cstdint>
#include <vector>

class BackBuffer {
public:
    // The buffer's first pixel (null when there is none); the row pitch is the client width.
    static uint16_t* Pixels() { return buffer.empty() ? nullptr : buffer.data(); }
    static int Pitch() { return pitch; }
    static int Rows() { return rows; }
    static size_t Size() { return buffer.size(); }

    // Ring start S and its row and column.
    static size_t ringStart;
    static int ringRow;
    static int ringCol;
    static void SetRingStart(size_t start);

    // Save-under buffer (client width x client height pixels at least).
    static uint16_t* SaveUnder() { return saveUnder.empty() ? nullptr : saveUnder.data(); }
    static size_t SaveUnderCapacity() { return saveUnder.size() * sizeof(uint16_t); }

    static void ResetForTests();

private:
    friend void CreateBackBuffer();
    friend void DeleteBackBuffer();
    static std::vector<uint16_t> buffer;
    static std::vector<uint16_t> saveUnder;
    static int pitch;
    static int rows;
};

// (Re)creates the back buffer at the client size and ends in a full invalidation.
void CreateBackBuffer();
void DeleteBackBuffer();
