/*
 * Builds the window from one picture with both names painted in, two container panes and two
 * accept boxes as children, and turns clicks into trade packets. The containers are not stored:
 * each is reached through its pane, whose raw pointer is checked for life before use. A click on
 * the own box, or a right click while the own container exists, sends a request and leaves the
 * visible result to SetStates or to the closing of the window. RegisterTradeWindow has to run
 * before a partner is destroyed, or the window keeps a dangling owner.
 */
#include "windows/CTradeGump.h"

#include "app/KVReport.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CToggleControlGump.h"
#include "net/ClientSock.h"
#include "net/LoginBuilders.h"
#include "net/TradeBuilders.h"
#include "render/FontManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "windows/CContainerGump.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kOwnPaneX = 46;
constexpr int kOwnPaneY = 88;
constexpr int kPartnerPaneX = 192;
constexpr int kPartnerPaneY = 71;
constexpr int kOwnBoxX = 52;
constexpr int kOwnBoxY = 29;
constexpr int kPartnerBoxX = 266;
constexpr int kPartnerBoxY = 160;
constexpr int kBoxOffArt = 2151;
constexpr int kBoxDisabledOffArt = 2152;
constexpr int kBoxOnArt = 2153;
constexpr int kBoxDisabledOnArt = 2154;
constexpr int kNameFont = 1;
constexpr int kNameHue = 902;
constexpr int kOwnNameX = 84;
constexpr int kOwnNameY = 40;
constexpr int kPartnerNameRight = 260;
constexpr int kPartnerNameY = 170;
constexpr size_t kTradePacketLength = 17;

// The cast is valid only after IsContainer; an unknown serial and an object that is no container
// both give null.
CContainerObj* ContainerOf(uint32_t serial) {
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

// A stored pane pointer can outlive its gump, so it is looked up as live before anything reads
// through it.
CContainerGump* LivePane(CContainerGump* pane) {
    return pane && IsLiveGump(pane) ? pane : nullptr;
}

} // namespace

CTradeGump::CTradeGump(CMobile* partner, uint32_t firstContainer, uint32_t secondContainer, const char* name)
    : CGump(0, 0, nullptr, partner, 1, 0, 0) {
    gumpName = "trade gump";
    gumpArt = kArt;
    // 1. The partner and the name.
    if (name) {
        // strnlen stops at 31 characters, so a fixed-size name field without a terminator is not
        // read past that; a name of 40 characters keeps its first 31.
        partnerName.assign(name, strnlen(name, kMaxNameLength));
    }
    // 2. The picture.
    GetGumpArtSize(kArt, &width, &height);
    // Art of size 0 still gives a 1 x 1 picture, so the drawing below has a frame to work on.
    Bitmap16* picture = CreateFrame(0, std::max(width, 1), std::max(height, 1));
    DrawGumpArt(SpanCopyOpaque, kArt, 0, 0, picture->Pixels(), picture->width, picture->height);
    DrawNames();
    // 3. The panes.
    ownPane = MakePane(firstContainer, kOwnPaneX, kOwnPaneY);
    // The order of the serials matters: the first becomes the own side, and its serial is the one
    // Send puts in the packets.
    partnerPane = MakePane(secondContainer, kPartnerPaneX, kPartnerPaneY);
    // 4. The boxes: the partner's only shows the server's state.
    ownCheckBox = new CToggleControlGump(kOwnBoxX, kOwnBoxY, this, kBoxOffArt, kBoxOnArt, 0, kNameHue,
                                         nullptr, 0, kBoxDisabledOffArt, kBoxDisabledOnArt);
    CGumpManager::AddGump(ownCheckBox, this);
    partnerCheckBox = new CToggleControlGump(kPartnerBoxX, kPartnerBoxY, this, kBoxOffArt, kBoxOnArt, 0,
                                             kNameHue, nullptr, 0, kBoxDisabledOffArt, kBoxDisabledOnArt);
    partnerCheckBox->disabled = 1;
    // disabled is set after construction, so the box is rendered once more to take it into
    // account.
    partnerCheckBox->Render();
    CGumpManager::AddGump(partnerCheckBox, this);
}

CTradeGump::~CTradeGump() {
    // The trade containers go with their panes; each lets go of its pane first, so the pane is
    // deleted once, here.
    for (CContainerGump** pane : {&ownPane, &partnerPane}) {
        CContainerGump* live = LivePane(*pane);
        *pane = nullptr;
        if (!live) {
            continue;
        }
        // The container is read before the delete, since the pane is the only way to it.
        CContainerObj* box = live->Container();
        delete live;
        // Deleting the pane may have ended the container too, so it is checked again. Its pane
        // pointer is cleared before Release, which would otherwise run with a pointer to a deleted
        // gump.
        if (box && CValidatedObject::IsLive(box)) {
            box->pContainerGump = nullptr;
            box->Release();
        }
    }
}

// Makes the pane for one side and links it both ways: the container points to the pane and the
// pane to this window. Without a container the side stays null, and the other methods accept that.
CContainerGump* CTradeGump::MakePane(uint32_t serial, int px, int py) {
    CContainerObj* box = ContainerOf(serial);
    if (!box) {
        return nullptr;
    }
    if (box->pContainerGump && IsLiveGump(box->pContainerGump)) {
        // A window of the container was open: the pane takes its place.
        CGump* old = box->pContainerGump;
        // Unlinked before the delete, so the container does not point at a window that is being
        // torn down.
        box->pContainerGump = nullptr;
        delete old;
    }
    int w = 0;
    int h = 0;
    GetGumpArtSize(kPaneArt, &w, &h);
    auto* pane = new CContainerGump(px, py, this, box, 1, std::max(w, 1), std::max(h, 1), kPaneArt);
    pane->tradeGump = this;
    box->pContainerGump = pane;
    CGumpManager::AddGump(pane, this);
    return pane;
}

