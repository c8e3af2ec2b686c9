#pragma once
// The world's objects as a whole: the tile-data tables it loads at start-up and rewrites on
// server updates, the look-ups by serial and by cell, and the per-tick entry points the shell
// calls. Creating and moving objects from server data builds on the object classes
// (world/CObj.h).
#include <cstddef>
#include <cstdint>

class CObj;
class CDynamicObj;

class CObjectManager {
public:
    static void startup();
    static void shutdown();
    // Once a second: ages the overhead texts kept for deleted objects.
    static void ExpireSavedBarks();
    // Every second tick: moves the mobiles along their step queues.
    static void UpdateMovement();
    // Forgets every world object but the player (login and return to the main menu).
    static void ClearWorld();

    // Reads "tiledata.mul" into the tables (zero when it cannot be read).
    static void LoadTileData();
    // A server update of one group in file layout: items in groups 512-1023, land in 0-511. The
    // change is kept in memory only (the install's file is never written); an out-of-range group
    // or short data is refused with a log line.
    static void SetItemTileData(int group, const uint8_t* data, size_t size);
    static void SetLandTileData(int group, const uint8_t* data, size_t size);

    // The player first, then the dynamic objects.
    static CDynamicObj* FindObject(uint32_t serial);
    // The world object at (x, y) whose column holds z (from its z to its z plus height), the
    // topmost first; null when none.
    static CObj* GetObjAt(int x, int y, int z);

    // Tests: call counts since the last reset.
    struct Counters {
        int expireSavedBarks = 0;
        int updateMovement = 0;
        int clearWorld = 0;
    };
    static const Counters& GetCounters();
    static void ResetForTests();
};
