/*
 * Saves the layout of the open windows and the game area to a binary file and restores it from
 * there. Loading turns the file into records and applies them in order. Some windows open at once;
 * others depend on an answer from the server and leave a placement, with containers and spellbooks
 * also queued by serial. UpdateDesktopReopenQueue then requests queued objects one at a time, and
 * ApplySavedPlacement or TakeSavedPlacement uses the placement once the window exists. Saving
 * walks the gump list and the carried containers. The layers above take part through hooks, and an
 * unset hook is passed over.
 */
#include "gump/Desktop.h"

#include "app/ByteReader.h"
#include "app/CharacterFolder.h"
#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "gump/CHelpTextGump.h"
#include "gump/GumpScreen.h"
#include "gump/Macros.h"
#include "net/ActionBuilders.h"
#include "net/ChatBuilders.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/UserFolders.h"
#include "render/BackBuffer.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

constexpr const char* kCharacterFileName = "desktop.kvs";
constexpr int kSlotCount = 5;
constexpr int64_t kReopenIntervalSeconds = 3;
constexpr uint32_t kOwnPaperdollBit = 0x80000000u;
constexpr int kJournalKind = 7;
constexpr int kOptionsKind = 5000;
constexpr int kSmallRadarKind = 5010;
constexpr int kLargeRadarKind = 5011;
constexpr int kBackpackLayer = 21;
constexpr size_t kDoubleClickLength = 5;
constexpr size_t kStatusRequestLength = 10;
// The largest window or game area a desktop file may ask for; larger values are not sizes of a
// real screen and would only make huge pictures.
constexpr int32_t kLargestSize = 8192;
// How deep the saver looks for nested containers.
constexpr int kDeepestContainer = 1000;
// Unknown kinds logged one by one up to this many, then once more with the count.
constexpr int kUnknownKindsLogged = 8;

DesktopHooks hooks;
DesktopState state;
SavedWindowStates savedStates;
// While set, it receives the packets instead of the socket, and GameConnectionOpen answers true
// without a connection.
std::function<void(std::span<const uint8_t>)> testSender;

void Send(std::span<uint8_t> packet) {
    if (testSender) {
        testSender(packet);
    } else {
        SendOnClientSock(packet);
    }
}

void SendDoubleClick(uint32_t serial) {
    std::array<uint8_t, kDoubleClickLength> packet{};
    BuildDoubleClickPacket(packet, serial);
    Send(packet);
}

void SendStatusRequest(uint8_t type, uint32_t serial) {
    std::array<uint8_t, kStatusRequestLength> packet{};
    BuildStatusRequestPacket(packet, type, serial);
    Send(packet);
}

// --- The file's bytes ---

void PutByte(std::string& out, uint8_t v) {
    out.push_back(static_cast<char>(v));
}
// Low byte first: 0x1234 is stored as 34 12.
void PutWord(std::string& out, uint16_t v) {
    PutByte(out, static_cast<uint8_t>(v & 0xFF));
    PutByte(out, static_cast<uint8_t>(v >> 8));
}
void PutInt(std::string& out, int32_t value) {
    // The unsigned form keeps the bit pattern and makes the shifts well defined. A value of -1
    // becomes four FF bytes, which the reader turns back into -1.
    const uint32_t v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        PutByte(out, static_cast<uint8_t>((v >> shift) & 0xFF));
    }
}

// Field order and widths must stay the same as in ReadPayload and agree with DesktopPayloadSize. A
// record carries no length, so one differing field would shift everything read after it. The kind
// byte itself is written by WriteDesktopFile.
void PutPayload(std::string& out, const DesktopRecord& r) {
    switch (r.kind) {
    case DSK_PAPERDOLL:
    case DSK_STATUS:
    case DSK_CLIENTCFG:
    case DSK_FIGHTING:
        PutInt(out, r.x);
        PutInt(out, r.y);
        PutByte(out, static_cast<uint8_t>(r.minimized));
        break;
    case DSK_TEXT:
    case DSK_SKILLS:
        PutInt(out, r.x);
        PutInt(out, r.y);
        PutByte(out, static_cast<uint8_t>(r.minimized));
        PutWord(out, static_cast<uint16_t>(r.width));
        PutWord(out, static_cast<uint16_t>(r.height));
        break;
    case DSK_CONTAINER:
        PutInt(out, r.x);
        PutInt(out, r.y);
        PutInt(out, r.serial);
        PutByte(out, static_cast<uint8_t>(r.minimized));
        break;
    case DSK_SPELLBOOK:
        PutInt(out, r.x);
        PutInt(out, r.y);
        PutByte(out, static_cast<uint8_t>(r.minimized));
        PutByte(out, r.page);
        PutInt(out, r.serial);
        break;
    case DSK_SPELLICON:
    case DSK_RADAR:
        PutInt(out, r.x);
        PutInt(out, r.y);
        PutByte(out, r.value);
        break;
    case DSK_POPUPHELP:
        PutInt(out, r.x);
        PutInt(out, r.y);
        break;
    case DSK_CHAT:
        // Unlike the kinds above, the minimized and open values take a full integer each here, so
        // the payload is 8 x 4 = 32 bytes.
        for (int32_t v : {r.x, r.y, r.width, r.height, r.sideWidth, r.bottomHeight, r.minimized, r.open}) {
            PutInt(out, v);
        }
        break;
    case DSK_GMCHAT:
    case DSK_MESSENGER_WEB:
    case DSK_MESSENGER_MESSAGES:
        for (int32_t v : {r.x, r.y, r.width, r.height, r.minimized, r.open}) {
            PutInt(out, v);
        }
        break;
    case DSK_GEOMETRY_OLD:
    case DSK_GEOMETRY:
        for (int32_t v : {r.x, r.y, r.left, r.top, r.width, r.height}) {
            PutInt(out, v);
        }
        // The two geometry kinds differ by this byte, the maximized flag: 24 bytes without it and
        // 25 with it.
        if (r.kind == DSK_GEOMETRY) {
            PutByte(out, r.value);
        }
        break;
    default:
        break;
    }
}

