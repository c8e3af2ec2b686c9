#pragma once
// The world's objects as a whole: the tile-data tables it loads at start-up and rewrites on
// server updates, the look-ups by serial and by cell, creating and moving objects from server
// descriptions (world/ObjectMovement.cpp), the player's use, look and pick-up actions
// (world/ObjectActions.cpp) and the overhead texts kept for deleted objects
// (world/SavedBarks.cpp).
#include <cstddef>
#include <cstdint>

class CObj;
class CDynamicObj;
class CContainerObj;
class CMobile;
class CGump;

// The item being dragged: where it was and what it was, for the drop and for a refused pick-up.
struct DraggedItem {
    int16_t dragX = 0;
    int16_t dragY = 0;
    int16_t dragZ = 0;
    uint16_t dragGraphic = 0;
    uint8_t dragStatusFlags = 0;
    uint8_t dragGraphicInc = 0;
    uint32_t dragSerial = 0;
    uint16_t dragHue = 0;
    uint16_t dragAmount = 0;
    uint32_t dragTileFlags = 0;
    CContainerObj* pDragFromContainer = nullptr;
    CMobile* pDragFromMobile = nullptr;
    int32_t dragFromLayer = 0;
};
extern DraggedItem dragged;
extern CGump* pDragGump;
// 1 from the pick-up request until the drop or the refusal.
extern int32_t dragging;
// The object of the last double click (for the macros).
extern uint32_t lastObjectSerial;
extern uint16_t lastObjectGraphic;

// The view range: objects further than this from the view centre are released.
constexpr int kViewRange = 18;
constexpr int kStepQueueSize = 4;

bool IsContainerGraphic(uint16_t graphic);
bool IsMapGraphic(uint16_t graphic);
bool IsAmountArtGraphic(uint16_t graphic);
bool IsScrollGraphic(uint16_t graphic);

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

    // Creates or updates an object from a server description (world items, mobiles).
    static void HandleMove(uint32_t serial, uint16_t graphic, int8_t graphicInc, uint16_t amount, int x,
                           int y, int z, uint8_t direction, uint16_t hue, uint8_t statusFlags);
    // Creates (or replaces) an object inside a container; nothing when the container is unknown.
    static void AddToContainer(uint32_t serial, uint16_t graphic, int8_t graphicInc, uint16_t amount, int x,
                               int y, uint32_t containerSerial, uint16_t hue);
    // Double click, single click on an object without a serial, pick-up.
    static void UseObject(CObj* obj);
    static void LookAt(CObj* obj);
    static void GetObject(CObj* obj, int amount);
    // The server refused the pick-up: the item is made again from the dragged-item record and
    // put back on its wearer, into its container or on the ground, and the record is used up.
    // Null when there is no record, or its wearer or container is gone (logged); the object
    // itself when the server has described it again meanwhile (nothing is made twice).
    static CDynamicObj* RestoreDraggedItem();
    // The texts of an object about to be deleted, kept for its return.
    static void SaveBarks(CObj* obj);
    static void RestoreBarks(CObj* obj);
    static size_t SavedBarkCount();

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
