/*
 * Paints a mobile's figure, name, icons and worn items into the window's frame and turns mouse
 * input on that picture into drags, click requests, item use and icon actions. Changes to the
 * picture mark the window dirty, and the next Draw repaints it through Redraw. The item under the
 * mouse is worked out from the mobile's layers and their art, not from the painted frame. The
 * mouse handlers share the click state and the pressed layer: a press records them, a tick or
 * movement decides between click and drag, and the release clears them. RegisterPaperdollWindow
 * connects the window to the gump manager, the drag code and the world.
 */
#include "windows/CPaperdollGump.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CButtonGump.h"
#include "gump/CDragGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputWindow.h"
#include "gump/Desktop.h"
#include "gump/GumpHooks.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/BackBuffer.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "render/UnicodeFont.h"
#include "windows/CBarkGump.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/TileData.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

// Paint order from back to front: DrawEquipment runs from the first element to the last, so a
// later layer covers an earlier one. Both tables hold each layer from 1 to 25 exactly once; a
// layer left out would not be painted.
const int CPaperdollGump::kDefaultOrder[kLayerOrderSize] = {20, 5,  4,  3,  24, 19, 13, 17, 8, 9, 14, 15, 7,
                                                            23, 22, 12, 10, 11, 16, 18, 6,  1, 2, 21, 25};
const int CPaperdollGump::kAlternateOrder[kLayerOrderSize] = {20, 5,  4,  3,  24, 13, 17, 8, 9, 14, 15, 19, 7,
                                                              23, 22, 12, 10, 11, 16, 18, 6, 1, 2,  21, 25};

namespace {

constexpr int kKindPaperdoll = 10;
constexpr int kKindOwnArt = 10;
constexpr int kKindOtherArt = 11;
constexpr int kKindOptions = 5000;
constexpr int kKindJournal = 7;
constexpr int kKindStatus = 8;
constexpr size_t kNameBytes = 60;

// The figure and the pictures of its equipment.
constexpr int kFigureX = 8;
constexpr int kFigureY = 19;
constexpr int kMaleBodyArt = 12;
constexpr int kFemaleBodyArt = 13;
constexpr uint16_t kMaleBody = 400;
constexpr uint16_t kMaleGhost = 402;
constexpr uint16_t kFemaleBody = 401;
constexpr uint16_t kFemaleGhost = 403;
constexpr uint16_t kRobedBody = 987;
constexpr uint8_t kRobedFemaleFlag = 0x02;
constexpr uint16_t kRobedBodyHue = 1002;
constexpr uint32_t kRobeOverlayArt = 50987;
constexpr uint32_t kPictureBase = 50000;
constexpr uint32_t kFemalePictureBase = 60000;
constexpr uint16_t kHighestPicture = 0xFFF6;
constexpr int kHueMask = 0x3FFF;
// The alternate order: these pictures on these layers put layer 19 after 15.
constexpr int kAlternateLayerA = 13;
constexpr uint16_t kAlternatePictureA = 538;
constexpr int kAlternateLayerB = 19;
constexpr uint16_t kAlternatePictureB = 528;
// Layers hidden by others.
constexpr int kOuterLayer = 22;
constexpr int kCoverLayer = 24;
constexpr uint16_t kHoodedGraphic = 8270;
constexpr int kHoodHiddenLayer = 11;
constexpr int kNotHitLayerA = 11;
constexpr int kNotHitLayerB = 16;

// The name under the figure.
constexpr int kNameX = 39;
constexpr int kNameOwnY = 264;
constexpr int kNameOtherY = 263;
constexpr int kNameFont = 1;
constexpr int kNameHue = 902;
constexpr int kNameWrap = 186;
constexpr int kNameBottomMargin = 22;
constexpr int kNameLineHeight = 13;

// Icons.
constexpr int kIconArt = 2002;
constexpr int kProfileIconX = 23;
constexpr int kPartyIconX = 37;
constexpr int kIconY = 196;
constexpr int kMailX = 80;
constexpr int kMailY = 4;
constexpr int kMailUnreadArt = 4000;
constexpr int kMailArt = 4001;
enum Icon { kNoIcon = 0, kProfileIcon = 1, kPartyIcon = 2, kMailIcon = 3 };

// Buttons: all at x 185.
constexpr int kButtonX = 185;
// The art is the first of three consecutive ids: normal, pressed (art + 1) and hover (art + 2).
struct ButtonRow {
    int y;
    int art;
    ButtonCallback callback;
};
constexpr int kWarButtonY = 205;
constexpr int kPeaceArt = 2021;
constexpr int kWarArt = 2024;
constexpr int kStatusButtonY = 233;
constexpr int kStatusArt = 2027;
constexpr int kChatButtonY = 179;
constexpr int kMinimizeLeft = 223;
constexpr int kMinimizeTop = 258;
constexpr int kMinimizeRight = 245;
constexpr int kMinimizeBottom = 280;

// Status requests.
constexpr uint8_t kStatusRequest = 4;
constexpr uint8_t kSkillsRequest = 5;

// Texts.
constexpr int kLabelHue = 995;
constexpr int kLabelFont = 3;
constexpr uint16_t kShroudGraphic = 51;
const char* const kProfileLabel = "Character Profile";
const char* const kMailLabel = "Mailbag";
const char* const kPartyLabel = "Party Manifest";
const char* const kDeadText = "I am dead and cannot do that.";
const char* const kMailbagText = "Drag the mailbag to another player to give them your greeting card.";

PaperdollHooks hooks;

uint32_t DoubleClickTime() {
    const SharedHandlerHooks& shared = GetSharedHandlerHooks();
    return shared.doubleClickTime ? shared.doubleClickTime() : platform::DoubleClickTime();
}

void Send(ConstPacketSpan packet) {
    if (hooks.send) {
        hooks.send(packet);
    } else {
        // SendOnClientSock takes a writable span, hence the cast. The packets passed in from this
        // code are local arrays that are not const, so a write through the span would still be
        // well defined.
        SendOnClientSock(PacketSpan(const_cast<uint8_t*>(packet.data()), packet.size()));
    }
}

void SendStatusRequest(uint8_t type, uint32_t serial) {
    uint8_t packet[10];
    BuildStatusRequestPacket(packet, type, serial);
    Send(packet);
}

bool PlayerIsGhost() {
    return pPlayerObject && pPlayerObject->IsGhost();
}

// Owner and layer pointers pass through this test before they are followed, because the object may
// have been deleted while the window stayed open.
bool IsLiveObject(const CObj* o) {
    return o && CValidatedObject::IsLive(o);
}

// DrawEquipment and LayerAt take a result of 0 to mean that the item has no picture on the figure.
uint16_t PictureOf(const CObj* item) {
    return TileData::Item(item->graphic + item->graphicInc).animId;
}

bool ArtExists(uint32_t id) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(id, &w, &h);
    return w > 0 && h > 0;
}