// Does not test for the end of the data itself. ReadDesktopFile checks the reader afterwards and
// drops a record that was cut short, so the values must not be used before that.
DesktopRecord ReadPayload(uint8_t kind, ByteReader& in) {
    DesktopRecord r;
    r.kind = kind;
    switch (kind) {
    case DSK_PAPERDOLL:
    case DSK_STATUS:
    case DSK_CLIENTCFG:
    case DSK_FIGHTING:
        r.x = in.I32LE();
        r.y = in.I32LE();
        r.minimized = in.U8();
        break;
    case DSK_TEXT:
    case DSK_SKILLS:
        r.x = in.I32LE();
        r.y = in.I32LE();
        r.minimized = in.U8();
        // Read as unsigned, so the size can be up to 65535 here; SaneSize cuts it when the record
        // is applied.
        r.width = in.U16LE();
        r.height = in.U16LE();
        break;
    case DSK_CONTAINER:
        r.x = in.I32LE();
        r.y = in.I32LE();
        r.serial = in.I32LE();
        r.minimized = in.U8();
        break;
    case DSK_SPELLBOOK:
        r.x = in.I32LE();
        r.y = in.I32LE();
        r.minimized = in.U8();
        r.page = in.U8();
        r.serial = in.I32LE();
        break;
    case DSK_SPELLICON:
    case DSK_RADAR:
        r.x = in.I32LE();
        r.y = in.I32LE();
        r.value = in.U8();
        break;
    case DSK_POPUPHELP:
        r.x = in.I32LE();
        r.y = in.I32LE();
        break;
    case DSK_CHAT:
        for (int32_t* v :
             {&r.x, &r.y, &r.width, &r.height, &r.sideWidth, &r.bottomHeight, &r.minimized, &r.open}) {
            *v = in.I32LE();
        }
        break;
    case DSK_GMCHAT:
    case DSK_MESSENGER_WEB:
    case DSK_MESSENGER_MESSAGES:
        for (int32_t* v : {&r.x, &r.y, &r.width, &r.height, &r.minimized, &r.open}) {
            *v = in.I32LE();
        }
        break;
    case DSK_GEOMETRY_OLD:
    case DSK_GEOMETRY:
        for (int32_t* v : {&r.x, &r.y, &r.left, &r.top, &r.width, &r.height}) {
            *v = in.I32LE();
        }
        if (kind == DSK_GEOMETRY) {
            r.value = in.U8();
        }
        break;
    default:
        break;
    }
    return r;
}

// --- Placing windows ---

int ScreenWidth() {
    // The back buffer decides once it has a size; until then the size of the gump screen is used.
    return BackBuffer::Pitch() > 0 ? BackBuffer::Pitch() : CurrentGumpScreen().width;
}
int ScreenHeight() {
    return BackBuffer::Rows() > 0 ? BackBuffer::Rows() : CurrentGumpScreen().height;
}

// A saved size kept to what a screen can show.
int32_t SaneSize(int32_t v) {
    // A negative size becomes 0 and 10000 becomes 8192.
    return std::clamp(v, 0, kLargestSize);
}

// A saved position of a window of w x h kept so that part of it (up to 50 pixels each way) lies
// on the screen.
void KeepOnScreen(int32_t& px, int32_t& py, int32_t w, int32_t h) {
    constexpr int32_t kVisible = 50;
    // The part that must stay visible, which for a small window is the whole of it. On a screen
    // 800 wide, a window of 200 may have x from -150 to 750, and one of 20 from 0 to 780.
    const int32_t m = std::min(std::max(w, 1), kVisible);
    const int32_t n = std::min(std::max(h, 1), kVisible);
    // The lower bound is at most 0 and the upper one at least 0, so the range given to clamp is
    // valid even on a screen smaller than the window.
    px = std::clamp(px, m - std::max(w, 1), std::max(ScreenWidth() - m, 0));
    py = std::clamp(py, n - std::max(h, 1), std::max(ScreenHeight() - n, 0));
}

void KeepStateOnScreen(SavedWindowState& s) {
    // The sizes are limited first because the position is judged by them. An x of -1 is a marker
    // and not a place, so such a position is left as it is.
    s.width = SaneSize(s.width);
    s.height = SaneSize(s.height);
    if (s.x != -1) {
        KeepOnScreen(s.x, s.y, s.width, s.height);
    }
}

bool IsMinimizedValue(int32_t v) {
    // Only 1 counts; another nonzero value from the file is treated as not minimized.
    return v == 1;
}

CObj* Player() {
    return pPlayerObject;
}

uint32_t PlayerSerial() {
    return pPlayerObject ? pPlayerObject->serial : 0;
}

// 0 stands for no backpack, so a caller must not take a match on 0 for the backpack.
uint32_t BackpackSerial() {
    if (!pPlayerObject) {
        return 0;
    }
    const CObj* pack = pPlayerObject->layers[kBackpackLayer];
    return pack && pack->IsDynamic() ? static_cast<const CDynamicObj*>(pack)->serial : 0;
}

