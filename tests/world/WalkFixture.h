#pragma once
// The walking, object-manager and path suites' fixture: a patch of flat land built cell by cell
// (no map file), tile data of our own for floors, walls and stairs, a fake clock, and a
// recording of what the walk sends to the server.
#include "platform/Clock.h"
#include "render/GraphicManager.h"
#include "tests/world/WorldFixture.h"
#include "world/CObjectManager.h"
#include "world/LandTiles.h"
#include "world/PathManager.h"
#include "world/StepRules.h"
#include "world/Walking.h"
#include "world/WorldActionHooks.h"

#include <vector>

namespace worldtest {

// Tile data the tests define (graphics far above the forge's).
constexpr uint16_t kLand = 0x300;      // plain walkable land
constexpr uint16_t kWaterLand = 0x301; // impassable land
constexpr uint16_t kWall = 0x2000;     // impassable, 20 high
constexpr uint16_t kFloor = 0x2001;    // surface, 0 high
constexpr uint16_t kBlock = 0x2002;    // surface, height set per test
constexpr uint16_t kStairs = 0x2003;   // surface and bridge, 10 high, high side north
constexpr uint16_t kPile = 0x2004;     // stackable
constexpr uint16_t kCeiling = 0x2005;  // impassable slab, 4 high

struct SentWalk {
    uint8_t direction;
    uint8_t sequence;
};

class WalkTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::SetClock(&clock);
        GraphicManager::ResetForTests();
        ResetWorldActionHooks();
        CObjectManager::ResetForTests();
        PathManager::ResetForTests();
        ResetWalkingForTests();
        DefineTiles();
        WorldActionHooks& h = GetWorldActionHooks();
        h.HasGameConnection = [this] { return connected; };
        h.SendWalkRequest = [this](uint8_t d, uint8_t s, uint32_t) { sent.push_back({d, s}); };
        h.SendResyncRequest = [this] { ++resyncs; };
        h.Random = [] { return 0u; };
    }
    void TearDown() override {
        ResetWorldActionHooks();
        PathManager::ResetForTests();
        ResetWalkingForTests();
        CObjectManager::ResetForTests();
        WorldTest::TearDown();
        platform::SetClock(nullptr);
    }

    static void DefineTiles() {
        TileData::MutableLand(kLand) = LandTileData{};
        TileData::MutableLand(kWaterLand) = LandTileData{};
        TileData::MutableLand(kWaterLand).flags = TileFlags::Impassable;
        auto item = [](uint16_t g, uint32_t flags, uint8_t height) {
            ItemTileData& t = TileData::MutableItem(g);
            t = ItemTileData{};
            t.flags = flags;
            t.height = height;
        };
        item(kWall, TileFlags::Impassable, 20);
        item(kFloor, TileFlags::Surface, 0);
        item(kBlock, TileFlags::Surface, 10);
        item(kStairs, TileFlags::Surface | TileFlags::Bridge, 10);
        item(kPile, TileFlags::Stackable, 1);
        item(kCeiling, TileFlags::Impassable, 4);
    }

    // Flat land from (x0, y0) to (x1, y1) inclusive at height z.
    static void Flat(int x0, int y0, int x1, int y1, int z, uint16_t land = kLand) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                NewLandTile(land, x, y, z)->AddToDrawList();
            }
        }
    }
    static CObj* Static(uint16_t graphic, int x, int y, int z) {
        CObj* o = NewStaticObj(graphic);
        o->AddToWorld(x, y, z);
        return o;
    }
    // The player at the view centre, facing north, on flat land around it. The centre is set
    // before the player is placed, so no map file is read.
    CPlayerMobile* PlayerOnFlat(int x, int y, int z = 0, int radius = 6) {
        Flat(x - radius, y - radius, x + radius, y + radius, z);
        CenterAt(x, y, z);
        CPlayerMobile* p = MakePlayer(x, y, z);
        p->direction = 0;
        return p;
    }
    static void CenterAt(int x, int y, int z) {
        CPlayerMobile* p = pPlayerObject;
        const bool placed = p && p->IsInWorld();
        if (placed) {
            p->notInWorld = 1; // keep the map file out of it
        }
        MapManager::SetCenter(x, y, z, 0);
        if (placed) {
            p->notInWorld = 0;
        }
    }
    // Walks the queue on screen until nothing is left to walk (or the tick budget runs out).
    static void WalkOut(int ticks = 100) {
        for (int i = 0; i < ticks && walk.walkPos < walk.walkCount; ++i) {
            UpdateWalk();
        }
    }

    platform::FakeClock clock{100000};
    bool connected = true;
    std::vector<SentWalk> sent;
    int resyncs = 0;
};

} // namespace worldtest