bool IsFemale(const CMobile* mobile) {
    const uint16_t body = mobile->graphic;
    return body == kFemaleBody || body == kFemaleGhost ||
           (body == kRobedBody && (mobile->statusFlags & kRobedFemaleFlag) != 0);
}

// The picture an item is drawn with: the female variant when the mobile is female and it exists.
uint32_t DrawnPicture(const CMobile* mobile, uint16_t picture) {
    // For picture 538 on a female mobile this tries 60538 first and falls back to 50538.
    if (IsFemale(mobile) && ArtExists(kFemalePictureBase + picture)) {
        return kFemalePictureBase + picture;
    }
    return kPictureBase + picture;
}

int HueIndex(uint16_t hue) {
    // Hue 1 becomes index 0, and bits above the mask are dropped, so 0x8001 gives 0 as well. Hue 0
    // would wrap to 0x3FFF, which is why callers handle 0 before coming here.
    return (hue - 1) & kHueMask;
}

CPaperdollGump* PaperdollOf(CGump* parent) {
    // Liveness is tested before the virtual call and the type before the cast. The button
    // callbacks and drag hooks treat null as nothing to do.
    return parent && IsLiveGump(parent) && parent->IsPaperdollGump() ? static_cast<CPaperdollGump*>(parent)
                                                                     : nullptr;
}

// --- The buttons ---

void HelpCallback(CGump*) {
    if (pInputWindow) {
        pInputWindow->SendRequest();
    }
}

void OptionsCallback(CGump*) {
    CGumpManager::OpenGump(nullptr, kKindOptions, nullptr, false);
}

void QuitCallback(CGump*) {
    if (hooks.quitQuestion) {
        hooks.quitQuestion();
    }
}

void JournalCallback(CGump*) {
    CGumpManager::OpenGump(nullptr, kKindJournal, nullptr, false);
}

void SkillsCallback(CGump*) {
    if (!pPlayerObject) {
        return;
    }
    SendStatusRequest(kSkillsRequest, pPlayerObject->serial);
    if (hooks.skillGumpRequested) {
        hooks.skillGumpRequested();
    }
}

void ChatCallback(CGump*) {
    if (hooks.openChat) {
        hooks.openChat();
    }
}

void WarModeCallback(CGump* parent) {
    CPaperdollGump* doll = PaperdollOf(parent);
    CMobile* mobile = doll ? doll->Mobile() : nullptr;
    // The button's pictures are not touched here. Update swaps them once the player's war mode has
    // actually changed, so a request without effect leaves the button as it was.
    if (mobile && mobile->IsPlayer() && hooks.requestWarMode) {
        hooks.requestWarMode(-1);
    }
}

void StatusCallback(CGump* parent) {
    CPaperdollGump* doll = PaperdollOf(parent);
    CMobile* mobile = doll ? doll->Mobile() : nullptr;
    if (!mobile) {
        return;
    }
    // The serial is copied before a window is opened, so the request below no longer depends on
    // the mobile pointer.
    const uint32_t serial = mobile->serial;
    if (hooks.showStatus) {
        hooks.showStatus(mobile);
    } else {
        // The gump manager raises the mobile's open status window or makes one.
        CGumpManager::OpenGump(mobile, kKindStatus, nullptr, false);
    }
    SendStatusRequest(kStatusRequest, serial);
}

void MinimizeCallback(CGump* parent) {
    if (parent && IsLiveGump(parent)) {
        parent->Minimize();
    }
}