bool IsGhost() {
    return pPlayerObject && pPlayerObject->IsGhost();
}

// How many objects hold o up to and including the player; 0 when the player does not carry it.
int CarriedDepth(const CObj* o) {
    // An object held directly by the player has depth 1, and one inside that object has depth 2.
    // The limit on the depth also ends the walk if the holders form a circle.
    if (!o || !o->IsDynamic() || !pPlayerObject) {
        return 0;
    }
    const CObj* holder = static_cast<const CDynamicObj*>(o)->pContainer;
    for (int depth = 1; holder && depth <= kDeepestContainer; ++depth) {
        if (holder == pPlayerObject) {
            return depth;
        }
        holder = holder->IsDynamic() ? static_cast<const CDynamicObj*>(holder)->pContainer : nullptr;
    }
    return 0;
}

uint32_t SerialOf(const CObj* o) {
    return o && o->IsDynamic() ? static_cast<const CDynamicObj*>(o)->serial : 0;
}

bool AnyTopLevel(const std::function<bool(const CGump*)>& test) {
    // The walk ends at the first entry that is no longer live instead of reading it.
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (test(g)) {
            return true;
        }
    }
    return false;
}

bool GameConnectionOpen() {
    return testSender || (pClientSock && pClientSock->IsOpen());
}

void Queue(uint32_t serial) {
    // A serial is queued once, however often it occurs in the file. Both flags are cleared even
    // for a repeat: the queue becomes active again, and nothing is dropped as not carried until
    // the backpack has come back.
    if (std::find(state.reopenQueue.begin(), state.reopenQueue.end(), serial) == state.reopenQueue.end()) {
        state.reopenQueue.push_back(serial);
    }
    state.reopenDone = false;
    state.backpackReopened = false;
}

bool AddPlacement(const DesktopRecord& r) {
    // A full table is reported and answered with false, and the callers then send no request for
    // that record.
    if (state.placements.size() >= kPlacementTableSize) {
        KVReport::warning("CGumpManager::LoadDesktop: the placement table is full (%zu entries); the "
                          "record of kind %d is skipped.\n",
                          kPlacementTableSize, r.kind);
        return false;
    }
    DesktopPlacement p;
    p.kind = r.kind;
    p.serial = r.serial;
    p.minimized = r.minimized;
    p.page = r.page;
    // SaneSize keeps the value at 8192 or less, so nothing is lost in the 16-bit field.
    p.width = static_cast<uint16_t>(SaneSize(r.width));
    p.height = static_cast<uint16_t>(SaneSize(r.height));
    p.x = r.x;
    p.y = r.y;
    state.placements.push_back(p);
    return true;
}

void ApplyGeometry(const DesktopRecord& r) {
    // A bad size rejects the whole record, while a bad position is only clamped further down.
    // After a rejection geometryPending keeps its value.
    if (r.width <= 0 || r.height <= 0 || r.width > kLargestSize || r.height > kLargestSize) {
        KVReport::warning("CGumpManager::LoadDesktop: a game area of %d x %d is not a screen size; the "
                          "window geometry is skipped.\n",
                          r.width, r.height);
        return;
    }
    DesktopGeometry g;
    g.viewX = std::clamp(r.x, 0, kLargestSize);
    g.viewY = std::clamp(r.y, 0, kLargestSize);
    // The window's corner may be negative, unlike the view's position, which starts at 0.
    g.left = std::clamp(r.left, -kLargestSize, kLargestSize);
    g.top = std::clamp(r.top, -kLargestSize, kLargestSize);
    g.width = r.width;
    g.height = r.height;
    // The older kind has no flag byte, so it is never taken as maximized.
    g.maximized = r.kind == DSK_GEOMETRY && r.value == 1;
    if (hooks.applyGeometry) {
        hooks.applyGeometry(g);
    }
    state.geometryPending = false;
}

void NotAvailable(const char* window) {
    KVReport::warning("CGumpManager::LoadDesktop: the %s cannot be reopened here; its record is skipped.\n",
                      window);
}

