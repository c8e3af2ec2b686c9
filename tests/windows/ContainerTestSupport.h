#pragma once
// The container suites' fixture: the window fixture (forged gump and item art, a back buffer, a
// fake clock) with the forge's tile data, a player, container windows opened through the gump
// manager's factory, the world's container notices wired as the shell wires them, and a record
// of every client packet and sound.
#include "tests/windows/WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"

#include "render/StaticArt.h"
#include "windows/CContainerGump.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObjectManager.h"
#include "world/WorldActionHooks.h"

#include <vector>

namespace containertest {

// Forged items: a container (window art 9), gold (stackable), and a crate (another container).
constexpr uint16_t kChest = 0x0040;
constexpr uint16_t kGold = 0x0070;
constexpr uint16_t kBarrel = 0x0041;
constexpr uint16_t kHat = 0x00B0;
constexpr int kChestArt = 9;
constexpr int kBackpackArt = 60;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kChestSerial = 0x40000100;
constexpr uint32_t kDoubleClickTime = 500;

class ContainerTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        ResetWorldHooks();
        ResetWorldActionHooks();
        ResetContainerWindowHooks();
        ResetSharedHandlerHooks();
        CContainerGump::ResetForTests();
        CObjectManager::ResetForTests();
        worldtest::LoadForgeTileData();
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::ResetForTests();
        RegisterContainerWindowFactory();
        ContainerWindowHooks& w = GetContainerWindowHooks();
        w.send = [this](ConstPacketSpan p) { sent.emplace_back(p.begin(), p.end()); };
        w.playSound = [this](int s) { sounds.push_back(s); };
        GetSharedHandlerHooks().doubleClickTime = [] { return kDoubleClickTime; };
        GetSharedHandlerHooks().targeting = [this] { return targeting; };
        // As the shell wires them.
        WorldHooks& world = GetWorldHooks();
        const auto windowOf = [](CContainerObj* box) -> CContainerGump* {
            CGump* g = box ? box->pContainerGump : nullptr;
            return g && IsLiveGump(g) && g->IsContainerGump() ? static_cast<CContainerGump*>(g) : nullptr;
        };
        world.ItemEnteredContainer = [windowOf](CContainerObj* box, CDynamicObj* item, ContainerKind) {
            if (CContainerGump* window = windowOf(box)) {
                window->RedrawItemArea(item);
            }
        };
        world.ItemLeftContainer = [windowOf](CContainerObj* box, CDynamicObj* item) {
            if (CContainerGump* window = windowOf(box)) {
                window->ItemLeaving(item);
            }
        };
        world.DeleteGump = [](CGump* g) {
            if (IsLiveGump(g)) {
                delete g;
            }
        };
        GetGumpHooks().ownerIsContainer = [](const CObj* o) { return o->IsContainer(); };
        WorldActionHooks& actions = GetWorldActionHooks();
        actions.SendUseRequest = [this](uint32_t serial) { used.push_back(serial); };
        actions.SendPickUpRequest = [this](uint32_t serial, uint16_t) { picked.push_back(serial); };
        actions.HasGameConnection = [] { return true; };
        MakePlayer();
    }
    static void MakePlayer() {
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        pPlayerObject->x = 1000;
        pPlayerObject->y = 1000;
        // The player is not placed, so no map file is read for the centre.
        MapManager::SetCenter(1000, 1000, 0, 0);
    }
    // Between the cases of a table: no windows, no objects but a new player, no drag.
    void Fresh() {
        CGumpManager::ResetForTests();
        DeleteAllBarksForTests();
        worldtest::ReleaseEverything();
        RegisterContainerWindowFactory();
        MakePlayer();
        pDragGump = nullptr;
        dragging = 0;
        dragged = DraggedItem{};
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetWorldActionHooks();
        worldtest::ReleaseEverything();
        pDragGump = nullptr;
        dragging = 0;
        dragged = DraggedItem{};
        ResetContainerWindowHooks();
        ResetSharedHandlerHooks();
        CContainerGump::ResetForTests();
        CObjectManager::ResetForTests();
        ResetWorldHooks();
        MapManager::ResetForTests();
        CDHDCache::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }

    // A container lying in the world (not placed in the draw grid), with its window open.
    CContainerObj* Chest(uint32_t serial = kChestSerial, uint16_t graphic = kChest) {
        auto* box = new CContainerObj(serial, graphic, 0);
        box->x = 1000;
        box->y = 1000;
        box->notInWorld = 0;
        return box;
    }
    CContainerGump* Open(CContainerObj* box, int art = kChestArt) {
        CGump* g = CGumpManager::OpenGump(box, art, nullptr, true);
        return g && g->IsContainerGump() ? static_cast<CContainerGump*>(g) : nullptr;
    }
    static CDynamicObj* Put(uint32_t serial, uint16_t graphic, int x, int y, CContainerObj* box,
                            uint16_t amount = 1, uint16_t hue = 0) {
        CObjectManager::AddToContainer(serial, graphic, 0, amount, x, y, box->serial, hue);
        return CObjectManager::FindObject(serial);
    }
    static ArtRecord ItemArt(uint16_t graphic) { return ArtRecord(GetArtItem(kArtItemBase + graphic)); }
    // The first opaque pixel of an item's art.
    static void FirstOpaque(uint16_t graphic, int& ox, int& oy) {
        const ArtRecord art = ItemArt(graphic);
        for (oy = 0; oy < art.Height(); ++oy) {
            for (ox = 0; ox < art.Width(); ++ox) {
                if (GetArtPixel(art, ox, oy) != 0) {
                    return;
                }
            }
        }
        ox = oy = -1;
    }
    // The last client packet of a type, empty when none.
    std::vector<uint8_t> Last(uint8_t type) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (!it->empty() && (*it)[0] == type) {
                return *it;
            }
        }
        return {};
    }
    int Count(uint8_t type) const {
        int n = 0;
        for (const auto& p : sent) {
            n += !p.empty() && p[0] == type;
        }
        return n;
    }
    static uint32_t U32At(const std::vector<uint8_t>& p, size_t at) {
        return (uint32_t{p[at]} << 24) | (uint32_t{p[at + 1]} << 16) | (uint32_t{p[at + 2]} << 8) | p[at + 3];
    }
    static uint16_t U16At(const std::vector<uint8_t>& p, size_t at) {
        return static_cast<uint16_t>((p[at] << 8) | p[at + 1]);
    }

    std::vector<std::vector<uint8_t>> sent;
    std::vector<int> sounds;
    std::vector<uint32_t> used;
    std::vector<uint32_t> picked;
    bool targeting = false;
};

} // namespace containertest