// The chat row uses the named y because AddButtons recognises that button by its position when
// deciding whether to disable it.
constexpr ButtonRow kOwnButtons[] = {
    {44, 2031, HelpCallback},     {71, 2006, OptionsCallback}, {98, 2009, QuitCallback},
    {124, 2012, JournalCallback}, {151, 2015, SkillsCallback}, {kChatButtonY, 2018, ChatCallback},
};

CButtonGump* AddArtButton(CGump* parent, int y, int art, ButtonCallback callback) {
    auto* button = new CButtonGump(kButtonX, y, parent, static_cast<int>(ButtonMode::Push), 0, callback, art,
                                   art + 1, 0);
    button->hoverArt = art + 2;
    CGumpManager::AddGump(button, parent);
    return button;
}

void SetWarArts(CButtonGump* button, bool war) {
    // Normal, pressed and hover art change together: 2024 to 2026 for war, 2021 to 2023 for peace.
    // Changing only one would show the other mode while the button is pressed or hovered.
    const int art = war ? kWarArt : kPeaceArt;
    button->gumpArt = art;
    button->pressedArt = art + 1;
    button->hoverArt = art + 2;
}

} // namespace

PaperdollHooks& GetPaperdollHooks() {
    return hooks;
}

void ResetPaperdollHooks() {
    hooks = PaperdollHooks{};
}

void ResetPaperdollsForTests() {
    hooks = PaperdollHooks{};
}

// The three unnamed numbers are ignored; the size comes from the art. The order of steps matters:
// isOwnPaperdoll must be known before the saved placement is asked for and before the buttons are
// added.
CPaperdollGump::CPaperdollGump(int px, int py, CGump* parent, CMobile* mobile, int, int, int,
                               const char* nameText, int warFlag)
    : CGump(px, py, parent, mobile, 2, 0, 0) {
    gumpName = "paperdoll gump";
    // The window's art id (its tooltip); the picture itself is the window's own frame.
    gumpArt = kArt;
    GetGumpArtSize(kArt, &width, &height);
    pitch = width;
    // Without art there is no frame 0. Redraw and Draw both check for that, so the window then
    // exists but paints nothing in its full form.
    if (width > 0 && height > 0) {
        CreateFrame(0, width, height);
    } else {
        KVReport::warning("CPaperdollGump::CPaperdollGump: gump art %d is missing.\n", kArt);
    }
    GetGumpArtSize(kMinimizedArt, &miniWidth, &miniHeight);
    if (miniWidth > 0 && miniHeight > 0) {
        // The minimised picture does not depend on the mobile, so it is drawn once here; Redraw
        // touches frame 0 only.
        Bitmap16* mini = CreateFrame(1, miniWidth, miniHeight);
        DrawGumpArt(SpanCopyOpaque, kMinimizedArt, 0, 0, mini->Pixels(), miniWidth, miniHeight);
    }
    if (nameText) {
        // At most 60 bytes are read, so a full buffer without a terminator is not overrun.
        name.assign(nameText, strnlen(nameText, kNameBytes));
    }
    isOwnPaperdoll = mobile && pPlayerObject && mobile == pPlayerObject ? 1 : 0;
    if (settings.EnableMessenger) {
        mailArt = kMailArt;
    }
    // The own paperdoll takes the desktop's saved place instead of the given position.
    DesktopPlacement placement;
    // The left operand is tested first, so another mobile's window does not ask for the place
    // meant for the player's own.
    if (isOwnPaperdoll && CGumpManager::TakeSavedPlacement(DSK_PAPERDOLL, placement)) {
        // OpenPaperdoll reads this flag after construction and then leaves the position alone.
        placedByDesktop = true;
        // The current, restored and minimised positions start out equal, so changing form does not
        // send the window to an older place. They must be set before Minimize is called.
        x = restoreX = miniX = placement.x;
        y = restoreY = miniY = placement.y;
        if (placement.minimized == 1) {
            Minimize();
        }
        PlaceGumpOnScreen(this, x, y);
    }
    // The mobile's first window pointer takes the window, or its second when the first is taken.
    if (mobile) {
        // A third window for the same mobile finds both pointers taken and changes neither.
        if (!mobile->pGump) {
            mobile->pGump = this;
        } else if (!mobile->pGump2) {
            mobile->pGump2 = this;
        }
    }
    AddButtons(warFlag);
}

void CPaperdollGump::AddButtons(int warFlag) {
    if (isOwnPaperdoll) {
        for (const ButtonRow& row : kOwnButtons) {
            CButtonGump* button = AddArtButton(this, row.y, row.art, row.callback);
            // Chat keeps its place but is disabled when no feature flags are set.
            if (row.y == kChatButtonY && GetFeatureFlags() == 0) {
                button->disabled = 1;
            }
        }
        warButton = AddArtButton(this, kWarButtonY, kPeaceArt, WarModeCallback);
        SetWarArts(warButton, warFlag != 0);
        // The pictures follow the caller's flag, while the remembered mode is the player's present
        // one, so Update acts only on a later change.
        lastWarMode = pPlayerObject ? pPlayerObject->warMode : 0;
    }
    AddArtButton(this, kStatusButtonY, kStatusArt, StatusCallback);
    if (isOwnPaperdoll) {
        // A hot spot without art, 22 by 22 pixels, over the part of the background at the lower
        // right.
        auto* spot = new CButtonGump(kMinimizeLeft, kMinimizeTop, kMinimizeRight, kMinimizeBottom, this,
                                     static_cast<int>(ButtonMode::Push), 0, MinimizeCallback, 0);
        CGumpManager::AddGump(spot, this);
    }
}

