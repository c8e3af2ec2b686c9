#pragma once
// The world suites' fixture: the forge's tile data in the tables, the data-file cache serving
// the forge's install, every world hook unset, and every object released at the end.
#include "app/CDHDCache.h"
#include "app/Settings.h"
#include "render/CDrawItem.h"
#include "tests/support/TestSupport.h"
#include "world/CMultiPreview.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/DeathTable.h"
#include "world/MapManager.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

namespace worldtest {

inline void LoadForgeTileData() {
    const auto bytes = testsupport::ReadFileBytes(testsupport::FixtureDir() / "tiledata.mul");
    TileData::LoadFromMemory(bytes.data(), bytes.size());
}

// Releases every object the test left, the player last.
inline void ReleaseEverything() {
    if (pMultiPreview) {
        pMultiPreview->Hide();
    }
    while (pPreviewHead) {
        delete pPreviewHead;
    }
    for (bool again = true; again;) {
        again = false;
        for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
            if (o == pPlayerObject) {
                continue;
            }
            const CObj* outer = o->OutermostHolder();
            CObj* target = outer == pPlayerObject ? o : const_cast<CObj*>(outer);
            target->Release();
            again = true;
            break;
        }
    }
    delete pPlayerObject;
    pPlayerObject = nullptr;
    while (pWorldHead) {
        pWorldHead->Release();
    }
    while (pMultiCompHead) {
        pMultiCompHead->Release();
    }
    DrawGrid::ResetForTests();
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorldHooks();
        ResetSettingsForTests();
        ResetWorldServicesForTests();
        ResetDeathTableForTests();
        attackWarningWording = true;
        LoadForgeTileData();
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::ResetForTests();
    }
    void TearDown() override {
        // Hooks that captured a test's locals go before the objects are released; the texts'
        // hooks stay, so the texts go with their objects.
        WorldHooks& hooks = GetWorldHooks();
        WorldHooks texts;
        texts.NextBark = hooks.NextBark;
        texts.IsBarkPinned = hooks.IsBarkPinned;
        texts.DeleteBark = hooks.DeleteBark;
        hooks = texts;
        ReleaseEverything();
        MapManager::ResetForTests();
        CDHDCache::ResetForTests();
        ResetWorldHooks();
        ResetSettingsForTests();
        season = 1;
    }

    // A player placed in the world at a tile.
    CPlayerMobile* MakePlayer(int x, int y, int z, uint16_t body = 400) {
        pPlayerObject = new CPlayerMobile(1, body, 0);
        pPlayerObject->AddToWorld(x, y, z);
        return pPlayerObject;
    }

    testsupport::ScopedUserFolders folders;
};

} // namespace worldtest