// Windows that can be made here are opened, sized and placed at once. Those that need data from
// the server store a placement and send a request or join the queue. The chat, GM chat and
// messenger kinds fill their saved states first, whether or not a window follows.
void ApplyRecord(const DesktopRecord& r) {
    switch (r.kind) {
    case DSK_PAPERDOLL:
        if (IsGhost()) {
            break;
        }
        // The placement is stored before the request goes out, so it is there when the window
        // arrives. With a full table no request is sent.
        if (AddPlacement(r)) {
            SendDoubleClick(PlayerSerial() | kOwnPaperdollBit);
        }
        break;
    case DSK_STATUS:
        if (!hooks.openOwnStatus) {
            NotAvailable("status window");
        } else if (CGump* status = hooks.openOwnStatus(r.x, r.y, IsMinimizedValue(r.minimized))) {
            PlaceGumpOnScreen(status, r.x, r.y);
        }
        // Sent even when no status window could be opened.
        SendStatusRequest(kStatusRequestStatus, PlayerSerial());
        break;
    case DSK_TEXT: {
        CGump* journal = CGumpManager::OpenGump(nullptr, kJournalKind, nullptr, false);
        if (!journal) {
            KVReport::warning("CGumpManager::LoadDesktop, case 'DSK_TEXT': Prevented client crash by testing "
                              "for return value from 'CGumpManager::OpenGump(NULL,7,NULL,FALSE);'. It is "
                              "NULL!\n");
            break;
        }
        // Size and minimized state come before the position, because PlaceGumpOnScreen judges what
        // stays visible by the current size.
        journal->Resize(std::min(SaneSize(r.width), ScreenWidth()),
                        std::min(SaneSize(r.height), ScreenHeight()), 0);
        if (IsMinimizedValue(r.minimized)) {
            journal->Minimize();
        }
        PlaceGumpOnScreen(journal, r.x, r.y);
        break;
    }
    case DSK_CONTAINER:
    case DSK_SPELLBOOK:
        // The order of the test matters: a ghost still gets the placement, but nothing is queued
        // for it.
        if (AddPlacement(r) && !IsGhost()) {
            Queue(static_cast<uint32_t>(r.serial));
        }
        break;
    case DSK_SKILLS:
        if (AddPlacement(r)) {
            SendStatusRequest(kStatusRequestSkills, PlayerSerial());
            if (hooks.skillsWindowRequested) {
                hooks.skillsWindowRequested();
            }
        }
        break;
    case DSK_CLIENTCFG: {
        CGump* options = CGumpManager::OpenGump(nullptr, kOptionsKind, nullptr, false);
        if (!options) {
            KVReport::warning(
                "CGumpManager::LoadDesktop, case 'DSK_CLIENTCFG': Prevented client crash by "
                "testing for return value from 'CGumpManager::OpenGump(NULL,5000,NULL,FALSE);'. "
                "It is NULL!\n");
            break;
        }
        if (IsMinimizedValue(r.minimized)) {
            options->Minimize();
        }
        PlaceGumpOnScreen(options, r.x, r.y);
        break;
    }
    case DSK_FIGHTING:
        if (!hooks.openFightingWindow) {
            NotAvailable("fighting-style window");
        } else if (CGump* fighting = hooks.openFightingWindow(r.x, r.y, IsMinimizedValue(r.minimized))) {
            PlaceGumpOnScreen(fighting, r.x, r.y);
        }
        break;
    case DSK_SPELLICON: {
        int32_t px = r.x;
        int32_t py = r.y;
        // With a size of 44 x 44, below the 50 pixel limit, the whole icon is kept on the screen.
        KeepOnScreen(px, py, 44, 44);
        if (!hooks.openSpellIcon || !hooks.openSpellIcon(px, py, r.value)) {
            NotAvailable("spell icon");
        }
        break;
    }
    case DSK_POPUPHELP:
        savedStates.helpX = r.x;
        savedStates.helpY = r.y;
        // A size of 1 x 1 keeps the point itself on the screen: on a width of 800, x stays between
        // 0 and 799.
        KeepOnScreen(savedStates.helpX, savedStates.helpY, 1, 1);
        helpWindowX = savedStates.helpX;
        helpWindowY = savedStates.helpY;
        break;
    case DSK_CHAT: {
        SavedChatState& c = savedStates.chat;
        // The values go into the members by position, so this list has to follow their declared
        // order.
        c = {r.x,
             r.y,
             SaneSize(r.width),
             SaneSize(r.height),
             SaneSize(r.sideWidth),
             SaneSize(r.bottomHeight),
             r.minimized,
             r.open};
        if (c.x != -1) {
            KeepOnScreen(c.x, c.y, c.width, c.height);
        }
        // The chat is requested only if it was open when saved, no chat window exists yet and the
        // connection is open. The window itself is not created here.
        if (c.open != 0 && !AnyTopLevel([](const CGump* g) { return g->IsChatGump(); }) &&
            GameConnectionOpen()) {
            std::array<uint8_t, kChatOpenLength> packet{};
            BuildChatOpenPacket(packet, u"");
            Send(packet);
        }
        break;
    }
    case DSK_GEOMETRY_OLD:
    case DSK_GEOMETRY:
        ApplyGeometry(r);
        break;
    case DSK_GMCHAT:
    case DSK_MESSENGER_WEB:
    case DSK_MESSENGER_MESSAGES: {
        // A reference, so the assignment below changes the shared saved state and not a copy.
        SavedWindowState& s = r.kind == DSK_GMCHAT          ? savedStates.gmChat
                              : r.kind == DSK_MESSENGER_WEB ? savedStates.web
                                                            : savedStates.messages;
        s = {r.x, r.y, r.width, r.height, r.minimized};
        KeepStateOnScreen(s);
        // For the GM chat only the saved state is restored; no window is opened. The same goes for
        // a messenger window that was closed.
        if (r.kind == DSK_GMCHAT || r.open == 0) {
            break;
        }
        const bool web = r.kind == DSK_MESSENGER_WEB;
        const auto& isIt = web ? hooks.isMessengerWeb : hooks.isMessengerMessages;
        // Without the hook that recognizes the window, this is false and opening is still tried,
        // provided the messenger link is open.
        const bool open =
            isIt && AnyTopLevel([&isIt](const CGump* g) { return g->IsMessengerGump() && isIt(g); });
        if (!open && hooks.messengerLinkOpen && hooks.messengerLinkOpen()) {
            const auto& opener = web ? hooks.openMessengerWeb : hooks.openMessengerMessages;
            if (!opener || !opener()) {
                NotAvailable(web ? "messenger web window" : "messenger messages window");
            }
        }
        break;
    }
    case DSK_RADAR: {
        CGump* radar =
            CGumpManager::OpenGump(nullptr, r.value == 1 ? kSmallRadarKind : kLargeRadarKind, nullptr, false);
        if (radar) {
            PlaceGumpOnScreen(radar, r.x, r.y);
        }
        break;
    }
    default:
        break;
    }
}

