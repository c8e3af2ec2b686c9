#pragma once
// The status suites' fixture: the window fixture (forged art and fonts, a 640 x 480 back buffer,
// a fake clock) with a player, other mobiles made on request, the status window registered with
// the gump manager, the party membership a test sets, and a record of what the windows send.
#include "tests/windows/WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"

#include "gump/MouseManager.h"
#include "platform/KeyCodes.h"
#include "render/HueManager.h"
#include "tests/support/TestSupport.h"
#include "windows/CStatusGump.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace statustest {

constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kDoubleClickTime = 500;

class StatusTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        ResetWorldHooks();
        ResetSharedHandlerHooks();
        ResetStatusWindowsForTests();
        CObjectManager::ResetForTests();
        MapManager::ResetForTests();
        RegisterStatusWindow();
        // The forged hues: bars and small bars are drawn through them.
        const auto hues = testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
        GetSharedHandlerHooks().doubleClickTime = [] { return kDoubleClickTime; };
        GetSharedHandlerHooks().targeting = [this] { return targeting; };
        GetGumpHooks().ownerIsMobile = [](const CObj* o) { return o->IsMobile(); };
        GetWorldHooks().IsPartyMember = [this](uint32_t serial) { return party.count(serial) != 0; };
        StatusGumpHooks& hooks = GetStatusGumpHooks();
        hooks.sendCloseNotice = [this](uint32_t serial) { closed.push_back(serial); };
        hooks.sendRename = [this](uint32_t serial, const std::string& name) {
            renamed.emplace_back(serial, name);
        };
        hooks.sendTextCommand = [this](int type, const std::string& text) {
            commands.emplace_back(type, text);
        };
        hooks.answerPartyCast = [this](CMobile* m) { answered.push_back(m->serial); };
        hooks.worldDoubleClick = [this](CMobile* m) { worldClicks.push_back(m ? m->serial : 0); };
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
        pPlayerObject->x = 1000;
        pPlayerObject->y = 1000;
        MapManager::SetCenter(1000, 1000, 0, 0);
        MouseManager::SetMousePos(320, 240);
    }
    void TearDown() override {
        platform::SetKeyDownForTests(platform::vk::MENU, false);
        CGumpManager::ResetForTests();
        worldtest::ReleaseEverything();
        ResetStatusWindowsForTests();
        ResetSharedHandlerHooks();
        CObjectManager::ResetForTests();
        MapManager::ResetForTests();
        HueManager::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }

    // A mobile known to the object manager (not placed in the world).
    CMobile* Mobile(uint32_t serial, int notoriety = 1) {
        auto* m = new CMobile(serial, 400, 0);
        m->x = 1000;
        m->y = 1000;
        m->notoriety = notoriety;
        return m;
    }
    CStatusGump* Open(CMobile* m) {
        CGump* g = CGumpManager::OpenGump(m, CStatusGump::kKind, nullptr, false);
        return g && g->IsStatusGump() ? static_cast<CStatusGump*>(g) : nullptr;
    }
    static void Named(CStatusGump* w, const char* name, uint16_t hits, uint16_t hitsMax) {
        std::snprintf(w->status.name, sizeof(w->status.name), "%s", name);
        w->status.hits = hits;
        w->status.hitsMax = hitsMax;
        w->Redraw();
    }

    bool targeting = false;
    std::set<uint32_t> party;
    std::vector<uint32_t> closed;
    std::vector<std::pair<uint32_t, std::string>> renamed;
    std::vector<std::pair<int, std::string>> commands;
    std::vector<uint32_t> answered;
    std::vector<uint32_t> worldClicks;
};

} // namespace statustest
