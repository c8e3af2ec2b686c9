/*
 * Turns mouse input over the game view into clicks, double clicks, drags, walking, path searches
 * and target answers. A press only records its place, time and object; the release, a later move
 * or the tick then decides what it was, through the shared click and drag flags. Picking goes
 * through one installed picker, and its result is checked for being live before use. The hovered
 * mobile and object are kept here and published to the drawing, and the world reports objects to
 * forget through a hook that the constructor installs. Static functions reach the view through the
 * single current instance, which may be null.
 */
#include "gump/CMapGump.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/ControlHooks.h"
#include "gump/GumpHooks.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "net/TargetBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/KeyCodes.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "world/CMultiPreview.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/MobileDrawing.h"
#include "world/ObjectLists.h"
#include "world/PathManager.h"
#include "world/Walking.h"
#include "world/WorldActionHooks.h"
#include "world/WorldHooks.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDragSlop = 4; // pixels a press may move before it is a drag
constexpr int kBarkFont = 3;
constexpr int kPathMaxSteps = 500;
constexpr uint8_t kTargetObjectType = 0; // a target request's type: 0 an object, 1 a location
constexpr uint8_t kHarmfulTarget = 1;    // a target request's flags
constexpr uint8_t kBeneficialTarget = 2;
// The highlight hue of a mobile that attacking may make the player a criminal.
constexpr int kInnocentHighlightHue = 89;
constexpr size_t kStatusRequestLength = 10;

CMapGump* instance = nullptr;
CMapGump::Picker picker;

uint32_t Now() {
    return platform::GetClock().TickCount();
}

// A target cursor is up: the target cursor kind shows, or the shell's targeting flag is on (the
// window's activation puts the plain pointer up over an armed cursor; the next mouse move here
// brings the target cursor back instead of losing the target).
bool Targeting() {
    if (MouseManager::GetCursorKind() == MouseManager::kKindTarget) {
        return true;
    }
    const ControlHooks& hooks = GetControlHooks();
    return hooks.isTargeting && hooks.isTargeting();
}

void Bark(const char* text) {
    if (pPlayerObject) {
        pPlayerObject->AddBark(text, 0, kBarkFont, nullptr, false);
    }
}

void Invalidate(CObj* o) {
    if (o && GetWorldHooks().InvalidateObject) {
        GetWorldHooks().InvalidateObject(o);
    }
}

// 0 stands for null and for objects that are not dynamic; callers take it to mean there is no
// serial to send.
uint32_t SerialOf(const CObj* o) {
    return o && o->IsDynamic() ? static_cast<const CDynamicObj*>(o)->serial : 0;
}

bool InWarMode() {
    return pPlayerObject && pPlayerObject->warMode;
}

// The drawing picks out what the view hovers: the mobile in its notoriety hue, the item
// highlighted.
void PublishHover(const CMobile* mobile, const CObj* object) {
    DrawManager::onMobile = mobile;
    DrawManager::highlightedItem = object;
}

// The buffer is exactly five bytes, so only a builder whose packet has that length may be passed.
void SendFixed(void (*build)(PacketSpan, uint32_t), uint32_t serial) {
    uint8_t packet[5];
    build(PacketSpan(packet, sizeof packet), serial);
    SendOnClientSock(packet);
}

// What a target answer says of a picked draw item.
TargetPick PickOf(CDrawItem* item) {
    TargetPick pick;
    pick.x = static_cast<uint16_t>(item->x);
    pick.y = static_cast<uint16_t>(item->y);
    pick.z = item->z;
    if (item->IsObject()) {
        // Objects, dynamic ones too, answer with their graphic.
        pick.graphic = static_cast<CObj*>(item)->graphic;
    }
    // Dynamic is tested before plain object, because a dynamic object passes both tests and would
    // otherwise be answered as a static without its serial. An item that is neither, such as land,
    // keeps the default kind.
    if (item->IsDynamic()) {
        pick.kind = TargetPick::Kind::Dynamic;
        pick.serial = static_cast<CDynamicObj*>(item)->serial;
        pick.isMobile = item->IsMobile();
    } else if (item->IsObject()) {
        pick.kind = TargetPick::Kind::Static;
    }
    return pick;
}

} // namespace