// --- Saving ---

DesktopRecord Positioned(uint8_t kind, const CGump* g) {
    DesktopRecord r;
    r.kind = kind;
    r.x = g->x;
    r.y = g->y;
    // Kept to the low byte, since most of the kinds built from this store it in a single byte.
    r.minimized = g->minimized & 0xFF;
    return r;
}

void UpdateState(SavedWindowState& s, const CGump* g) {
    s = {g->x, g->y, g->width, g->height, g->minimized};
}

// The record of a top-level window, by the first rule that fits; nullopt for windows the desktop
// does not keep. The chat window writes no record here but updates its saved values.
std::optional<DesktopRecord> RecordFor(const CGump* g, bool& chatOpen) {
    // The first two rules need the player as owner, so they do not record the paperdoll or status
    // window of somebody else.
    const CObj* owner = g->pOwner;
    if (g->IsPaperdollGump() && owner && owner == Player()) {
        return Positioned(DSK_PAPERDOLL, g);
    }
    if (g->IsStatusGump() && owner && owner == Player()) {
        return Positioned(DSK_STATUS, g);
    }
    if (g->IsTextGump()) {
        DesktopRecord r = Positioned(DSK_TEXT, g);
        // Cut to 16 bits, the width these fields have in the file.
        r.width = g->width & 0xFFFF;
        r.height = g->height & 0xFFFF;
        return r;
    }
    if (g->IsSpellIconGump() && hooks.spellIconIndex) {
        // An icon for which the hook gives no index is not recorded here and goes on to the later
        // rules.
        if (std::optional<int> index = hooks.spellIconIndex(g)) {
            DesktopRecord r = Positioned(DSK_SPELLICON, g);
            r.minimized = 0;
            r.value = static_cast<uint8_t>(*index);
            return r;
        }
    }
    if (g->IsSkillGump()) {
        DesktopRecord r = Positioned(DSK_SKILLS, g);
        r.width = g->width & 0xFFFF;
        r.height = g->height & 0xFFFF;
        return r;
    }
    if (g->IsOptionsGump()) {
        return Positioned(DSK_CLIENTCFG, g);
    }
    if (g->IsFightingGump()) {
        return Positioned(DSK_FIGHTING, g);
    }
    // At most one of the three states is chosen. The hooks are tested before the call because they
    // tell the two messenger windows apart; without them a messenger window matches neither.
    SavedWindowState* state = nullptr;
    uint8_t kind = 0;
    if (g->IsGMChatGump()) {
        state = &savedStates.gmChat;
        kind = DSK_GMCHAT;
    } else if (g->IsMessengerGump() && hooks.isMessengerWeb && hooks.isMessengerWeb(g)) {
        state = &savedStates.web;
        kind = DSK_MESSENGER_WEB;
    } else if (g->IsMessengerGump() && hooks.isMessengerMessages && hooks.isMessengerMessages(g)) {
        state = &savedStates.messages;
        kind = DSK_MESSENGER_MESSAGES;
    }
    if (state) {
        // The saved state is refreshed and the record is then filled from it, so both hold the
        // same values. The record exists only because the window does, hence open is 1.
        UpdateState(*state, g);
        DesktopRecord r;
        r.kind = kind;
        r.x = state->x;
        r.y = state->y;
        r.width = state->width;
        r.height = state->height;
        r.minimized = state->minimized;
        r.open = 1;
        return r;
    }
    if (g->IsChatGump()) {
        SavedChatState& c = savedStates.chat;
        c.x = g->x;
        c.y = g->y;
        c.width = g->width;
        c.height = g->height;
        // The hook writes straight into the saved values; without it the earlier side width and
        // bottom height stay.
        if (hooks.chatLayout) {
            hooks.chatLayout(g, c.sideWidth, c.bottomHeight);
        }
        c.minimized = g->minimized;
        // Tells CollectRecords to mark its single chat record as open.
        chatOpen = true;
        return std::nullopt;
    }
    if (g->IsRadarGump()) {
        DesktopRecord r = Positioned(DSK_RADAR, g);
        r.minimized = 0;
        r.value = g->gumpArt == kSmallRadarKind ? 1 : 0;
        return r;
    }
    return std::nullopt;
}

// Collects one depth after another, so an outer container comes before its contents and is also
// queued first when the file is loaded. The walk ends after a depth without a container window.
// With the backpack open at depth 1 and a pouch at depth 2, both are written; if no container is
// open at depth 1, the pouch is not. A spellbook is recorded but does not keep the walk going.
void AddCarriedWindows(std::vector<DesktopRecord>& out) {
    for (int depth = 1; depth <= kDeepestContainer; ++depth) {
        bool wroteContainer = false;
        for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
            const CObj* owner = g->pOwner;
            // Also passes over objects the player does not carry, since their depth is 0 and the
            // loop starts at 1.
            if (!owner || CarriedDepth(owner) != depth) {
                continue;
            }
            if (g->IsSpellbookGump()) {
                DesktopRecord r = Positioned(DSK_SPELLBOOK, g);
                r.page = static_cast<uint8_t>(hooks.spellbookPage ? hooks.spellbookPage(g) : g->page);
                r.serial = static_cast<int32_t>(SerialOf(owner));
                out.push_back(r);
            } else if (g->IsContainerGump()) {
                DesktopRecord r = Positioned(DSK_CONTAINER, g);
                r.serial = static_cast<int32_t>(SerialOf(owner));
                out.push_back(r);
                wroteContainer = true;
            }
        }
        if (!wroteContainer) {
            break;
        }
    }
}

