/*
 * Moves the player through queued steps ahead of the server's answers. RequestWalk checks a step
 * with TryMoveDirection and appends it to walk.walkQueue; UpdateWalk then plays the entry at
 * walkPos tick by tick and changes the player's tile when it ends. HandleWalkAck scrolls the map
 * centre, so the centre stands for the confirmed position, and an entry leaves the queue once it
 * is both walked and acknowledged. A mismatch goes through SendResyncOnce, which blocks new steps
 * until HandleWalkDeny or ResetWalkQueue lifts the block. The drawing Z functions turn step
 * progress into a height on stairs and in falls.
 */
#include "world/Walking.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "render/CDrawItem.h"
#include "render/GraphicManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/PathManager.h"
#include "world/StepRules.h"
#include "world/TileData.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"
#include "world/WorldServices.h"

#include <cstdio>
#include <cstdlib>

// Entries below walkPos were walked on screen but await their acknowledgement; those from walkPos
// up are still to be walked and may already be acked. Both kinds use up the four places, so 0 <=
// walkPos <= walkCount <= 4 must hold after each change.
WalkState walk;
// Indexed by direction: north-east (1) is x + 1, y - 1. The opposite of d is (d + 4) & 7, which
// the drawing Z code relies on.
const int kDirDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kDirDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Call counts of the per-tick entry points (read by the shell's tests through WorldServices.h).
int walkUpdateCalls = 0;
int walkResetCalls = 0;

namespace {

constexpr int kFallMarkDrop = 11; // a move this far down is a fall
constexpr int kOuchDrop = 21;     // a fall further than this hurts
constexpr int kFallSpeedDivisor = 11;
constexpr int kMountLayer = 25;
constexpr int kSpeedTableBodies = 1000;
constexpr int kReplacementBody = 50;
constexpr int kFallSoundEven = 340;
constexpr int kFallSoundOdd = 331;
constexpr int kFallSoundChoices = 5;
constexpr int kBarkFont = 3;
constexpr int kStandingWalkCounter = 3;
constexpr int kPathfindEvery = 20;
constexpr int kPathfindMaxSteps = 500;
constexpr int kDefaultGameWidth = 640;
constexpr int kDefaultGameHeight = 480;
constexpr int kZPixels = 4;
// The two top tile flag bits, shifted down, give the 0-3 index into kHighSideCentre.
constexpr uint32_t kStairSideBits = 0xC0000000u;
constexpr int kStairSideShift = 30;

uint32_t Now() {
    return platform::GetClock().TickCount();
}

// Sequence 0 comes only after a reset: the count runs 254, 255, 1, 2.
uint8_t NextSequence(uint8_t s) {
    const uint8_t next = static_cast<uint8_t>(s + 1);
    return next == 0 ? 1 : next;
}

// The facing the player will have once the queue is walked. New steps are compared with this and
// not with the facing on screen, which may lag behind.
int Facing() {
    if (walk.walkCount > 0) {
        return walk.walkQueue[walk.walkCount - 1].direction;
    }
    return pPlayerObject ? (pPlayerObject->direction & 7) : 0;
}

// The request goes out once until HandleWalkDeny clears resyncSent, but every call blocks and
// empties the queue, dropping the predicted steps.
void SendResyncOnce() {
    if (!walk.resyncSent) {
        walk.resyncSent = true;
        if (GetWorldActionHooks().SendResyncRequest) {
            GetWorldActionHooks().SendResyncRequest();
        }
    }
    walk.walkBlocked = true;
    walk.walkPos = 0;
    walk.walkCount = 0;
}

// The next entry moves into the freed index, so a caller removing an entry below walkPos must
// lower walkPos itself. The index must be below walkCount.
void RemoveEntry(int index) {
    for (int i = index; i + 1 < walk.walkCount; ++i) {
        walk.walkQueue[i] = walk.walkQueue[i + 1];
    }
    --walk.walkCount;
}

bool RunFromMouse() {
    const auto& nearCentre = GetWorldActionHooks().IsMouseNearCentre;
    return nearCentre ? !nearCentre() : false;
}

void Redraw(CObj* o) {
    if (GetWorldHooks().InvalidateObject) {
        GetWorldHooks().InvalidateObject(o);
    }
}

// On the wrapping part a step off one edge comes in at the other.
void WrapTile(int& x, int& y) {
    if (MapManager::CenterX() >= MapManager::kWrapWidth) {
        return;
    }
    // In C++ the remainder keeps the sign, hence the second modulo: x = -1 stays -1 after the
    // first and ends as kWrapWidth - 1.
    x = (x % MapManager::kWrapWidth + MapManager::kWrapWidth) % MapManager::kWrapWidth;
    y = (y % MapManager::kMapHeight + MapManager::kMapHeight) % MapManager::kMapHeight;
}

// The height of a stair at one of the two in-between offsets of a step.
int StairZ(const CObj* stair, int offset, int direction) {
    // Offset 0 is the middle of the tile and 2 its edge in the given direction. For a stair at z
    // 10 with height 8, offsets 0, 1, 2 give 14, 16, 18 towards the high side and 14, 12, 10
    // towards the low side; across the slope it stays at 14.
    const int h = stair->z;
    const int l = stair->GetHeight();
    const int side = static_cast<int>((stair->GetTileFlags() & kStairSideBits) >> kStairSideShift);
    // The direction at the middle of the high side's three: north, east, west, south.
    static constexpr int kHighSideCentre[4] = {0, 2, 6, 4};
    const int centre = kHighSideCentre[side];
    // Clockwise distance from the high side, 7 being one step the other way. With the high side
    // east (2), direction 1 gives 7 and is high, direction 6 gives 4 and is low.
    const int diff = (direction - centre + 8) & 7;
    const bool high = diff == 0 || diff == 1 || diff == 7;
    const bool low = diff == 3 || diff == 4 || diff == 5;
    if (offset == 1 && high) {
        return h + l - (l >> 2);
    }
    if (offset == 2 && high) {
        return h + l;
    }
    if (offset == 1 && low) {
        return h + (l >> 2);
    }
    if (offset == 2 && low) {
        return h;
    }
    return h + (l >> 1);
}

// The drawing Z at tile (x, y, z) for a step offset in a direction; fallingZ is used when no
// object carries the walker there and it is falling.
int DrawZAt(int x, int y, int z, int offset, int direction, bool falling, int fallingZ) {
    // The first non-mobile object whose standing height equals z decides. A bridge is tested
    // before the fall, so stairs set the height even for a falling walker.
    for (CDrawItem* item = DrawGrid::Cell(x, y); item; item = item->cellNext) {
        if (!item->IsObject() || item->IsMobile() || item->x != x || item->y != y || item->GetStandZ() != z) {
            continue;
        }
        const CObj* o = static_cast<const CObj*>(item);
        if (o->GetTileFlags() & TileFlags::Bridge) {
            return StairZ(o, offset, direction);
        }
        return falling ? fallingZ : o->GetStandZ();
    }
    return falling ? fallingZ : z;
}

} // namespace

int DirectionTo(int dx, int dy) {
    for (int d = 0; d < 8; ++d) {
        if (kDirDX[d] == dx && kDirDY[d] == dy) {
            return d;
        }
    }
    return -1;
}

int SafeMovesPerTile(CMobile* mobile) {
    // Kept for the life of the program, so one message covers all mobiles; ResetWalkingForTests
    // does not clear it.
    static bool reported = false;
    const int c = mobile->MovesPerTile();
    if (c > 0) {
        return c;
    }
    if (!reported) {
        reported = true;
        KVReport::error("UpdateMovement: MovesPerTile()==0\n");
    }
    return 1;
}

int PlayerStepSpeed(bool run) {
    if (!pPlayerObject) {
        return 1;
    }
    // The same body bound as the mobiles' own speed: bodies past the table use body 50.
    const int graphic = pPlayerObject->graphic;
    const int body =
        (graphic >= kSpeedTableBodies ? kReplacementBody : graphic) % GraphicManager::kAnimInfoEntries;
    const AnimSpeed& speed = GraphicManager::AnimInfo()[static_cast<size_t>(body)];
    const int base = run ? speed.run : speed.walk;
    int s = base;
    // The speed is a number of ticks, so halving it makes a mounted player faster, and the mount
    // outranks a fall. A fall takes the walking value plus 2 ticks for each full 11 units: a drop
    // of 25 adds 4.
    if (pPlayerObject->layers[kMountLayer]) {
        s = base / 2;
    } else if (walk.playerFalling) {
        s = speed.walk + (walk.fallFromZ - walk.fallToZ) / kFallSpeedDivisor * 2;
    }
    // UpdateWalk divides by this value, and a mounted base of 1 would halve to 0.
    return s < 1 ? 1 : s;
}

// True means there is something to queue: a step, or a turn, which is allowed even when the way is
// blocked. *pDirection may come back as a neighbouring direction. pOutZ may be null only when test
// is 0.
bool TryMoveDirection(int* pDirection, int* pOutZ, int test) {
    const int facing = Facing();
    int d = *pDirection & 7;
    if (!test) {
        if (pOutZ) {
            *pOutZ = pPlayerObject ? pPlayerObject->z : MapManager::CenterZ();
        }
        return d != facing;
    }
    int px = MapManager::CenterX();
    int py = MapManager::CenterY();
    int pz = MapManager::CenterZ();
    // Finds the tile where the queue will end, starting from the confirmed centre. Acknowledged
    // moves are skipped because HandleWalkAck already scrolled the centre by them; adding them
    // again would count them twice.
    for (int i = 0; i < walk.walkCount; ++i) {
        const WalkStep& s = walk.walkQueue[i];
        if (!s.acked && s.IsMove()) {
            px += kDirDX[s.direction];
            py += kDirDY[s.direction];
            pz = s.z;
        }
    }
    auto check = [&](int dir, int* outZ) {
        int x = px + kDirDX[dir];
        int y = py + kDirDY[dir];
        WrapTile(x, y);
        return CalcStepZ(x, y, pz, dir, outZ);
    };
    int z = pz;
    // Even directions are the straight ones. They have no side to slide to, so a blocked one can
    // only be a turn.
    if ((d & 1) == 0) {
        if (check(d, &z)) {
            *pOutZ = z;
            return true;
        }
        *pOutZ = pz;
        return d != facing;
    }
    const int left = (d + 7) & 7;
    const int right = (d + 1) & 7;
    int zd = pz;
    int zl = pz;
    int zr = pz;
    const bool okD = check(d, &zd);
    const bool okL = check(left, &zl);
    const bool okR = check(right, &zr);
    // A diagonal also needs both tiles beside it free. Otherwise the player slides, clockwise side
    // first: a refused north-east (1) tries east (2), then north (0). If only the diagonal itself
    // is free, it is refused too.
    if (okD && okL && okR) {
        *pOutZ = zd;
        return true;
    }
    if (okR) {
        *pDirection = right;
        *pOutZ = zr;
        return true;
    }
    if (okL) {
        *pDirection = left;
        *pOutZ = zl;
        return true;
    }
    *pOutZ = pz;
    return d != facing;
}

bool RequestWalk(int direction1, int run, int test) {
    // Stamped before the checks, so refused attempts count as well.
    walk.lastWalkRequestTime = Now();
    if (walk.walkBlocked || walk.walkCount >= kWalkQueueSize || !HookHasGameConnection() || !pPlayerObject) {
        return false;
    }
    int d = (direction1 - 1) & 7;
    int z = pPlayerObject->z;
    // Must be read before the new entry is counted, because Facing looks at the last entry. When
    // it differs from d the entry is only a turn, and moving that way takes another request.
    const int facing = Facing();
    if (!TryMoveDirection(&d, &z, test)) {
        return false;
    }
    WalkStep& s = walk.walkQueue[walk.walkCount];
    s = WalkStep{};
    s.sequence = walk.walkSequence;
    s.acked = 0;
    s.run = settings.AlwaysRun ? 1 : (run == -1 ? (RunFromMouse() ? 1 : 0) : (run ? 1 : 0));
    s.prevFacing = static_cast<uint8_t>(facing);
    s.requestTime = Now();
    s.z = static_cast<int8_t>(z);
    s.direction = static_cast<uint8_t>(d);
    s.fall = (s.IsMove() && pPlayerObject->z - z >= kFallMarkDrop) ? 1 : 0;
    ++walk.walkCount;

    // Bit 7 carries running: running north-east is 0x81.
    const uint8_t directionByte = static_cast<uint8_t>(d | (s.run ? 0x80 : 0));
    const uint32_t key = pPlayerObject->TakeWalkKey();
    if (GetWorldActionHooks().SendWalkRequest) {
        GetWorldActionHooks().SendWalkRequest(directionByte, s.sequence, key);
    }
    ++walk.outstandingWalks;
    walk.walkSequence = NextSequence(walk.walkSequence);
    if (GetWorldActionHooks().CloseContainersOnWalk) {
        GetWorldActionHooks().CloseContainersOnWalk();
    }
    return true;
}

void WalkStepIfIdle(int direction1, int run) {
    // Following ends on any manual walk, even if no request goes out afterwards.
    if (pPlayerObject && pPlayerObject->following) {
        pPlayerObject->following = 0;
        pPlayerObject->AddBark("Stopped following.", 0, kBarkFont, nullptr, false);
    }
    // Only entries still to be walked hold this back; walked ones awaiting an answer do not, until
    // they fill the queue.
    if (!walk.walkBlocked && walk.walkPos >= walk.walkCount) {
        RequestWalk(direction1, run, 1);
    }
}

void WalkKey(int direction1, bool autoRepeat, bool ctrlHeld) {
    if (autoRepeat) {
        WalkStepIfIdle(direction1, ctrlHeld ? 1 : 0);
        return;
    }
    if (pPlayerObject && pPlayerObject->following) {
        pPlayerObject->following = 0;
        pPlayerObject->AddBark("Stopped following.", 0, kBarkFont, nullptr, false);
    }
    // A fresh press may queue behind a step still being walked.
    RequestWalk(direction1, ctrlHeld ? 1 : 0, 1);
}

void HandleWalkAck(uint8_t sequence) {
    if (walk.outstandingWalks > 0) {
        --walk.outstandingWalks;
    }
    int found = -1;
    for (int i = 0; i < walk.walkCount; ++i) {
        if (walk.walkQueue[i].sequence == sequence) {
            found = i;
            break;
        }
    }
    // An acknowledgement must name the oldest entry or one not yet walked on screen.
    if (found < 0 || (found > 0 && found < walk.walkPos)) {
        SendResyncOnce();
        return;
    }
    const WalkStep s = walk.walkQueue[found];
    // The centre moves on the answer and not on the picture, so it can be behind or ahead of the
    // player's tile.
    if (s.IsMove()) {
        MapManager::Scroll(kDirDX[s.direction], kDirDY[s.direction], s.z);
    }
    // An entry not finished on screen is only marked, and UpdateWalk removes it when it ends. A
    // finished one goes at once and walkPos follows: position 2 of 3 entries becomes 1 of 2.
    if (found >= walk.walkPos) {
        walk.walkQueue[found].acked = 1;
    } else {
        RemoveEntry(0);
        --walk.walkPos;
    }
}

// Discards all prediction, whichever entry was denied, and numbering starts again at 0. The player
// leaves the draw list before the tile changes and returns after it.
void HandleWalkDeny(int sequence, int x, int y, int z) {
    walk.outstandingWalks = 0;
    CPlayerMobile* p = pPlayerObject;
    if (p) {
        p->RemoveFromDrawList();
    }
    walk.stepFrames = 0;
    walk.walkSequence = 0;
    walk.walkCount = 0;
    walk.walkPos = 0;
    walk.walkOffsetX = 0;
    walk.walkOffsetY = 0;
    walk.walkBlocked = false;
    // This is the server's answer to any resync request: a later disagreement may ask again.
    walk.resyncSent = false;
    if (p) {
        // Here x, y and z are ignored and the player's own z is kept.
        if (sequence == -1) {
            p->x = static_cast<int16_t>(MapManager::CenterX());
            p->y = static_cast<int16_t>(MapManager::CenterY());
        } else {
            MapManager::SetCenter(x, y, z, MapManager::MapNumber());
            p->x = static_cast<int16_t>(x);
            p->y = static_cast<int16_t>(y);
            p->z = static_cast<int16_t>(z);
        }
        if (p->IsInWorld()) {
            p->AddToDrawList();
        }
    }
    if (GetWorldActionHooks().UpdateRoofCutoff) {
        GetWorldActionHooks().UpdateRoofCutoff();
    }
}

void HandleForcedStep(int direction) {
    walk.lastWalkRequestTime = Now();
    if (walk.walkBlocked) {
        return;
    }
    // RequestWalk just refuses when the queue is full; a forced step that finds no room asks for a
    // resync.
    if (walk.walkCount >= kWalkQueueSize) {
        SendResyncOnce();
        return;
    }
    if (!HookHasGameConnection() || !pPlayerObject) {
        return;
    }
    int d = direction & 7;
    int z = pPlayerObject->z;
    const int facing = Facing();
    if (!TryMoveDirection(&d, &z, 1)) {
        return;
    }
    WalkStep& s = walk.walkQueue[walk.walkCount];
    s = WalkStep{};
    s.sequence = walk.walkSequence;
    s.run = RunFromMouse() ? 1 : 0;
    s.prevFacing = static_cast<uint8_t>(facing);
    s.requestTime = Now();
    s.z = static_cast<int8_t>(z);
    s.direction = static_cast<uint8_t>(d);
    s.fall = (s.IsMove() && pPlayerObject->z - z >= kFallMarkDrop) ? 1 : 0;
    ++walk.walkCount;
    ++walk.outstandingWalks;
    walk.walkSequence = NextSequence(walk.walkSequence);
    // No request is sent for this step. Acknowledging it on the spot takes back the
    // outstandingWalks increment, scrolls the centre and leaves the entry marked for UpdateWalk to
    // show.
    HandleWalkAck(s.sequence);
}

void PathfindTo(int x, int y, int z) {
    // From 20, eighteen calls count down to 2 and the nineteenth reaches 1. The restart comes
    // before the player check, so a call without a player still uses up the turn.
    if (--walk.pathfindCountdown != 1) {
        return;
    }
    walk.pathfindCountdown = kPathfindEvery;
    if (!pPlayerObject) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d", x, y, z);
    pPlayerObject->AddBark(text, 0, kBarkFont, nullptr, false);
    if (PathManager::FindPath(MapManager::CenterX(), MapManager::CenterY(), MapManager::CenterZ(), x, y, z,
                              kPathfindMaxSteps, 1)) {
        PathManager::TakePath();
        std::snprintf(text, sizeof text, "Pathfinding to %d, %d, %d.", x, y, z);
        pPlayerObject->AddBark(text, 0, kBarkFont, nullptr, false);
    }
}

int ComputeMobileDrawZ(CMobile* m) {
    const int a = SafeMovesPerTile(m);
    const int b = m->framesToNextTile;
    int x = m->x;
    int y = m->y;
    int z = m->z;
    int offset = 0;
    int direction = m->direction & 7;
    // In the first half of the step the mobile is measured from the tile it leaves, by ticks
    // elapsed; in the second half from the tile it enters, by ticks left. The direction is
    // reversed there because, seen from the new tile, the mobile is on the side it came from.
    if (b > 0 && b > a / 2) {
        x = m->prevX;
        y = m->prevY;
        z = m->prevZ;
        offset = a - b;
    } else if (b > 0) {
        offset = b;
        direction = (direction + 4) & 7;
    }
    int fallingZ = z;
    if (m->falling) {
        const int top = z + m->fallHeight;
        // Stays at the top for the first tick, then drops evenly over a - 2 ticks. With a = 6, b =
        // 3, z = 0 and fallHeight 20 this gives 20 + 1 * -20 / 4 = 15.
        fallingZ = top;
        if (a - b > 1) {
            // A step of two ticks or fewer has no frames to fall over: it lands at once.
            fallingZ = a - 2 > 0 ? top + (a - b - 2) * (z - top) / (a - 2) : z;
        }
    }
    m->drawZ = DrawZAt(x, y, z, offset, direction, m->falling != 0, fallingZ);
    return m->drawZ;
}

int ComputePlayerDrawZ() {
    CPlayerMobile* p = pPlayerObject;
    if (!p) {
        return 0;
    }
    int x = p->x;
    int y = p->y;
    int z = p->z;
    int offset = 0;
    int direction = p->direction & 7;
    const int k = walk.stepFrames;
    if (k > 0 && walk.walkPos < walk.walkCount) {
        const WalkStep& s = walk.walkQueue[walk.walkPos];
        direction = s.direction;
        // Frame 1 is measured from the old tile. From frame 2 a move is measured from the new one
        // with the direction reversed: frames 2, 3 and 4 give offsets 2, 1 and 0.
        if (k < 2) {
            offset = k;
        } else if (s.IsMove()) {
            x += kDirDX[s.direction];
            y += kDirDY[s.direction];
            z = s.z;
            offset = std::max(0, 4 - k);
            direction = (direction + 4) & 7;
        }
    }
    int fallingZ = z;
    if (walk.playerFalling) {
        if (k < 2) {
            fallingZ = walk.fallFromZ;
        } else {
            // The fall is spread over the frames after the second. From 20 to 0 at step speed 6,
            // frame 4 gives 20 - 20 * 2 / 4 = 10. A speed of 2 or less would make the divisor zero
            // or negative, so it lands at once.
            const int divisor = walk.stepSpeed - 2;
            fallingZ = divisor > 0 ? walk.fallFromZ + (walk.fallToZ - walk.fallFromZ) * (k - 2) / divisor
                                   : walk.fallToZ;
        }
    }
    p->drawZ = DrawZAt(x, y, z, offset, direction, walk.playerFalling, fallingZ);
    const auto& hooks = GetWorldActionHooks();
    const int width = hooks.GameAreaWidth ? hooks.GameAreaWidth() : kDefaultGameWidth;
    const int height = hooks.GameAreaHeight ? hooks.GameAreaHeight() : kDefaultGameHeight;
    // Uses the player's stored tile and not the step's target, since walkOffsetX and walkOffsetY
    // already hold the progress between them. Height lifts the view by 4 pixels per Z unit.
    walk.scrollX = (p->x + MapManager::kMapWidth - p->y) * kTileHalfWidth + walk.walkOffsetX - width / 2 + 1;
    walk.scrollY = (p->x + p->y) * kTileHalfWidth + walk.walkOffsetY - p->drawZ * kZPixels - height / 2 + 23;
    // The world is drawn from the view's scroll: the world pixel at the game area's top left.
    GraphicManager::projection.viewScrollX = walk.scrollX;
    GraphicManager::projection.viewScrollY = walk.scrollY;
    return p->drawZ;
}

void UpdateWalk() {
    ++walkUpdateCalls;
    const auto& hooks = GetWorldActionHooks();
    if ((hooks.DeathFadeRunning && hooks.DeathFadeRunning()) || !pPlayerObject) {
        return;
    }
    CPlayerMobile* p = pPlayerObject;
    // 1. A falling entry.
    if (walk.walkPos < walk.walkCount && walk.walkQueue[walk.walkPos].fall) {
        // Set before PlayerStepSpeed is called, which reads the flag and both heights. The
        // player's z changes only when an entry ends, so the start height holds through the step.
        walk.playerFalling = true;
        walk.fallFromZ = p->z;
        walk.fallToZ = walk.walkQueue[walk.walkPos].z;
    } else {
        walk.playerFalling = false;
    }
    // 2. Standing follows the queue.
    if (walk.walkCount > 0 && p->standing) {
        p->standing = 0;
        Redraw(p);
    } else if (walk.walkCount == 0 && !p->standing) {
        p->standing = 1;
        walk.walkCounter = kStandingWalkCounter;
        Redraw(p);
    }
    // 3. Walk the entry on screen.
    if (walk.walkPos >= walk.walkCount || (walk.serverFollow && !walk.walkQueue[walk.walkPos].acked)) {
        return;
    }
    p->StopAnimation();
    if (GetWorldHooks().InvalidateLightArea) {
        GetWorldHooks().InvalidateLightArea(p);
    }
    const int oldX = p->x;
    const int oldY = p->y;
    const int oldZ = p->z;
    const int oldScrollX = walk.scrollX;
    const int oldScrollY = walk.scrollY;
    // From here to AddToDrawList there must be no early return, or the player would stay off the
    // draw list.
    p->RemoveFromDrawList();
    p->lastActionTime = Now();
    ++walk.walkCounter;
    ++walk.stepFrames;
    walk.stepSpeed = PlayerStepSpeed(walk.stepRun != 0);

    // 4. The entry ends.
    const WalkStep s = walk.walkQueue[walk.walkPos];
    // A turn ends on its first tick, whatever the step speed.
    if (walk.stepFrames >= walk.stepSpeed || !s.IsMove()) {
        // Taken before the player's z is overwritten below. The cry needs a drop of at least 22.
        const int drop = p->z - s.z;
        if (s.IsMove() && s.fall && drop > kOuchDrop && !p->IsGhost()) {
            const int hue = hooks.SpeechHue ? hooks.SpeechHue() : 0;
            const int font = hooks.SpeechFont ? hooks.SpeechFont() : kBarkFont;
            p->AddBark("ouch!", hue, font, nullptr, false);
            const int r = static_cast<int>(HookRandom() % kFallSoundChoices);
            // Even bodies get 340-344, odd ones 331-335.
            const int sound = ((p->graphic & 1) == 0 ? kFallSoundEven : kFallSoundOdd) + r;
            if (GetWorldHooks().PlaySound) {
                GetWorldHooks().PlaySound(sound);
            }
        }
        walk.stepFrames = 0;
        // PlayerStepSpeed has already used the earlier value this tick, so this run flag affects
        // the speed of the entries that follow.
        walk.stepRun = s.run;
        if (s.IsMove()) {
            p->x = static_cast<int16_t>(p->x + kDirDX[s.direction]);
            p->y = static_cast<int16_t>(p->y + kDirDY[s.direction]);
            p->z = s.z;
        }
        p->direction = static_cast<uint8_t>((p->direction & 0x80) | s.direction);
        // After removal the next entry has moved into walkPos, so the index stays. Without an
        // answer the entry is kept for HandleWalkAck and walkPos passes it.
        if (s.acked) {
            RemoveEntry(walk.walkPos);
        } else {
            ++walk.walkPos;
        }
    }
    // 5. Pixel offsets towards the next tile.
    walk.walkOffsetX = 0;
    walk.walkOffsetY = 0;
    if (walk.stepFrames > 0 && s.IsMove()) {
        const int k = walk.stepFrames;
        const int sp = walk.stepSpeed;
        // Screen pixels per tile in each direction, in half-tile units.
        static constexpr int kOffY[8] = {-1, 0, 1, 2, 1, 0, -1, -2};
        static constexpr int kOffX[8] = {1, 2, 1, 0, -1, -2, -1, 0};
        // Multiplied before dividing, to keep the integer fraction: north-east at frame 3 of 6
        // gives 2 * kTileHalfWidth * 3 / 6, one half-tile. When an entry has just ended the
        // offsets are 0, as the tile itself has changed.
        walk.walkOffsetX = kOffX[s.direction] * kTileHalfWidth * k / sp;
        walk.walkOffsetY = kOffY[s.direction] * kTileHalfWidth * k / sp;
    }
    // 6. The view follows the player's drawing Z.
    ComputePlayerDrawZ();
    const int dx = walk.scrollX - oldScrollX;
    const int dy = walk.scrollY - oldScrollY;
    if (dx || dy) {
        const int width = hooks.GameAreaWidth ? hooks.GameAreaWidth() : kDefaultGameWidth;
        const int height = hooks.GameAreaHeight ? hooks.GameAreaHeight() : kDefaultGameHeight;
        // The picture moves against the scroll: a view scrolled right shows the world further left.
        if (std::abs(dx) < width && std::abs(dy) < height / 2 && hooks.ScrollView) {
            hooks.ScrollView(-dx, -dy);
        } else if (GetWorldHooks().InvalidateView) {
            GetWorldHooks().InvalidateView();
        }
    }
    if (hooks.RestackBarks) {
        hooks.RestackBarks();
    }
    if (hooks.PublishWalk) {
        hooks.PublishWalk(walk.walkOffsetX, walk.walkOffsetY, walk.walkCounter, walk.stepRun != 0,
                          walk.stepFrames > 0);
    }
    // 7. Drawn again; the roof cut-off follows a changed tile.
    p->AddToDrawList();
    if ((p->x != oldX || p->y != oldY || p->z != oldZ) && hooks.UpdateRoofCutoff) {
        hooks.UpdateRoofCutoff();
    }
}

// Empties the queue and lifts the block without touching the player's position, the map centre or
// the pixel offsets.
void ResetWalkQueue() {
    ++walkResetCalls;
    walk.walkCounter = 0;
    walk.stepFrames = 0;
    walk.walkSequence = 0;
    walk.walkPos = 0;
    walk.walkCount = 0;
    walk.stepRun = 0;
    walk.walkBlocked = false;
    walk.serverFollow = false;
    walk.outstandingWalks = 0;
}

void ResetWalkingForTests() {
    walk = WalkState{};
    walkUpdateCalls = 0;
    walkResetCalls = 0;
}