void CTradeGump::DrawNames() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    int w = 0;
    int h = 0;
    int ascent = 0;
    // The ascent comes from a fixed sample with a capital and a descender, so both names sit on a
    // baseline that does not depend on their letters.
    FontManager::GetStringInfo(kNameFont, "Aq", w, h, ascent);
    const Rect all{0, 0, picture->width, picture->height};
    FontManager::DrawString(kOwnNameX, kOwnNameY + ascent, kNameFont, kNameHue, settings.PlayerName.c_str(),
                            picture->Pixels(), picture->width, all);
    int nameWidth = 0;
    int nameHeight = 0;
    int nameAscent = 0;
    FontManager::GetStringInfo(kNameFont, partnerName.c_str(), nameWidth, nameHeight, nameAscent);
    // Right-aligned: a name 60 pixels wide starts at 260 - 60 = 200 and ends at 260.
    FontManager::DrawString(kPartnerNameRight - nameWidth, kPartnerNameY + ascent, kNameFont, kNameHue,
                            partnerName.c_str(), picture->Pixels(), picture->width, all);
}

CContainerGump* CTradeGump::OwnPane() const {
    return LivePane(ownPane);
}

CContainerGump* CTradeGump::PartnerPane() const {
    return LivePane(partnerPane);
}

CContainerObj* CTradeGump::OwnContainer() const {
    CContainerGump* pane = OwnPane();
    return pane ? pane->Container() : nullptr;
}

CContainerObj* CTradeGump::PartnerContainer() const {
    CContainerGump* pane = PartnerPane();
    return pane ? pane->Container() : nullptr;
}

bool CTradeGump::Holds(const CContainerObj* box) const {
    return box && (OwnContainer() == box || PartnerContainer() == box);
}

CTradeGump* CTradeGump::ForContainer(const CContainerObj* box) {
    if (!box) {
        return nullptr;
    }
    // Walks the top-level gumps and returns the first match; the cast relies on IsTradeGump being
    // asked first.
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (IsLiveGump(g) && g->IsTradeGump() && static_cast<CTradeGump*>(g)->Holds(box)) {
            return static_cast<CTradeGump*>(g);
        }
    }
    return nullptr;
}

void CTradeGump::PartnerGone() {
    // Only the link is dropped. The window stays in the gump list, which lets RegisterTradeWindow
    // call this while walking that list.
    pOwner = nullptr;
}

// The packet names the trade by the own container's serial, so once that container is gone nothing
// is sent.
void CTradeGump::Send(uint8_t action, uint32_t value1) {
    CContainerObj* box = OwnContainer();
    if (!box) {
        return;
    }
    std::vector<uint8_t> packet(kTradePacketLength);
    BuildSecureTradePacket(packet, action, box->serial, value1, 0);
    SendOnClientSock(packet);
}

void CTradeGump::SetStates(bool own, bool partner) {
    for (auto [box, on] : {std::pair{ownCheckBox, own}, std::pair{partnerCheckBox, partner}}) {
        // Each box is checked by itself, so one that is gone does not keep the other from being
        // updated.
        if (box && IsLiveGump(box)) {
            box->state = on ? 1 : 0;
            box->Render();
        }
    }
}

void CTradeGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

bool CTradeGump::HitTest(int px, int py) {
    return HitTestWindowPixel(this, px, py);
}

void CTradeGump::HandleLButtonDown(int px, int py) {
    // The press, drag and release handlers share the dragging field; a drag starts here and ends
    // in HandleLButtonUp.
    BeginWindowDrag(this, dragging, px, py);
}

void CTradeGump::HandleLButtonUp(int, int) {
    EndWindowDrag(dragging);
}

void CTradeGump::HandleMouseDrag(int px, int py) {
    DragWindow(this, dragging, px, py);
}

void CTradeGump::HandleRButtonUp(int, int) {
    // The capture is let go first, because the window may be deleted below.
    ReleaseCaptureHandler();
    if (OwnContainer()) {
        Send(kActionClose, 0);
        return; // the server closes the window
    }
    // No member may be touched after this.
    delete this;
}

void CTradeGump::HandleChildChanged(CGump* child) {
    // Returning here leaves the box as it was clicked; it is turned back only when a request could
    // be sent.
    if (child != ownCheckBox || !ownCheckBox || !IsLiveGump(ownCheckBox) || !OwnContainer() || !pClientSock) {
        return;
    }
    const uint8_t wanted = ownCheckBox->state;
    Send(kActionStates, wanted);
    // The box shows what the server says, not the click.
    ownCheckBox->state = wanted ? 0 : 1;
    ownCheckBox->Render();
}

void RegisterTradeWindow() {
    WorldHooks& world = GetWorldHooks();
    // The handler installed before is captured and called after this one, so other listeners keep
    // working. Each call of RegisterTradeWindow adds another link to the chain, so one call is
    // enough.
    world.MobileDestroyed = [others = world.MobileDestroyed](CMobile* mobile) {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (IsLiveGump(g) && g->IsTradeGump() && g->pOwner == static_cast<CObj*>(mobile)) {
                static_cast<CTradeGump*>(g)->PartnerGone();
            }
        }
        if (others) {
            others(mobile);
        }
    };
}
