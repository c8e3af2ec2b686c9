/*
 * Turns the linked list of light sources into a scene for the light pass. Each source is traced to
 * its holder, which supplies the place, the visibility and the roof test, while the source itself
 * supplies the light id and graphic. Dirty marking uses the same id and anchor steps, so both
 * agree on where a light falls.
 */
#include "world/LightSources.h"

#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/LightFiles.h"
#include "render/LightShade.h"
#include "world/CObj.h"
#include "world/CPlayerMobile.h"
#include "world/ObjectLists.h"
#include "world/TileData.h"
#include "world/WorldServices.h"

namespace {

constexpr int kMobileZBase = 5;
constexpr int kItemAnchorDrop = 43;
constexpr int kRoofClearance = 4;
constexpr uint32_t kLetsLightThrough = 0x4;
constexpr int kColouredLightTwo = 2;

std::function<void(int&, int&)>& PlayerWalkOffsets() {
    static std::function<void(int&, int&)> source;
    return source;
}

} // namespace

CObj* LightOwner(CObj* source) {
    if (source && source->IsDynamic()) {
        // Only one level is followed: a source inside a bag yields the bag, not whoever carries
        // it.
        if (CObj* holder = static_cast<CDynamicObj*>(source)->pContainer) {
            return holder;
        }
    }
    return source;
}

int LightIdOf(const CObj* source) {
    const bool inWorld = !source->IsDynamic() || !static_cast<const CDynamicObj*>(source)->pContainer;
    // Map statics are not dynamic, so they take the first branch; the map loader copies the
    // tile-data light number into their direction when it places them.
    return inWorld ? source->direction : TileData::Item(source->graphic).quality;
}

void LightAnchor(const CObj* owner, int& anchorX, int& anchorY) {
    const GraphicManager::Projection& p = GraphicManager::projection;
    // The draw grid's column and row of the owner's tile (world pixels are column * 22).
    const int column = owner->x - owner->y + kProjectionColumnOffset;
    const int row = owner->x + owner->y;
    if (owner->IsMobile()) {
        const CMobile* mobile = static_cast<const CMobile*>(owner);
        int offsetX = -mobile->drawOffsetX;
        int offsetY = -mobile->drawOffsetY;
        // The player's own draw offsets are replaced by those of the registered walking source, or
        // by 0, 0 while none is registered.
        if (owner->IsPlayer()) {
            offsetX = 0;
            offsetY = 0;
            if (PlayerWalkOffsets()) {
                PlayerWalkOffsets()(offsetX, offsetY);
            }
        }
        anchorX = column * kTileHalfWidth - p.viewScrollX + offsetX + 1;
        // Height is measured from 5, so a mobile drawn at height 5 gets no vertical shift and one
        // at 15 is anchored ten steps higher on screen.
        anchorY = row * kTileHalfWidth + (kMobileZBase - mobile->GetDrawZ()) * kPixelsPerZ - p.viewScrollY +
                  offsetY;
        return;
    }
    anchorX = column * kTileHalfWidth - p.viewScrollX;
    anchorY = row * kTileHalfWidth - owner->z * kPixelsPerZ - p.viewScrollY + kItemAnchorDrop;
}

bool IsLightUnderRoof(const CObj* owner) {
    for (const CDrawItem* item = DrawGrid::Cell(owner->x + 1, owner->y + 1); item; item = item->cellNext) {
        // With the owner at height 10, an item at 14 is passed over and one at 15 can count as a
        // roof.
        if (item->z <= owner->z + kRoofClearance || item->IsMobile() || item->IsBigMobComponent() ||
            item->IsHidden()) {
            continue;
        }
        if (item->IsLand() || (item->GetTileFlags() & kLetsLightThrough) == 0) {
            return true;
        }
    }
    return false;
}

void GatherLightScene(LightScene& scene) {
    scene.globalLevel = globalLightLevel;
    scene.personalLevel = personalLightLevel;
    scene.playerIsGhost = pPlayerObject && pPlayerObject->IsGhost();
    for (CObj* source = pLightHead; source; source = source->lightNext) {
        const CObj* owner = LightOwner(source);
        // The holder is tested, not the source, since a contained light is shown through whatever
        // holds it.
        if (!owner || owner->IsHidden() || !owner->inDrawList) {
            continue;
        }
        const int id = LightIdOf(source);
        if (id >= kLightIdCount || IsLightUnderRoof(owner)) {
            continue;
        }
        LightSource light;
        light.lightId = id;
        light.graphic = source->graphic;
        LightAnchor(owner, light.anchorX, light.anchorY);
        // Sources are appended in list order and the scene is not emptied first, so entries
        // already in it remain.
        scene.sources.push_back(light);
    }
}

// Neither the roof nor the visibility is tested here, so the area is marked even for a light that
// the scene leaves out. The box comes from the present position only.
void InvalidateLightArea(CObj* object) {
    if (!object) {
        return;
    }
    const int id = LightIdOf(object);
    if (id >= kLightIdCount) {
        return;
    }
    int ax = 0;
    int ay = 0;
    LightAnchor(LightOwner(object), ax, ay);
    const Rect box = LightBox(id, ax, ay);
    if (!box.IsEmpty()) {
        DirtyRect(box);
    }
    // The coloured pass draws these sources with light 2, whose box may be the larger one.
    if (UsesColouredLightTwo(object->graphic)) {
        const Rect coloured = LightBox(kColouredLightTwo, ax, ay);
        if (!coloured.IsEmpty()) {
            DirtyRect(coloured);
        }
    }
}

void SetPlayerWalkOffsetSource(std::function<void(int& x, int& y)> source) {
    PlayerWalkOffsets() = std::move(source);
}