CMapGump::CMapGump() {
    KVReport::message("CMapGump::CMapGump(): begin.\n");
    gumpName = "map gump";
    width = GraphicManager::getGameplayWindowPixelWidth();
    height = GraphicManager::getGameplayWindowPixelHeight();
    // Hidden until the player enters the world.
    visible = 0;
    instance = this;
    // The hook captures nothing and looks up the current instance at each call, so it holds no
    // pointer to a particular view.
    GetWorldActionHooks().ForgetViewObject = [](CObj* o) {
        if (instance) {
            instance->ForgetObject(o);
        }
    };
    CGumpManager::AddGump(this, nullptr);
}

void CMapGump::PreDraw(const Rect& clip) {
    if (pFirstChild || Frame(curFrame)) {
        CGump::PreDraw(clip);
    }
}

CMapGump::~CMapGump() {
    KVReport::message("CMapGump::~CMapGump()\n");
    pHoverMobile = nullptr;
    pHoverObject = nullptr;
    // Only the current view clears the shared state; an older one destroyed after its replacement
    // must not unhook the new one.
    if (instance == this) {
        PublishHover(nullptr, nullptr);
        instance = nullptr;
        GetWorldActionHooks().ForgetViewObject = nullptr;
    }
}

CMapGump* CMapGump::Instance() {
    return instance;
}

void CMapGump::SetPicker(Picker p) {
    picker = std::move(p);
}

CDrawItem* CMapGump::PickItemAt(int px, int py, bool objectsOnly) {
    return picker ? picker(px, py, objectsOnly) : nullptr;
}

// Null when nothing is picked, when the item is no longer live, or when it is not an object. The
// live test comes first, since the following one reads the item.
CObj* CMapGump::ObjectAt(int px, int py) {
    CDrawItem* item = PickItemAt(px, py, true);
    if (!item || !CValidatedObject::IsLive(item) || !item->IsObject()) {
        return nullptr;
    }
    return static_cast<CObj*>(item);
}

bool CMapGump::HitTest(int px, int py) {
    return px >= 0 && py >= 0 && px < GraphicManager::getGameplayWindowPixelWidth() &&
           py < GraphicManager::getGameplayWindowPixelHeight();
}

void CMapGump::HandleLButtonDown(int px, int py) {
    CGumpManager::ClearFocus();
    if (pMultiPreview && pMultiPreview->Set()) {
        if (!pMultiPreview->IsActive()) {
            return;
        }
        // The press places it: the ghosts go, and the press goes on to answer the target.
        pMultiPreview->Hide();
        pMultiPreview->Clear();
        pMultiPreview->SetActive(false);
    }
    leftDown = 1;
    // A second press while the first still waits makes a double click. It keeps the first press's
    // serial, so the double click goes to that object even if it has moved away from the pointer.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = Now();
        pressedSerial = SerialOf(ObjectAt(px, py));
    }
    grabX = px;
    grabY = py;
}

