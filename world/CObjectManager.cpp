/*
 * Loads the tile-data tables at start-up, applies server updates of single groups to them, and
 * answers look-ups by serial and by cell. An update copies the old records, writes the new group,
 * then compares the two to tell the world hooks which graphics changed. When an item's light or
 * animation flag flips, the light and animation lists are also emptied and rebuilt from the world
 * list. The hooks are optional, so each is tested before it is called.
 */
#include "world/CObjectManager.h"

#include "app/KVReport.h"
#include "render/CacheRecordSource.h"
#include "world/CPlayerMobile.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <vector>

namespace {

constexpr const char* kTileDataFile = "tiledata.mul";
CObjectManager::Counters counters;

} // namespace

CObjectManager::Counters& ObjectManagerCounters();

void CObjectManager::startup() {
    KVReport::message("CObjectManager::startup: begin.\n");
    LoadTileData();
}

void CObjectManager::shutdown() {
    TileData::Clear();
}

CObjectManager::Counters& ObjectManagerCounters() {
    return counters;
}

void CObjectManager::LoadTileData() {
    std::vector<uint8_t> bytes;
    // A file that cannot be read leaves the tables cleared instead of keeping an earlier load.
    if (!ReadDataFile(kTileDataFile, bytes)) {
        KVReport::error("CObjectManager::SetItemTileData: cannot open '%s'.\n", kTileDataFile);
        TileData::Clear();
        return;
    }
    TileData::LoadFromMemory(bytes.data(), bytes.size());
}

void CObjectManager::SetItemTileData(int group, const uint8_t* data, size_t size) {
    if (group < TileData::kGroups || group >= 2 * TileData::kGroups || !data ||
        size < TileData::kItemGroupSize) {
        KVReport::warning("CObjectManager::SetItemTileData: group %d refused.\n", group);
        return;
    }
    // Item groups are numbered after the land groups: group 512 starts at item 0, group 513 at
    // item kRecordsPerGroup.
    const int first = (group - TileData::kGroups) * TileData::kRecordsPerGroup;
    ItemTileData before[TileData::kRecordsPerGroup];
    for (int i = 0; i < TileData::kRecordsPerGroup; ++i) {
        // Copied by value, because ApplyItemGroup overwrites the table and the old flags and hue
        // are needed for the comparison.
        before[i] = TileData::Item(first + i);
    }
    TileData::ApplyItemGroup(group, data, size);
    constexpr uint32_t kListBits = TileFlags::LightSource | TileFlags::Animated;
    bool rebuildLists = false;
    WorldHooks& hooks = GetWorldHooks();
    for (int i = 0; i < TileData::kRecordsPerGroup; ++i) {
        const ItemTileData& now = TileData::Item(first + i);
        // The XOR leaves just the bits that differ, so a changed hue or another flag does not
        // cause a rebuild.
        if ((before[i].flags ^ now.flags) & kListBits) {
            rebuildLists = true;
        }
        if ((before[i].flags != now.flags || before[i].hueValue != now.hueValue) && hooks.ReAddGraphic) {
            hooks.ReAddGraphic(static_cast<uint16_t>(first + i));
        }
    }
    if (!rebuildLists) {
        return;
    }
    // Every object leaves the light list, then the two lists are built again from the world.
    while (pLightHead) {
        CObj* o = pLightHead;
        ListUnlink(pLightHead, &pLightTail, o, &CObj::lightNext, &CObj::lightPrev);
        // Cleared before the hook runs, so the hook already sees the object as unlisted.
        o->inLightList = 0;
        if (hooks.InvalidateLightArea) {
            hooks.InvalidateLightArea(o);
        }
    }
    while (pAnimDataHead) {
        ListUnlink(pAnimDataHead, static_cast<CObj**>(nullptr), pAnimDataHead, &CObj::animDataNext,
                   &CObj::animDataPrev);
    }
    // Objects outside the world list end up in neither list. IsLightSource is asked instead of the
    // flag because it also accepts some graphics by number.
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        if (TileData::Item(o->graphic).flags & TileFlags::Animated) {
            ListPushHead(pAnimDataHead, static_cast<CObj**>(nullptr), o, &CObj::animDataNext,
                         &CObj::animDataPrev);
        }
        if (o->IsLightSource()) {
            ListPushHead(pLightHead, &pLightTail, o, &CObj::lightNext, &CObj::lightPrev);
            o->inLightList = 1;
            if (hooks.InvalidateLightArea) {
                hooks.InvalidateLightArea(o);
            }
        }
    }
}

void CObjectManager::SetLandTileData(int group, const uint8_t* data, size_t size) {
    if (group < 0 || group >= TileData::kGroups || !data || size < TileData::kLandGroupSize) {
        KVReport::warning("CObjectManager::SetLandTileData: group %d refused.\n", group);
        return;
    }
    const int first = group * TileData::kRecordsPerGroup;
    uint16_t before[TileData::kRecordsPerGroup];
    for (int i = 0; i < TileData::kRecordsPerGroup; ++i) {
        before[i] = TileData::Land(first + i).texture;
    }
    TileData::ApplyLandGroup(group, data, size);
    WorldHooks& hooks = GetWorldHooks();
    for (int i = 0; i < TileData::kRecordsPerGroup; ++i) {
        if (before[i] != TileData::Land(first + i).texture && hooks.InvalidateLandGraphic) {
            hooks.InvalidateLandGraphic(first + i);
        }
    }
}

CDynamicObj* CObjectManager::FindObject(uint32_t serial) {
    // Tested first, so the player is found whether or not it is linked in the dynamic list.
    if (pPlayerObject && pPlayerObject->serial == serial) {
        return pPlayerObject;
    }
    for (CDynamicObj* o = pDynamicHead; o; o = o->dynNext) {
        if (o->serial == serial) {
            return o;
        }
    }
    return nullptr;
}

CObj* CObjectManager::GetObjAt(int x, int y, int z) {
    CObj* best = nullptr;
    for (CDrawItem* item = DrawGrid::Cell(x, y); item; item = item->cellNext) {
        // The cast below is unchecked, so items that are not objects must be skipped here.
        if (!item->IsObject() || item->x != x || item->y != y) {
            continue;
        }
        CObj* o = static_cast<CObj*>(item);
        const int height = o->GetHeight();
        // Both ends count: an object at z 0 with height 5 holds z 0 to 5. At z 5 another object
        // standing at z 5 also matches and wins by its higher base; on equal bases the earlier one
        // in the cell stays.
        if (z >= o->z && z <= o->z + height && (!best || o->z > best->z)) {
            best = o;
        }
    }
    return best;
}

const CObjectManager::Counters& CObjectManager::GetCounters() {
    return counters;
}

void ResetSavedBarksForTests();
void ResetObjectActionsForTests();

void CObjectManager::ResetForTests() {
    counters = {};
    ResetSavedBarksForTests();
    ResetObjectActionsForTests();
}