CPaperdollGump::~CPaperdollGump() {
    // The barks attached to this window.
    CBarkGump::DeleteAttachedTo(this);
    // Mobile() is null when the owner is already gone, so nothing is written to a dead object.
    // Each pointer is cleared only if it names this window, since another window may hold the
    // other.
    if (CMobile* mobile = Mobile()) {
        if (mobile->pGump == this) {
            mobile->pGump = nullptr;
        }
        if (mobile->pGump2 == this) {
            mobile->pGump2 = nullptr;
        }
    }
    if (mailDragGump && IsLiveGump(mailDragGump) && CDragGump::Current() == mailDragGump) {
        // The mailbag stays on the mouse; it only forgets where it came from.
        mailDragGump = nullptr;
    }
}

CMobile* CPaperdollGump::Mobile() const {
    // A dead owner and one that is not a mobile both come back as null. Callers must test the
    // result each time and not keep it across calls that can delete objects.
    if (!IsLiveObject(pOwner) || !pOwner->IsMobile()) {
        return nullptr;
    }
    return static_cast<CMobile*>(pOwner);
}

bool CPaperdollGump::MessengerIcon() const {
    return isOwnPaperdoll && settings.EnableMessenger;
}

const int* CPaperdollGump::LayerOrder() const {
    const CMobile* mobile = Mobile();
    if (!mobile) {
        return kDefaultOrder;
    }
    const CObj* a = mobile->layers[kAlternateLayerA];
    const CObj* b = mobile->layers[kAlternateLayerB];
    // Either match paints layer 19 over layers 13, 17, 8, 9, 14 and 15 instead of beneath them.
    // Both items must be live before their pictures are looked up.
    if ((IsLiveObject(a) && PictureOf(a) == kAlternatePictureA) ||
        (IsLiveObject(b) && PictureOf(b) == kAlternatePictureB)) {
        return kAlternateOrder;
    }
    return kDefaultOrder;
}

void CPaperdollGump::Redraw() {
    Bitmap16* frame = Frame(0);
    if (!frame || frame->pixels.empty()) {
        return;
    }
    // Cleared first, because the art leaves transparent pixels untouched and the previous figure
    // would show through there.
    frame->Fill(0);
    uint16_t* pixels = frame->Pixels();
    const int fw = frame->width;
    const int fh = frame->height;
    // 1. The background.
    DrawGumpArt(SpanCopyOpaque, isOwnPaperdoll ? kArt : kOtherArt, 0, 0, pixels, fw, fh);
    // 2. The name.
    if (!name.empty()) {
        // The name may not run into the lowest 22 rows; the lower bound of 0 keeps the clip from
        // turning negative on a very short frame.
        const Rect clip{0, 0, fw, std::max(fh - kNameBottomMargin, 0)};
        FontManager::DrawstringBuf(kNameX, isOwnPaperdoll ? kNameOwnY : kNameOtherY, kNameFont, kNameHue,
                                   name.c_str(), kNameWrap, pixels, fw, clip, 0, kNameLineHeight, false);
    }
    // 3. Without a mobile, nothing more.
    CMobile* mobile = Mobile();
    if (!mobile) {
        return;
    }
    // 4, 5. The icons.
    DrawGumpArt(SpanCopyOpaque, kIconArt, kProfileIconX, kIconY, pixels, fw, fh);
    if (isOwnPaperdoll) {
        DrawGumpArt(SpanCopyOpaque, kIconArt, kPartyIconX, kIconY, pixels, fw, fh);
    }
    if (MessengerIcon()) {
        // The art chosen here is also the one IconAt measures and StartDrag puts on the mouse, so
        // all three agree on the mailbag's current look.
        mailArt = hooks.unreadMessages && hooks.unreadMessages() != 0 ? kMailUnreadArt : kMailArt;
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(mailArt), kMailX, kMailY, pixels, fw, fh);
    }
    // Drawn after the background and icons, since the layers are painted straight over what is
    // already in the frame.
    DrawEquipment(*frame, mobile);
    // 10. The world redraws the mobile too.
    if (mobile->IsInWorld()) {
        mobile->Invalidate();
    }
}