// The order here is the order in which loading applies the records: top-level windows, chat,
// geometry, carried windows, help position. Chat, geometry and help are written on each save, so a
// closed chat window still keeps its last place.
std::vector<DesktopRecord> CollectRecords() {
    std::vector<DesktopRecord> records;
    bool chatOpen = false;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (std::optional<DesktopRecord> r = RecordFor(g, chatOpen)) {
            records.push_back(*r);
        }
    }
    const SavedChatState& c = savedStates.chat;
    DesktopRecord chat;
    chat.kind = DSK_CHAT;
    chat.x = c.x;
    chat.y = c.y;
    chat.width = c.width;
    chat.height = c.height;
    chat.sideWidth = c.sideWidth;
    chat.bottomHeight = c.bottomHeight;
    chat.minimized = c.minimized;
    chat.open = chatOpen ? 1 : 0;
    records.push_back(chat);

    DesktopRecord geometry;
    geometry.kind = DSK_GEOMETRY;
    DesktopGeometry g;
    if (hooks.currentGeometry) {
        g = hooks.currentGeometry();
    } else {
        // Without the hook the game area is taken to be the whole screen, at the default position.
        g.width = ScreenWidth();
        g.height = ScreenHeight();
    }
    geometry.x = g.viewX;
    geometry.y = g.viewY;
    geometry.left = g.left;
    geometry.top = g.top;
    geometry.width = g.width;
    geometry.height = g.height;
    geometry.value = g.maximized ? 1 : 0;
    records.push_back(geometry);

    AddCarriedWindows(records);

    DesktopRecord help;
    help.kind = DSK_POPUPHELP;
    help.x = helpWindowX;
    help.y = helpWindowY;
    records.push_back(help);
    return records;
}

std::optional<std::filesystem::path> SlotFile() {
    const std::optional<std::string> name = DesktopSlotFileName(settings.DefaultChar);
    if (!name) {
        return std::nullopt;
    }
    return FileManager::userPath(name->c_str());
}

} // namespace

// --- The file format ---

size_t DesktopPayloadSize(uint8_t kind) {
    // The sizes leave out the kind byte and follow PutPayload. For example, 9 is two integers and
    // a byte, 13 is either two integers, a byte and two words or three integers and a byte, and 14
    // is three integers and two bytes. A result of 0 means the kind has no payload.
    switch (kind) {
    case DSK_PAPERDOLL:
    case DSK_STATUS:
    case DSK_CLIENTCFG:
    case DSK_FIGHTING:
    case DSK_SPELLICON:
    case DSK_RADAR:
        return 9;
    case DSK_TEXT:
    case DSK_SKILLS:
        return 13;
    case DSK_CONTAINER:
        return 13;
    case DSK_SPELLBOOK:
        return 14;
    case DSK_POPUPHELP:
        return 8;
    case DSK_CHAT:
        return 32;
    case DSK_GEOMETRY_OLD:
        return 24;
    case DSK_GMCHAT:
    case DSK_MESSENGER_WEB:
    case DSK_MESSENGER_MESSAGES:
        return 24;
    case DSK_GEOMETRY:
        return 25;
    default:
        return 0;
    }
}

// The layout is the player's serial in 4 bytes, followed by a kind byte and payload for each
// record. There is no count and no end mark, so the reader goes on until the bytes run out.
std::string WriteDesktopFile(const DesktopFile& file) {
    std::string out;
    PutInt(out, static_cast<int32_t>(file.serial));
    for (const DesktopRecord& r : file.records) {
        PutByte(out, r.kind);
        PutPayload(out, r);
    }
    return out;
}

std::optional<DesktopFile> ReadDesktopFile(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    DesktopFile file;
    file.serial = in.U32LE();
    // Fewer than 4 bytes, an empty file included, give no result at all; later damage still
    // returns the records read so far.
    if (!in.Ok()) {
        KVReport::warning("CGumpManager::LoadDesktop: the desktop file has no header; it is ignored.\n");
        return std::nullopt;
    }
    int unknown = 0;
    while (in.Remaining() > 0) {
        // Remembered before the kind byte is taken, so the warnings name the place where the
        // record starts.
        const size_t at = in.Offset();
        const uint8_t kind = in.U8();
        if (kind >= DSK_KIND_COUNT) {
            // Such a kind has no payload: the next byte is the next kind.
            if (++unknown <= kUnknownKindsLogged) {
                KVReport::warning("CGumpManager::LoadDesktop: unknown record kind %d at byte %zu.\n", kind,
                                  at);
            }
            continue;
        }
        if (file.records.size() >= kDesktopMaxRecords) {
            KVReport::warning("CGumpManager::LoadDesktop: more than %zu records; the rest of the file is "
                              "ignored.\n",
                              kDesktopMaxRecords);
            break;
        }
        DesktopRecord r = ReadPayload(kind, in);
        // The values of a cut record are not complete, so it is dropped. The records before it are
        // kept.
        if (!in.Ok()) {
            KVReport::warning(
                "CGumpManager::LoadDesktop: the record of kind %d at byte %zu is cut short; the "
                "rest of the file is ignored.\n",
                kind, at);
            break;
        }
        file.records.push_back(r);
    }
    if (unknown > kUnknownKindsLogged) {
        KVReport::warning("CGumpManager::LoadDesktop: %d unknown record kinds in all were passed over.\n",
                          unknown);
    }
    return file;
}

