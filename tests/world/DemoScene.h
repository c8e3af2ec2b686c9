#pragma once
// The dense demo scene of the forge's landscape drawn through the real draw grid: the land around
// the crossroads with the hill's slopes and textures, the house, trees, the lamp post and the
// camp fire, mobiles standing and walking in every facing with a hat and a cape, a tall
// creature and a corpse. Shared by the drawing tests and the drawing benchmark (no test
// framework here).
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CDHDCache.h"
#include "app/Settings.h"
#include "render/DirtyRects.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/RenderHooks.h"
#include "render/StaticArt.h"
#include "world/AnimData.h"
#include "world/AnimationLists.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/MobileDrawing.h"
#include "world/ObjectHiding.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"

namespace demoscene {

constexpr int kStartX = 1496;
constexpr int kStartY = 1624;
constexpr uint16_t kHat = 0x00B0;
constexpr uint16_t kCape = 0x00B1;
constexpr uint16_t kHatLayer = 6;
constexpr uint16_t kCapeLayer = 20;
constexpr uint16_t kGiant = 20;
constexpr uint16_t kCapeHue = 38;
constexpr int kCorpseX = kStartX - 1;
constexpr int kCorpseY = kStartY + 9;

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(KORVANE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tables the drawing reads, from the forge's install; the data-file cache on it.
inline void LoadTables() {
    Hooks().ReadDataFile = [](const std::string& name, std::vector<uint8_t>& out) {
        out = ReadFixture(name);
        return !out.empty();
    };
    const auto tiles = ReadFixture("tiledata.mul");
    TileData::LoadFromMemory(tiles.data(), tiles.size());
    const auto hues = ReadFixture("hues.mul");
    HueManager::Load(hues.data(), hues.size());
    const auto palette = ReadFixture("palette.mul");
    GraphicManager::LoadPalette(palette.data(), palette.size());
    GraphicManager::BuildGreyTable();
    const auto animdata = ReadFixture("animdata.mul");
    AnimData::LoadFromMemory(animdata.data(), animdata.size());
    settings.UseVerData = false;
    settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
    CDHDCache::setFolders(KORVANE_FIXTURE_DIR, "");
    CDHDCache::startup();
    CDHDCache::Init();
}

// The world pixel position of a tile and the view scroll that puts a tile at a screen point.
inline int WorldX(int x, int y) {
    return (x - y + kProjectionColumnOffset) * kTileHalfWidth;
}
inline int WorldY(int x, int y, int z) {
    return (x + y) * kTileHalfWidth - kPixelsPerZ * z;
}
inline void CenterView(int x, int y, int z, int screenX, int screenY) {
    GraphicManager::projection.viewScrollX = WorldX(x, y) - screenX;
    GraphicManager::projection.viewScrollY = WorldY(x, y, z) - screenY;
}

inline CDynamicObj* Wear(CMobile* m, uint16_t graphic, int layer, uint16_t hue, uint32_t serial) {
    CDynamicObj* item = NewDynamicObj(serial, graphic, 0);
    item->hue = hue;
    item->Equip(m, layer);
    return item;
}

// A person of body 400 with a hat and a hued cape, facing `direction`.
inline CMobile* MakePerson(uint32_t serial, int x, int y, int direction, bool walking, int frame = 0) {
    auto* m = new CMobile(serial, 400, 0);
    m->direction = static_cast<uint8_t>(direction);
    m->standing = walking ? 0 : 1;
    m->walkFrame = frame;
    Wear(m, kHat, kHatLayer, 0, 0x40000000 | (serial << 4) | 1);
    Wear(m, kCape, kCapeLayer, kCapeHue, 0x40000000 | (serial << 4) | 2);
    m->AddToWorld(x, y, 0);
    return m;
}

struct Scene {
    CPlayerMobile* player = nullptr;
    std::vector<CMobile*> people;
    CMobile* giant = nullptr;
    CCorpse* corpse = nullptr;
};

// The player at (px, py, pz) (by default the crossroads), the map window around it, and the figures.
inline Scene Build(int px = kStartX, int py = kStartY, int pz = 0) {
    Scene s;
    pPlayerObject = new CPlayerMobile(1, 400, 0);
    s.player = pPlayerObject;
    s.player->direction = 4;
    s.player->drawZ = pz; // walking keeps the drawn height; a placed figure stands at its z
    s.player->AddToWorld(px, py, pz);
    MapManager::SetCenter(px, py, pz, 0);
    for (int i = 0; i < 8; ++i) {
        s.people.push_back(MakePerson(0x100 + i, kStartX - 5 + i, kStartY + 4, i, false));
        s.people.push_back(MakePerson(0x200 + i, kStartX - 4 + i, kStartY - 3, i, true, 2 * i));
    }
    s.giant = new CMobile(0x300, kGiant, 0);
    s.giant->direction = 3;
    s.giant->AddToWorld(kStartX - 6, kStartY + 1, 0);
    s.corpse = new CCorpse(0x40000400, kCorpseGraphic);
    s.corpse->amount = 400;
    s.corpse->direction = 2;
    s.corpse->AddToWorld(kCorpseX, kCorpseY, 0);
    // The dead wore a hat and a cape: the corpse keeps them and their layers.
    const uint16_t worn[2][2] = {{kHat, kHatLayer}, {kCape, kCapeLayer}};
    for (int i = 0; i < 2; ++i) {
        const uint32_t serial = 0x40000410u + static_cast<uint32_t>(i);
        CDynamicObj* item = NewDynamicObj(serial, worn[i][0], 0);
        item->hue = i == 1 ? kCapeHue : 0;
        item->AddToContainer(s.corpse, 0, 0, 0);
        s.corpse->layerSerials[worn[i][1]] = serial;
    }
    s.corpse->AddToDrawList();
    UpdateRoofCutoff();
    return s;
}

// Draws the whole game area into `pixels` (width x height), cleared to 0 first.
inline void DrawFull(std::vector<uint16_t>& pixels, int width, int height) {
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    SetSpanTarget(pixels.data(), width, pixels.size());
    DrawManager::DrawRect(Rect{0, 0, width, height});
}

} // namespace demoscene