void CPaperdollGump::DrawEquipment(Bitmap16& frame, CMobile* mobile) {
    uint16_t* pixels = frame.Pixels();
    const int fw = frame.width;
    const int fh = frame.height;
    // The span hue is shared by all drawing and is changed repeatedly below, so it is saved here
    // and put back at the end.
    const int savedHue = GetSpanHue();
    // 6, 7. The body.
    const uint16_t body = mobile->graphic;
    // Stays -1 for a body that has no figure, such as a creature; the equipment loop then
    // considers only the backpack layer.
    int bodyArt = -1;
    if (body == kMaleBody || body == kMaleGhost) {
        bodyArt = kMaleBodyArt;
    } else if (body == kFemaleBody || body == kFemaleGhost) {
        bodyArt = kFemaleBodyArt;
    } else if (body == kRobedBody) {
        bodyArt = (mobile->statusFlags & kRobedFemaleFlag) ? kFemaleBodyArt : kMaleBodyArt;
    }
    const bool figure = bodyArt >= 0;
    if (figure) {
        if (mobile->hue != 0) {
            // Body 987 is painted in two parts: the skin takes the fixed hue 1002, and the
            // mobile's own hue goes to the overlay drawn after it. Other bodies take the mobile's
            // hue directly.
            SetSpanHue(HueIndex(body == kRobedBody ? kRobedBodyHue : mobile->hue));
            DrawGumpArt(SpanHuePartialOpaque, static_cast<uint32_t>(bodyArt), kFigureX, kFigureY, pixels, fw,
                        fh);
        } else {
            DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(bodyArt), kFigureX, kFigureY, pixels, fw, fh);
        }
        if (body == kRobedBody) {
            if (mobile->hue != 0) {
                SetSpanHue(HueIndex(mobile->hue));
                DrawGumpArt(SpanHuePartialOpaque, kRobeOverlayArt, kFigureX, kFigureY, pixels, fw, fh);
            } else {
                DrawGumpArt(SpanCopyOpaque, kRobeOverlayArt, kFigureX, kFigureY, pixels, fw, fh);
            }
        }
    }
    // 8, 9. The equipment in layer order.
    const int* order = LayerOrder();
    const auto worn = [mobile](int layer) -> CObj* {
        CObj* item = mobile->layers[layer];
        return IsLiveObject(item) ? item : nullptr;
    };
    const CObj* outer = worn(kOuterLayer);
    for (int i = 0; i < kLayerOrderSize; ++i) {
        const int layer = order[i];
        if (!figure && layer != kBackpackLayer) {
            continue;
        }
        CObj* item = worn(layer);
        bool drawn = item != nullptr;
        // Layer 24 hides layers 3 and 4, the hooded graphic on layer 22 hides layer 11, and
        // anything on layer 22 hides layers 13 and 19. A hidden layer is then handled like an
        // empty one, so it can still show the preview below.
        if ((layer == 3 || layer == 4) && worn(kCoverLayer)) {
            drawn = false;
        } else if (layer == kHoodHiddenLayer && outer && outer->graphic == kHoodedGraphic) {
            drawn = false;
        } else if ((layer == kAlternateLayerA || layer == kAlternateLayerB) && outer) {
            drawn = false;
        }
        if (drawn) {
            const uint16_t picture = PictureOf(item);
            if (picture == 0) {
                continue;
            }
            const uint32_t art = DrawnPicture(mobile, picture);
            if (item->hue != 0) {
                SetSpanHue(HueIndex(item->hue));
                // Items flagged for partial hue use the operator that recolours only part of the
                // picture; the others are recoloured throughout.
                const bool partial =
                    (TileData::Item(item->graphic + item->graphicInc).flags & TileFlags::PartialHue) != 0;
                DrawGumpArt(partial ? SpanHuePartialOpaque : SpanHueOpaque, art, kFigureX, kFigureY, pixels,
                            fw, fh);
            } else {
                DrawGumpArt(SpanCopyOpaque, art, kFigureX, kFigureY, pixels, fw, fh);
            }
            continue;
        }
        // The held item previewed on the empty layer it would go to.
        if (layer != pressedLayer || mailPressed || !::dragging || dragged.dragSerial == 0) {
            continue;
        }
        const ItemTileData& tiles = TileData::Item(dragged.dragGraphic);
        if (tiles.animId == 0) {
            continue;
        }
        const uint32_t art = kPictureBase + tiles.animId;
        // The three cases mirror those for worn items, with blend operators in place of the copy
        // and hue ones, so the preview differs from something really worn.
        if (dragged.dragHue == 0) {
            DrawGumpArt(SpanBlendOpaque, art, kFigureX, kFigureY, pixels, fw, fh);
        } else {
            SetSpanHue(HueIndex(dragged.dragHue));
            DrawGumpArt((tiles.flags & TileFlags::PartialHue) ? SpanHuePartialBlendOpaque
                                                              : SpanHueBlendOpaque,
                        art, kFigureX, kFigureY, pixels, fw, fh);
        }
    }
    SetSpanHue(savedHue);
}

void CPaperdollGump::Draw(const Rect& clip) {
    // Repainting waits until the window is drawn, so several changes between two draws cost one
    // Redraw. The flag is cleared afterwards.
    if (dirty) {
        Redraw();
        dirty = 0;
    }
    const Bitmap16* picture = Frame(minimized ? 1 : 0);
    if (!picture) {
        return;
    }
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect r{sx, sy, sx + picture->width, sy + picture->height};
    if (!RectsOverlap(r, clip)) {
        return;
    }
    BlitToGumpScreen(SpanCopyOpaque, *picture, sx, sy, clip);
    // The buttons belong to the full form.
    if (!minimized) {
        // The children are clipped to the window's own rectangle as well as to the caller's clip,
        // so no button paints beyond the picture.
        Rect cut;
        RectIntersect(clip, r, &cut);
        DrawChildren(cut, "CPaperdollGump::Draw");
    }
}