// Slots count from 0 and file names from 1: slot 0 gives "desktop.kv1" and slot 4 "desktop.kv5".
// Other slots have no file.
std::optional<std::string> DesktopSlotFileName(int slot) {
    if (slot < 0 || slot >= kSlotCount) {
        return std::nullopt;
    }
    return "desktop.kv" + std::to_string(slot + 1);
}

void PlaceGumpOnScreen(CGump* gump, int px, int py) {
    if (!gump) {
        return;
    }
    // A minimized window is judged by its small size, because that is what shows on the screen.
    const int w = gump->minimized ? gump->miniWidth : gump->width;
    const int h = gump->minimized ? gump->miniHeight : gump->height;
    int32_t placedX = px;
    int32_t placedY = py;
    KeepOnScreen(placedX, placedY, w, h);
    if (placedX != px || placedY != py) {
        KVReport::warning("CGumpManager::LoadDesktop: a window saved at (%d, %d) lies off the screen; it is "
                          "placed at (%d, %d).\n",
                          px, py, placedX, placedY);
    }
    // Move is given the distance and not the target: from x 100 to x 250 it gets 150.
    gump->Move(placedX - gump->x, placedY - gump->y, false);
}

DesktopHooks& GetDesktopHooks() {
    return hooks;
}

void ResetDesktopHooks() {
    hooks = DesktopHooks{};
}

const DesktopState& GetDesktopState() {
    return state;
}

SavedWindowStates& GetSavedWindowStates() {
    return savedStates;
}

void ResetSavedWindowStates() {
    savedStates = SavedWindowStates{};
}

void SetDesktopSenderForTests(std::function<void(std::span<const uint8_t>)> sender) {
    testSender = std::move(sender);
}

void ResetDesktopStateForTests() {
    state = DesktopState{};
    savedStates = SavedWindowStates{};
}

// Unlike ResetDesktopStateForTests, this also removes the hooks and the test sender, so packets go
// to the socket again.
void ResetDesktopForTests() {
    ResetDesktopStateForTests();
    hooks = DesktopHooks{};
    testSender = nullptr;
}

// --- CGumpManager's desktop members ---

void CGumpManager::LoadDesktop() {
    // 1. The reopen clock, the character's macros, skill groups, skill names and hues.
    state.lastReopenTime = platform::GetClock().UnixTime();
    // Stays true until ApplyGeometry accepts a record, so it also remains set when there is no
    // usable file.
    state.geometryPending = true;
    if (hooks.loadCharacterFiles) {
        hooks.loadCharacterFiles();
    }
    // 2. A password the player did not want kept is forgotten in the character's settings.
    if (!settings.RememberAcctPW) {
        saveConfigDirective(ConfigKey::RememberAcctPW, "no");
        saveConfigDirective(ConfigKey::AcctPassword, "");
        saveConfigDirective(ConfigKey::NumPassTries, "-1");
    }
    // 3. The character's sound and music.
    if (hooks.applyAudio) {
        hooks.applyAudio(settings.Music != 0, settings.Sound != 0, settings.SoundVol);
    }
    // 4. The file: the character's own, else the slot's.
    std::optional<std::vector<uint8_t>> bytes;
    bool cut = false;
    if (std::optional<std::filesystem::path> own = CharacterFolder::path(kCharacterFileName)) {
        bytes = platform::ReadFileHead(*own, kDesktopFileMaxBytes, cut);
    }
    // The slot file is tried only if the character's own file gave no bytes. An own file that can
    // be read but turns out to be damaged does not lead to the slot file.
    if (!bytes) {
        if (std::optional<std::filesystem::path> slot = SlotFile()) {
            bytes = platform::ReadFileHead(*slot, kDesktopFileMaxBytes, cut);
        }
    }
    if (!bytes) {
        return;
    }
    if (cut) {
        KVReport::warning("CGumpManager::LoadDesktop: the desktop file is longer than %zu bytes; only that "
                          "much is read.\n",
                          kDesktopFileMaxBytes);
    }
    std::optional<DesktopFile> file = ReadDesktopFile(*bytes);
    // A slot file may have been written for another character. The serial in the header has to be
    // the player's, or none of the layout is used.
    if (!file || file->serial != PlayerSerial()) {
        return;
    }
    // 5. The records, in file order.
    state.desktopLoaded = true;
    // Entries left from an earlier load must not mix with the ones the records add now.
    state.placements.clear();
    for (const DesktopRecord& r : file->records) {
        ApplyRecord(r);
    }
    // Comes after the loop, when the records have filled the saved states.
    if (hooks.pushWindowStates) {
        hooks.pushWindowStates();
    }
    // 6. Nothing left for the windows the server opens.
    if (state.placements.empty()) {
        // With this off, TakeSavedPlacement answers false at once.
        state.desktopLoaded = false;
    }
}

