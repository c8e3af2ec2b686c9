/*
 * Keeps a list of flying pictures, moves them and draws them turned to their angle. Add turns a
 * screen point into world pixels, UpdateAll steps the list and drops what has expired, and DrawAll
 * turns world pixels back into screen pixels with the current scroll. The two sides meet through
 * the dirty rects: a step marks the areas it leaves and enters, and drawing stays inside the clip
 * it is given. Drawing changes no missile, so DrawAll can run for several clips between two steps.
 */
#include "world/ScreenMissiles.h"

#include "render/DirtyRects.h"
#include "render/GraphicManager.h"
#include "render/RotatedBlit.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"
#include "world/CObj.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<ScreenMissile>& List() {
    static std::vector<ScreenMissile> list;
    return list;
}

ArtRecord ArtOf(const ScreenMissile& m) {
    return ArtRecord(GetArtItem(kArtItemBase + m.graphic + m.frame));
}

// The missile's area on the screen with its margin, inside the game area.
Rect AreaOf(const ScreenMissile& m, const ArtRecord& art) {
    // The fraction is dropped here and not in the stored position, so a step of 0.5 still adds up
    // to one pixel every two updates.
    const int sx = static_cast<int>(m.x) - GraphicManager::projection.viewScrollX;
    const int sy = static_cast<int>(m.y) - GraphicManager::projection.viewScrollY;
    // The margin leaves room for corners that turning swings outside the unturned picture. A
    // missile at screen x 10 gives a left edge of 10 - 60 = -50, which is then cut to 0.
    Rect r{sx - ScreenMissiles::kDirtyMargin, sy - ScreenMissiles::kDirtyMargin,
           sx + art.Width() + ScreenMissiles::kDirtyMargin, sy + art.Height() + ScreenMissiles::kDirtyMargin};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, GraphicManager::getGameplayWindowPixelWidth());
    r.bottom = std::min(r.bottom, GraphicManager::getGameplayWindowPixelHeight());
    return r;
}

} // namespace

bool UpdateScreenMissile(ScreenMissile& m) {
    // 1, 2. The arrow's frames turn over; every other graphic keeps frame 0.
    if (m.graphic == ScreenMissiles::kAnimatedGraphic) {
        m.frame = static_cast<uint8_t>((m.frame + 1) % ScreenMissiles::kAnimatedFrames);
    } else {
        m.frame = 0;
    }
    const ArtRecord art = ArtOf(m);
    // 3. Its time is over.
    if (++m.age >= m.lifetime) {
        if (art) {
            DirtyRect(AreaOf(m, art)); // the last picture goes
        }
        return false;
    }
    // 4. The old and the new area are drawn again.
    if (art) {
        DirtyRect(AreaOf(m, art));
    }
    m.x += m.dx;
    m.y += m.dy;
    // Without art there is nothing to dirty, but the missile still ages and moves, so it expires
    // on time.
    if (art) {
        DirtyRect(AreaOf(m, art));
    }
    return true;
}

bool ScreenMissiles::Add(const ScreenMissile& missile, int screenX, int screenY) {
    auto& list = List();
    if (static_cast<int>(list.size()) >= kMaxMissiles) {
        return false;
    }
    // Just the position of the copy is replaced; step, age, lifetime and looks stay as the caller
    // set them.
    ScreenMissile m = missile;
    m.x = static_cast<float>(screenX + GraphicManager::projection.viewScrollX);
    m.y = static_cast<float>(screenY + GraphicManager::projection.viewScrollY);
    list.push_back(m);
    return true;
}

void ScreenMissiles::UpdateAll() {
    auto& list = List();
    // remove_if keeps the order of the survivors, so missiles that overlap don't swap places when
    // another one ends.
    list.erase(
        std::remove_if(list.begin(), list.end(), [](ScreenMissile& m) { return !UpdateScreenMissile(m); }),
        list.end());
}

void ScreenMissiles::DrawAll(const Rect& clip) {
    for (const ScreenMissile& m : List()) {
        const ArtRecord art = ArtOf(m);
        if (!art) {
            continue;
        }
        Rect area = AreaOf(m, art);
        area.left = std::max(area.left, clip.left);
        area.top = std::max(area.top, clip.top);
        area.right = std::min(area.right, clip.right);
        area.bottom = std::min(area.bottom, clip.bottom);
        if (area.IsEmpty()) {
            continue;
        }
        const int sx = static_cast<int>(m.x) - GraphicManager::projection.viewScrollX;
        const int sy = static_cast<int>(m.y) - GraphicManager::projection.viewScrollY;
        const bool plain = IsPlainDrawMode(static_cast<int>(m.blendMode));
        if (!plain) {
            // The blend table is shared state, so it is chosen for each missile before its blend
            // blitter runs.
            SelectBlendTable(static_cast<int>(m.blendMode));
        }
        // Hue numbers start at 1 and the blitters take an index from 0: hue 1 becomes 0. Hue 0
        // means unhued and takes the branches without this value.
        const int hue = static_cast<int>(m.hue & 0xFFFF) - 1;
        // The art turns about its centre; its unturned top-left corner is the missile's point.
        // (The unclipped blitters would put the centre there and show a quarter of the art.)
        Rect bounds{0, 0, art.Width(), art.Height()};
        // The bounds become those of the turned art, measured from the unturned corner, so left
        // and top can lie before the missile's point.
        GetRotatedBounds(m.angle, &bounds);
        const int left = sx + bounds.left;
        const int top = sy + bounds.top;
        if (m.hue != 0) {
            if (plain) {
                DrawArtRotatedHueClipped(art, bounds, left, top, m.angle, area, hue);
            } else {
                DrawArtRotatedHueBlendClipped(art, bounds, left, top, m.angle, area, hue);
            }
        } else if (plain) {
            DrawArtRotatedClipped(art, bounds, left, top, m.angle, area);
        } else {
            DrawArtRotatedBlendClipped(art, bounds, left, top, m.angle, area);
        }
    }
}

int ScreenMissiles::Count() {
    return static_cast<int>(List().size());
}

void ScreenMissiles::ResetForTests() {
    List().clear();
}