bool CPaperdollGump::HitTest(int px, int py) {
    return HitTestFramePixel(this, px, py);
}

int CPaperdollGump::LayerAt(int px, int py, bool includeBackpack) const {
    CMobile* mobile = Mobile();
    // Points left of or above the figure's origin would give negative art coordinates, so they are
    // turned away here together with the minimised form.
    if (minimized || !mobile || px < kFigureX || py < kFigureY) {
        return kNoLayer;
    }
    // Walks the alternate table from its end, so a layer near the front, such as 21, is tried
    // before one far behind, such as 20. Layers 11 and 16 are passed over, which lets a click
    // there reach the item beneath.
    for (int i = kLayerOrderSize - 1; i >= 0; --i) {
        const int layer = kAlternateOrder[i];
        const CObj* item = mobile->layers[layer];
        if (!IsLiveObject(item) || layer == kNotHitLayerA || layer == kNotHitLayerB ||
            (layer == kBackpackLayer && !includeBackpack)) {
            continue;
        }
        const uint16_t picture = PictureOf(item);
        if (picture == 0 || picture >= kHighestPicture) {
            continue;
        }
        // The item is hit only where its art has a pixel, not anywhere in its rectangle. Window
        // point (100, 119) tests art pixel (92, 100), because the pictures start at (8, 19).
        if (GetGumpArtPixel(kPictureBase + picture, px - kFigureX, py - kFigureY) != 0) {
            return layer;
        }
    }
    return kNoLayer;
}

int CPaperdollGump::IconAt(int px, int py) const {
    if (minimized || !Mobile()) {
        return kNoIcon;
    }
    int w = 0;
    int h = 0;
    GetGumpArtSize(kIconArt, &w, &h);
    const auto inside = [px, py](int left, int top, int iw, int ih) {
        // Both edges count as inside, and art without width is not hit. Where two icons'
        // rectangles meet, the one tested first wins, so the profile icon comes before the party
        // icon.
        return iw > 0 && px >= left && px <= left + iw && py >= top && py <= top + ih;
    };
    if (inside(kProfileIconX, kIconY, w, h)) {
        return kProfileIcon;
    }
    if (isOwnPaperdoll && inside(kPartyIconX, kIconY, w, h)) {
        return kPartyIcon;
    }
    if (MessengerIcon() && mailArt > 0) {
        int mw = 0;
        int mh = 0;
        GetGumpArtSize(static_cast<uint32_t>(mailArt), &mw, &mh);
        if (inside(kMailX, kMailY, mw, mh)) {
            return kMailIcon;
        }
    }
    return kNoIcon;
}

void CPaperdollGump::HandleLButtonDown(int px, int py) {
    click.buttonHeld = 1;
    grabX = px;
    grabY = py;
    BringToFront(false);
    // State 1 means an earlier press still waits for its verdict, so this press completes a double
    // click. HandleMouseTick takes a lone press back to 0 when the time runs out, which keeps a
    // late press from counting as the second.
    if (click.clickState == 1) {
        click.clickState = 2;
    } else {
        click.clickState = 1;
        click.pressTick = platform::GetClock().TickCount();
    }
    // The backpack is left out so that a press on it leaves kNoLayer and drags the window. The
    // click handlers pass true and can therefore still open it.
    pressedLayer = LayerAt(px, py, false);
    if (pressedLayer == kNoLayer && MessengerIcon() && IconAt(px, py) == kMailIcon) {
        // The mailbag is given a layer number of its own, so the drag code can tell item, mailbag
        // and plain window apart by pressedLayer alone.
        pressedLayer = kMailLayer;
        mailPressed = 1;
    }
}

void CPaperdollGump::HandleMouseDrag(int px, int py) {
    if (click.buttonHeld && click.clickState != 0 &&
        (std::abs(px - grabX) > kClickSlop || std::abs(py - grabY) > kClickSlop)) {
        click.dragging = 1;
        // Leaving the click state at 0 makes StartDrag run once per press; later movement fails
        // the test above.
        click.clickState = 0;
        StartDrag();
        // Starting a drag can lead to this window being deleted, so no member may be read until it
        // is known to be live.
        if (!IsLiveGump(this)) {
            return;
        }
    }
    // A press on an item or on the mailbag does not move the window; only one that hit neither
    // does.
    if (click.buttonHeld && pressedLayer == kNoLayer) {
        Move(px - grabX, py - grabY, true);
    }
}

void CPaperdollGump::HandleMouseTick() {
    if (click.clickState != 1 || platform::GetClock().TickCount() - click.pressTick <= DoubleClickTime()) {
        return;
    }
    // The double-click time has passed without a second press. A button still held makes this a
    // drag even if the mouse has not moved, and a released one makes it a single click at the
    // point of the press.
    click.clickState = 0;
    if (click.buttonHeld) {
        click.dragging = 1;
        StartDrag();
    } else {
        SingleClick(grabX, grabY);
    }
}