void SaveDesktopFile() {
    // Nothing is written before the game server has confirmed the login.
    if (!inGameFlag) {
        return;
    }
    // The macros, skill groups and options first: they are kept even when the layout cannot be.
    SaveMacros();
    if (hooks.saveSkillGroups) {
        hooks.saveSkillGroups();
    }
    if (hooks.saveConfigOptions) {
        hooks.saveConfigOptions();
    }
    // Where: the character's file (its folders made first), else the slot file.
    std::optional<std::filesystem::path> path;
    if (CharacterFolder::inUse()) {
        path = CharacterFolder::pathForWriting(kCharacterFileName);
        if (!path) {
            // Losing the layout is better than losing the session: no fatal end here.
            KVReport::error("CGumpManager::SaveDesktop: Could not create directory for '%s'; the desktop is "
                            "not saved.\n",
                            kCharacterFileName);
            return;
        }
    } else {
        path = SlotFile();
        if (!path) {
            return;
        }
    }
    // Without the player there is no serial for the header and no way to tell what is carried. The
    // macros and options above have been saved by then.
    if (!pPlayerObject) {
        return;
    }
    // 3-8. The header and the records, written in one piece.
    if (hooks.pullWindowStates) {
        // Must run before CollectRecords, which reads the saved states.
        hooks.pullWindowStates();
    }
    DesktopFile file;
    file.serial = PlayerSerial();
    file.records = CollectRecords();
    std::error_code ec;
    // The error code is not examined, since a folder that could not be made shows up as a failed
    // write just below.
    std::filesystem::create_directories(path->parent_path(), ec);
    if (platform::WriteUserFile(platform::ConfigDir(), *path, WriteDesktopFile(file)) !=
        platform::WriteStatus::Written) {
        KVReport::error("CGumpManager::SaveDesktop: Could not open file for writing: %s\n",
                        path->string().c_str());
    }
    if (hooks.forgetMessengerLists) {
        hooks.forgetMessengerLists();
    }
}

// Follows the flag and not the length of the queue. Queue clears the flag; removing the last entry
// or ClearReopenQueue sets it.
bool CGumpManager::IsReopenQueueActive() {
    return !state.reopenDone;
}

void UpdateDesktopReopenQueue() {
    // 1. One request each 3 seconds.
    const int64_t now = platform::GetClock().UnixTime();
    // LoadDesktop sets the time as well, so the first request goes out no sooner than 3 seconds
    // after loading.
    if (now - state.lastReopenTime < kReopenIntervalSeconds) {
        return;
    }
    state.lastReopenTime = now;
    // 2. Out of the world nothing is reopened.
    if (!inGameFlag || !pPlayerObject) {
        CGumpManager::ClearReopenQueue();
        return;
    }
    // 3. The first carried object of the queue is asked for.
    const uint32_t backpack = BackpackSerial();
    // Looks for the first entry that can be acted on. An entry that is not carried is passed over
    // while the backpack has yet to come back, since its contents may not be known before that.
    for (size_t i = 0; i < state.reopenQueue.size(); ++i) {
        const uint32_t serial = state.reopenQueue[i];
        CDynamicObj* o = CObjectManager::FindObject(serial);
        const bool carried = o && o->IsInside(pPlayerObject);
        // The backpack itself is not dropped here, even when it is not found.
        if (serial != backpack && state.backpackReopened && !carried) {
            // No longer carried: it will not come back.
            state.reopenQueue.erase(state.reopenQueue.begin() + static_cast<ptrdiff_t>(i));
            if (state.reopenQueue.empty()) {
                state.reopenDone = true;
            }
            return;
        }
        if (carried) {
            // The serial stays in the queue, so the request is repeated every 3 seconds or so
            // until ApplySavedPlacement removes it. With the backpack and a pouch queued, the
            // pouch is asked for only after the backpack's window has arrived.
            SendDoubleClick(serial);
            return;
        }
    }
}

void CGumpManager::ApplySavedPlacement(uint32_t serial, CGump* gump, CGump* spellbookGump) {
    if (serial == BackpackSerial() && serial != 0) {
        state.backpackReopened = true;
    }
    auto queued = std::find(state.reopenQueue.begin(), state.reopenQueue.end(), serial);
    // A window whose serial is not queued was not asked for by the desktop and keeps the place it
    // has.
    if (queued == state.reopenQueue.end()) {
        return;
    }
    // Removed before the window is tested, so the answer ends the repeated requests even if no
    // window came with it.
    state.reopenQueue.erase(queued);
    if (state.reopenQueue.empty()) {
        state.reopenDone = true;
    }
    CGump* window = spellbookGump ? spellbookGump : gump;
    if (!window) {
        return;
    }
    for (const DesktopPlacement& p : state.placements) {
        // The entry is left in the table, unlike in TakeSavedPlacement. If several entries have
        // the serial they are applied in turn, and the last one decides.
        if (static_cast<uint32_t>(p.serial) != serial) {
            continue;
        }
        if (spellbookGump) {
            if (hooks.turnSpellbook) {
                hooks.turnSpellbook(spellbookGump, p.page);
            } else {
                spellbookGump->page = p.page;
            }
        }
        // Done before the placing, because PlaceGumpOnScreen chooses between the small and the
        // full size by the minimized state.
        if (IsMinimizedValue(p.minimized)) {
            window->Minimize();
        } else {
            window->Restore();
        }
        PlaceGumpOnScreen(window, p.x, p.y);
    }
}

// Only the queue is emptied; stored placements remain for windows that still arrive.
void CGumpManager::ClearReopenQueue() {
    state.reopenQueue.clear();
    state.reopenDone = true;
}

// Hands out the first entry of the kind and removes it, so a second window of that kind gets the
// next entry or none. When the answer is false, out is left unchanged.
bool CGumpManager::TakeSavedPlacement(uint8_t kind, DesktopPlacement& out) {
    if (!state.desktopLoaded) {
        return false;
    }
    auto found = std::find_if(state.placements.begin(), state.placements.end(),
                              [kind](const DesktopPlacement& p) { return p.kind == kind; });
    if (found == state.placements.end()) {
        return false;
    }
    // Copied first, because the erase invalidates the iterator.
    out = *found;
    state.placements.erase(found);
    if (state.placements.empty()) {
        state.desktopLoaded = false;
    }
    return true;
}