void CMapGump::HandleLButtonUp(int px, int py) {
    leftDown = 0;
    if (dragActive) {
        dragActive = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        // If the pressed object had no serial or no longer exists, the object now under the
        // pointer is used instead.
        CObj* target = pressedSerial ? CObjectManager::FindObject(pressedSerial) : nullptr;
        if (!target) {
            target = ObjectAt(px, py);
        }
        HandleDoubleClick(target);
        // With a target cursor up the release answers at once, without waiting out the
        // double-click time. A press that already became a drag left dragStarted set and
        // clickState 0, so its release does nothing here.
        pressedSerial = 0;
    } else if (Targeting() || (!dragStarted && clickState == 0)) {
        clickState = 0;
        HandleSingleClick(px, py);
    }
    dragStarted = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CMapGump::HandleMouseTick() {
    const uint32_t doubleClick = platform::DoubleClickTime();
    // The pending flag gives a press that is released before the next tick its one step; while the
    // button stays down, every tick asks for a step.
    if (rightDown || rightWalkPending) {
        rightWalkPending = 0;
        // The pointer's screen direction is one eighth clockwise of the world direction that
        // walks that way (up the screen is north-west): it is the walk's direction plus one.
        const int d = MouseManager::GetMouseDirection(true);
        if (d >= 0) {
            WalkStepIfIdle(d, -1);
        }
    }
    if (rightClickState == 1 && Now() - rightClickTime > doubleClick) {
        rightClickState = 0;
    }
    // No second press came in time. With a double-click time of 500, a press at 1000 is still open
    // at 1500 and settled at 1501: a button still held becomes a drag, a released one a single
    // click at the pressed place.
    if (clickState == 1 && Now() - firstClickTime > doubleClick) {
        clickState = 0;
        pressedSerial = 0;
        if (leftDown) {
            dragActive = 1;
            StartDrag(grabX, grabY);
        } else {
            HandleSingleClick(grabX, grabY);
        }
    }
}

void CMapGump::HandleMouseDrag(int px, int py) {
    // Moving away rules out a double click, so steering with the button held cannot end in a path
    // search.
    if (rightDown && (std::abs(px - rightPressX) > kDragSlop || std::abs(py - rightPressY) > kDragSlop)) {
        rightClickState = 0;
    }
    // A press at x 100 is still a click at 104 and a drag at 105. The drag starts from the pressed
    // place, so it takes the object that was pressed and not the one the pointer has reached.
    if (leftDown && clickState && (std::abs(px - grabX) > kDragSlop || std::abs(py - grabY) > kDragSlop)) {
        dragActive = 1;
        clickState = 0;
        StartDrag(grabX, grabY);
    }
    lastMouseX = px;
    lastMouseY = py;
}

void CMapGump::HandleRButtonDown(int px, int py) {
    rightDown = 1;
    if (rightClickState == 0) {
        rightClickState = 1;
        rightClickTime = Now();
    } else {
        rightClickState = 2;
    }
    rightPressX = px;
    rightPressY = py;
    rightWalkPending = 1;
}

void CMapGump::HandleRButtonUp(int px, int py) {
    rightDown = 0;
    if (rightClickState == 2) {
        // The second press of a double click asks for a path, not for a step of its own.
        rightClickState = 0;
        rightWalkPending = 0;
        PathfindClick(px, py);
        return;
    }
    // The state is 0 here when the press was moved or held too long to count as a click. With
    // walking blocked or steps still queued, the early return leaves the flag set for the next
    // tick and the capture in place.
    if (rightWalkPending && rightClickState == 0) {
        if (walk.walkBlocked || walk.walkPos < walk.walkCount) {
            return;
        }
        rightWalkPending = 0;
        const int d = MouseManager::GetMouseDirection(false);
        if (d >= 0) {
            WalkStepIfIdle(d, -1);
        }
    }
    if (!pDragGump) {
        MouseManager::ReleaseCaptureOf(this);
    }
}

void CMapGump::HandleSingleClick(int px, int py) {
    if (Targeting()) {
        // A cursor that asks for an object passes over the land; one for a location takes it.
        const bool objectsOnly = pendingTarget.type == kTargetObjectType;
        CDrawItem* item = PickItemAt(px, py, objectsOnly);
        // An item that is no longer live counts as nothing picked, and a click on nothing cancels
        // the target.
        if (item && !CValidatedObject::IsLive(item)) {
            item = nullptr;
        }
        if (!item) {
            SendTargetCancel();
            return;
        }
        // A target that needs a warning is not answered here; WarnCriminal puts the question and
        // its callback answers.
        if (item->IsObject() && TargetNeedsWarning(static_cast<CObj*>(item))) {
            WarnCriminal(SerialOf(static_cast<CObj*>(item)));
            return;
        }
        AnswerTarget(PickOf(item));
        if (item->IsObject()) {
            Invalidate(static_cast<CObj*>(item));
        }
        return;
    }
    CObj* o = ObjectAt(px, py);
    if (!o) {
        return;
    }
    CPlayerMobile* p = pPlayerObject;
    const bool alt = platform::IsKeyDown(platform::vk::MENU);
    const bool ctrl = platform::IsKeyDown(platform::vk::CONTROL);
    const bool shift = platform::IsKeyDown(platform::vk::SHIFT);
    if (alt && !ctrl && o->IsMobile() && p) {
        if (o == p) {
            // Alt-clicking the player ends following; the path search is cleared even when nobody
            // was being followed.
            Bark(p->following ? "Stopped following." : "Not following.");
            p->following = 0;
            PathManager::ClearSearch();
        } else {
            Bark("Now following.");
            p->following = 1;
            p->followSerial = static_cast<CMobile*>(o)->serial;
            // Keeps the player's present offset from the mobile: with the player at x 100 and the
            // mobile at 97, followDX is 3.
            p->followDX = p->x - o->x;
            p->followDY = p->y - o->y;
        }
        return;
    }
    // A shift click ends here whatever was hit, so on anything but a mobile it does nothing.
    if (shift) {
        if (o->IsMobile()) {
            char text[64];
            std::snprintf(text, sizeof text, "vislist %u", static_cast<unsigned>(SerialOf(o)));
            SendTextCommandPacket(107, text);
        }
        return;
    }
    const uint32_t serial = SerialOf(o);
    // Without a serial the server cannot be asked about the object, so it is looked at locally.
    if (!serial) {
        CObjectManager::LookAt(o);
    } else {
        SendFixed(BuildSingleClickPacket, serial);
    }
}

void CMapGump::HandleDoubleClick(CObj* o) {
    // With a target cursor up a double click is dropped, so it neither uses nor attacks anything.
    if (!o || !SerialOf(o) || Targeting()) {
        return;
    }
    const uint32_t serial = SerialOf(o);
    // The player's own mobile gets the double-click packet even in war mode; other mobiles get it
    // only in peace, and in war mode they go on to the attack below.
    if (o == pPlayerObject || (o->IsMobile() && !InWarMode())) {
        SendFixed(BuildDoubleClickPacket, serial);
        return;
    }
    if (!o->IsMobile()) {
        if (o->IsCorpse()) {
            // Every corpse lying on exactly this spot opens.
            const int cx = o->x;
            const int cy = o->y;
            const int cz = o->z;
            for (CDynamicObj* d = pDynamicHead; d; d = d->dynNext) {
                if (d->IsCorpse() && d->IsInWorld() && d->x == cx && d->y == cy && d->z == cz) {
                    CObjectManager::UseObject(d);
                }
            }
            return;
        }
        CObjectManager::UseObject(o);
        return;
    }
    // Only a mobile in the innocent hue is asked about, and only with the setting on; otherwise
    // the attack is sent at once.
    if (settings.NotorietyQuery && GetNotorietyHue(static_cast<CMobile*>(o)) == kInnocentHighlightHue) {
        WarnAttack(serial);
        return;
    }
    SendFixed(BuildAttackPacket, serial);
}

// True only for a mobile whose kind of target could make the player a criminal: flags 1 with a
// mobile not safe to harm, or flags 2 with one not safe to help. Other flags, other objects and a
// switched-off setting never warn.
bool CMapGump::TargetNeedsWarning(const CObj* o) {
    if (!settings.NotorietyQuery || !o || !o->IsMobile()) {
        return false;
    }
    const auto* m = static_cast<const CMobile*>(o);
    return (pendingTarget.flags == kHarmfulTarget && !m->MayHarmSafely()) ||
           (pendingTarget.flags == kBeneficialTarget && !m->MayHelpSafely());
}

// Answers with an object the caller already holds, by the same warning and answer steps as a
// click. It does not check that a target cursor is up.
void CMapGump::TargetObject(CObj* o) {
    if (!o) {
        return;
    }
    if (TargetNeedsWarning(o)) {
        WarnCriminal(SerialOf(o));
        return;
    }
    AnswerTarget(PickOf(o));
    Invalidate(o);
}

void CMapGump::WarnCriminal(uint32_t serial) {
    // The cursor goes while the question is up; the pending target keeps its id for the answer.
    const ControlHooks& controls = GetControlHooks();
    if (controls.endTargeting) {
        controls.endTargeting();
    }
    MouseManager::SetCursorKind(0);
    if (instance) {
        instance->SetHoverMobile(nullptr);
    }
    Invalidate(CObjectManager::FindObject(serial));
    // With no way to ask, the target is cancelled rather than answered without consent.
    const auto& ask = GetGumpHooks().askCriminalTarget;
    if (!ask) {
        SendTargetCancel();
        return;
    }
    // The callback is given the serial and finds the mobile again, since a pointer kept while the
    // question is open could outlive its object.
    ask(serial, [](uint32_t asked) {
        // The mobile may have gone while the question was up: the target is cancelled then, so
        // the server does not wait for an answer that never comes.
        CObj* o = CObjectManager::FindObject(asked);
        if (o) {
            AnswerTarget(PickOf(o));
        } else {
            SendTargetCancel();
        }
    });
}

void CMapGump::WarnAttack(uint32_t serial) {
    const auto& ask = GetGumpHooks().askAttack;
    // Without the hook nothing is sent and the attack is dropped.
    if (ask) {
        ask(serial);
    }
}

void CMapGump::StartDrag(int px, int py) {
    // Stays set until the button is released, which tells HandleLButtonUp that this press is not a
    // click.
    dragStarted = 1;
    CObj* o = ObjectAt(px, py);
    // A ghost can drag only party members; with no party hook set it can drag nothing.
    if (o && pPlayerObject && pPlayerObject->IsGhost()) {
        const auto& party = GetWorldHooks().IsPartyMember;
        if (!(party && party(SerialOf(o)))) {
            o = nullptr;
        }
    }
    if (o && o->IsMobile()) {
        // The mobile's status bar comes off the world under the mouse and asks for its status.
        const auto& pull = GetGumpHooks().pullStatusBar;
        // The status is requested only when the hook reports that it pulled a bar.
        if (pull && pull(static_cast<CMobile*>(o))) {
            uint8_t packet[kStatusRequestLength];
            BuildStatusRequestPacket(PacketSpan(packet, sizeof packet), kStatusRequestStatus, SerialOf(o));
            SendOnClientSock(packet);
        }
    } else if (o && o->IsMovable() && !dragging) {
        CObjectManager::GetObject(o, 0);
    }
    dragActive = 0;
    clickState = 0;
}

void CMapGump::PathfindClick(int px, int py) {
    if (!settings.AllowPathfind || PathManager::PathActive() || walk.walkBlocked ||
        walk.walkPos < walk.walkCount) {
        return;
    }
    CDrawItem* item = PickItemAt(px, py, false);
    if (!item || !CValidatedObject::IsLive(item)) {
        return;
    }
    int sx = MapManager::CenterX();
    int sy = MapManager::CenterY();
    int sz = MapManager::CenterZ();
    // The search starts where the player will stand once the sent steps are confirmed: from centre
    // 100, 100, two unacknowledged moves of one tile in x give 102, 100. Entries that are not
    // moves are skipped, and the height is that of the last move counted.
    for (int i = 0; i < walk.walkCount; ++i) {
        const WalkStep& s = walk.walkQueue[i];
        if (!s.acked && s.IsMove()) {
            sx += kDirDX[s.direction];
            sy += kDirDY[s.direction];
            sz = s.z;
        }
    }
    const int gx = item->x;
    const int gy = item->y;
    const int gz = item->z;
    // The second search runs only when the first finds no path.
    if (!PathManager::FindPath(sx, sy, sz, gx, gy, gz, kPathMaxSteps, 0) &&
        !PathManager::FindPath(sx, sy, sz, gx, gy, gz, kPathMaxSteps, 1)) {
        Bark("Can't get there");
        return;
    }
    PathManager::TakePath();
    Bark("Pathfinding!");
}

void CMapGump::SetHoverMobile(CMobile* m) {
    // Fetched through HoverMobile, which drops a dead pointer, so the invalidation below never
    // gets one. Both the old and the new mobile are invalidated, so one loses its highlight and
    // the other gains it.
    CMobile* old = HoverMobile();
    if (old == m) {
        return;
    }
    Invalidate(old);
    pHoverMobile = m;
    hoverMobileSerial = m ? m->serial : 0;
    PublishHover(pHoverMobile, pHoverObject);
    Invalidate(m);
}

void CMapGump::SetHoverObject(CObj* o) {
    CObj* old = HoverObject();
    if (old == o) {
        return;
    }
    Invalidate(old);
    pHoverObject = o;
    PublishHover(pHoverMobile, pHoverObject);
    Invalidate(o);
}

CMobile* CMapGump::HoverMobile() {
    // A pointer whose object went (or whose slot now holds another) is dropped unread.
    if (pHoverMobile &&
        (!CValidatedObject::IsLive(pHoverMobile) || pHoverMobile->serial != hoverMobileSerial)) {
        KVReport::warning(
            "MouseManager::Update: either pointer 'onMobile' is not valid, or the data it points to "
            "is not valid. setting 'onMobile = 0'.\n");
        pHoverMobile = nullptr;
        PublishHover(pHoverMobile, pHoverObject);
    }
    return pHoverMobile;
}

CObj* CMapGump::HoverObject() {
    if (pHoverObject && !CValidatedObject::IsLive(pHoverObject)) {
        KVReport::warning(
            "CMapGump::HandleMouseMove: either pointer 'onObj' is not valid, or the data it points "
            "to is not valid. object 'onObj' is corrupted. code would have crashed. setting 'onObj = "
            "0'\n");
        pHoverObject = nullptr;
        PublishHover(pHoverMobile, pHoverObject);
    }
    return pHoverObject;
}

// Compares addresses and reads nothing from the object, so it can be called while the object is
// going away. The published pointers are renewed too, or the drawing would keep the old one.
void CMapGump::ForgetObject(const CObj* o) {
    if (o && o == pHoverMobile) {
        pHoverMobile = nullptr;
        hoverMobileSerial = 0;
    }
    if (o && o == pHoverObject) {
        pHoverObject = nullptr;
    }
    PublishHover(pHoverMobile, pHoverObject);
}

void CMapGump::HandleMouseMove(int px, int py) {
    HoverMobile();
    MouseManager::SetCursorKind(Targeting() ? MouseManager::kKindTarget : 0);
    lastMouseX = px;
    lastMouseY = py;
    CObj* o = ObjectAt(px, py);
    CMobile* m = nullptr;
    // Mobiles are picked out only in war mode or while targeting, and never the player's own.
    if ((InWarMode() || Targeting()) && o && o->IsMobile() && o != pPlayerObject) {
        m = static_cast<CMobile*>(o);
    }
    SetHoverMobile(m);
    SetHoverObject(o && o->IsDynamic() && o->IsMovable() ? o : nullptr);
}

void CMapGump::HandleMouseMoveAway() {
    SetHoverMobile(nullptr);
    SetHoverObject(nullptr);
}

void CMapGump::ShowPlacementPreview() {
    if (!pMultiPreview || !pMultiPreview->Set()) {
        return;
    }
    CGump* under = CGumpManager::mouseonGump;
    if (!under || !IsLiveGump(under) || !under->IsMapGump()) {
        return;
    }
    int px = 0;
    int py = 0;
    MouseManager::GetMousePos(px, py);
    CGump::ScreenToGumpCoords(under, px, py);
    // Both start at -1, so a lookup that leaves them unchanged does not show the preview.
    int x = -1;
    int y = -1;
    MouseManager::GetObjectPosAt(px, py, x, y);
    if (x >= 0 && y >= 0) {
        pMultiPreview->Show(x, y);
    }
}

void CMapGump::UpdatePathWalk() {
    PathManager::UpdatePathWalk();
}

void CMapGump::DropHoverHighlight() {
    if (instance) {
        instance->SetHoverMobile(nullptr);
    }
}