void CPaperdollGump::HandleLButtonUp(int px, int py) {
    click.buttonHeld = 0;
    // A first click passes through with its state still 1, because only HandleMouseTick can tell
    // that no second press follows.
    if (click.dragging) {
        click.dragging = 0;
        click.clickState = 0;
    } else if (click.clickState == 2) {
        // Reset before the call, since a double click can delete the window and the state could
        // not be written afterwards.
        click.clickState = 0;
        DoubleClick(px, py);
        if (!IsLiveGump(this)) {
            return;
        }
    }
    pressedLayer = kNoLayer;
    mailPressed = 0;
    // Releases the capture only if this window holds it, so a window opened by the double click
    // keeps its own.
    MouseManager::ReleaseCaptureOf(this);
}

void CPaperdollGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CPaperdollGump::HandleMouseMove(int, int) {
    SetTargetingCursor();
}

void CPaperdollGump::Update() {
    // The player's war mode changed since the button was last set.
    if (warButton && IsLiveGump(warButton) && pPlayerObject && pPlayerObject->warMode != lastWarMode) {
        // Remembering the new mode makes the swap happen once per change instead of on each
        // update.
        lastWarMode = pPlayerObject->warMode;
        SetWarArts(warButton, lastWarMode != 0);
    }
}

void CPaperdollGump::StartDrag() {
    if (pressedLayer == kNoLayer) {
        return;
    }
    CMobile* mobile = Mobile();
    if (pressedLayer != kMailLayer) {
        mailPressed = 0;
        // The upper bound matters because the drag code can set pressedLayer too. A null mobile
        // gives a null item, so the live test that follows also protects the call on the mobile.
        CObj* item = mobile && pressedLayer < kLayerCount ? mobile->layers[pressedLayer] : nullptr;
        // Only the living player takes items off the figure.
        if (!IsLiveObject(item) || !mobile->IsPlayer() || PlayerIsGhost()) {
            return;
        }
        CObjectManager::GetObject(item, 0);
        if (CDragGump* drag = CDragGump::Current()) {
            drag->pHighlight = this;
        }
        dirty = 1;
        // The item now hangs on the mouse, so the press is over for this window. pressedLayer is
        // kept, which lets DrawEquipment preview the item on the layer it came from.
        click.buttonHeld = 0;
        click.dragging = 0;
        click.clickState = 0;
        return;
    }
    if (!MessengerIcon() || !mailPressed || mailArt <= 0) {
        return;
    }
    auto* bag = new CDragGump(mailArt);
    bag->isMailbag = 1;
    // Kept as a reference and not owned: the destructor tests whether the bag is still live but
    // does not delete it.
    mailDragGump = bag;
    TextManager::SystemMessage(0, kLabelFont, kMailbagText);
}

void CPaperdollGump::SingleClick(int px, int py) {
    const int layer = LayerAt(px, py, true);
    CMobile* mobile = Mobile();
    if (layer == kNoLayer) {
        const char* label = nullptr;
        switch (IconAt(px, py)) {
        case kProfileIcon:
            label = kProfileLabel;
            break;
        case kPartyIcon:
            label = kPartyLabel;
            break;
        case kMailIcon:
            label = kMailLabel;
            break;
        default:
            return;
        }
        // An icon's label is shown as a bark tied to this window, and the destructor removes
        // whatever is still attached. The player's backpack goes along as its object when there is
        // a live one, else null.
        CObj* pack = pPlayerObject ? pPlayerObject->layers[kBackpackLayer] : nullptr;
        CBarkGump::Create(IsLiveObject(pack) ? pack : nullptr, label, kLabelHue, kLabelFont, this, false);
        return;
    }
    CObj* item = mobile ? mobile->layers[layer] : nullptr;
    if (!IsLiveObject(item) || !item->IsDynamic()) {
        return;
    }
    // While a targeting cursor is up, the item may be taken as the target; the click is then used
    // up and no request is sent.
    if (TargetCursorTakes(item, hooks.targetItem)) {
        return;
    }
    uint8_t packet[5];
    BuildSingleClickPacket(packet, static_cast<CDynamicObj*>(item)->serial);
    Send(packet);
}

void CPaperdollGump::DoubleClick(int px, int py) {
    if (TargetCursorUp()) {
        return;
    }
    // Must come before the lookups, because LayerAt and IconAt find nothing while the window is
    // minimised and the double click would be lost.
    if (minimized) {
        Restore();
        return;
    }
    const int layer = LayerAt(px, py, true);
    CMobile* mobile = Mobile();
    if (layer == kNoLayer) {
        switch (IconAt(px, py)) {
        case kProfileIcon:
            if (mobile && hooks.requestProfile) {
                hooks.requestProfile(mobile->serial);
            }
            break;
        case kMailIcon:
            if (hooks.openMessenger) {
                hooks.openMessenger();
            }
            break;
        case kPartyIcon:
            if (hooks.openParty) {
                hooks.openParty();
            }
            break;
        default:
            break;
        }
        return;
    }
    CObj* item = mobile ? mobile->layers[layer] : nullptr;
    if (!IsLiveObject(item) || !item->IsDynamic()) {
        return;
    }
    // A ghost may use only the shroud, graphic 51; anything else brings up the message.
    // PlayerIsGhost being true also guarantees that pPlayerObject is not null.
    if (PlayerIsGhost() && item->graphic != kShroudGraphic) {
        pPlayerObject->AddBark(kDeadText, kLabelHue, kLabelFont, nullptr, false);
        return;
    }
    // Only objects whose serial carries the item bit are used; others are ignored without a
    // message.
    if (static_cast<CDynamicObj*>(item)->serial & kItemSerialBit) {
        CObjectManager::UseObject(item);
    }
}

CPaperdollGump* FindPaperdoll(const CMobile* mobile) {
    if (!mobile) {
        return nullptr;
    }
    // The walk ends at the first gump that is not live, since its next pointer could not be
    // trusted. The mobile is only compared by address, never followed.
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsPaperdollGump() && g->pOwner == mobile) {
            return static_cast<CPaperdollGump*>(g);
        }
    }
    return nullptr;
}

CPaperdollGump* OpenPaperdoll(CMobile* mobile, const char* nameText, int flag) {
    if (!mobile) {
        return nullptr;
    }
    // A mobile whose window is already open gets that window raised, restored if need be; the
    // given name and flag are then ignored.
    if (CPaperdollGump* open = FindPaperdoll(mobile)) {
        if (open->minimized) {
            open->Restore();
        }
        open->BringToFront(false);
        return open;
    }
    const bool own = pPlayerObject && mobile == pPlayerObject;
    int artW = 0;
    int artH = 0;
    GetGumpArtSize(own ? kKindOwnArt : kKindOtherArt, &artW, &artH);
    auto* doll = new CPaperdollGump(0, 0, nullptr, mobile, 1, artW, artH, nameText, flag);
    const bool placed = doll->placedByDesktop;
    // Placed at the right edge (by the window's own width when the kind's art is missing, so that it
    // never opens off the screen), unless a desktop placement was taken.
    if (!placed) {
        const int screenW = BackBuffer::Pitch() > 0 ? BackBuffer::Pitch() : 640;
        // On an 800-pixel screen art 260 pixels wide gives x 540. All three positions are set
        // alike, as the constructor does for a saved placement.
        doll->x = doll->restoreX = doll->miniX = screenW - (artW > 0 ? artW : doll->width);
    }
    CGumpManager::AddGump(doll, nullptr);
    return doll;
}

void RegisterPaperdollWindow() {
    CGumpManager::RegisterGumpFactory(kKindPaperdoll, [](CObj* owner, int, CGump*, int, int) -> CGump* {
        if (!IsLiveObject(owner) || !owner->IsMobile()) {
            KVReport::warning("CGumpManager::OpenGump: a paperdoll needs a mobile.\n");
            return nullptr;
        }
        auto* mobile = static_cast<CMobile*>(owner);
        // The string is held in a local so that its characters outlive the constructor call, which
        // copies them into the window.
        const std::string title = mobile->GetName();
        return new CPaperdollGump(0, 0, nullptr, mobile, 1, 0, 0, title.c_str(),
                                  pPlayerObject && mobile == pPlayerObject ? pPlayerObject->warMode : 0);
    });
    GumpHooks& gump = GetGumpHooks();
    // An owner test set earlier is kept, whereas the drag hooks below replace whatever was there.
    if (!gump.ownerIsMobile) {
        gump.ownerIsMobile = [](const CObj* o) { return o->IsMobile(); };
    }
    DragGumpHooks& drag = GetDragGumpHooks();
    const auto doll = [](CGump* g) { return PaperdollOf(g); };
    // The drag code knows only CGump pointers. Each hook goes through PaperdollOf, so a dead
    // window or one of another type yields kNoLayer or does nothing. The backpack counts as a
    // layer here, unlike on a press.
    drag.paperdollLayerAt = [doll](CGump* g, int x, int y) {
        CPaperdollGump* p = doll(g);
        return p ? p->LayerAt(x, y, true) : CPaperdollGump::kNoLayer;
    };
    drag.paperdollMarkedLayer = [doll](CGump* g) {
        CPaperdollGump* p = doll(g);
        return p ? p->pressedLayer : CPaperdollGump::kNoLayer;
    };
    drag.setPaperdollMarkedLayer = [doll](CGump* g, int layer) {
        if (CPaperdollGump* p = doll(g)) {
            p->pressedLayer = layer;
        }
    };
    drag.clearPaperdollPress = [doll](CGump* g) {
        if (CPaperdollGump* p = doll(g)) {
            // Ends only the mailbag press; pressedLayer has its own setter above.
            p->mailPressed = 0;
        }
    };
    drag.paperdollSetDirty = [doll](CGump* g) {
        if (CPaperdollGump* p = doll(g)) {
            p->SetDirty();
        }
    };
    // The figure follows the mobile's equipment.
    WorldHooks& world = GetWorldHooks();
    world.MarkPaperdollsDirty = [](CMobile* mobile) {
        if (CPaperdollGump* p = FindPaperdoll(mobile)) {
            p->SetDirty();
        }
    };
    // A handler set earlier is kept. Clearing the owner makes Mobile() return null, so the window
    // can stay open with its name but without a figure. Only a window that belongs to the given
    // object is changed.
    if (!world.ClearGumpOwner) {
        world.ClearGumpOwner = [](CGump* g, CDynamicObj* object) {
            if (IsLiveGump(g) && g->pOwner == object) {
                g->pOwner = nullptr;
            }
        };
    }
}
