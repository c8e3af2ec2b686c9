/*
 * Keeps small bars attached to mobiles and lists them so that they can be found by kind or by
 * serial. Opening a bar first deletes the one of the same kind; the constructor then draws it and
 * asks the server for the status. Later hits arrive through SetHits, which redraws the bars of
 * that serial, while Update moves each bar along with its mobile or deletes it. The list only
 * refers to the bars: the constructor adds a bar and the destructor takes it out.
 */
#include "windows/CTargetGump.h"

#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "gump/GumpScreen.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "net/TargetBuilders.h"
#include "render/FramePresentation.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/SpanOperators.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/MobileDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kTargetName = "target gump";
constexpr int kBarArt = 4200;
constexpr int kFillArt = 4201;
constexpr int kFillWidth = 34;
constexpr int kFillHue = 89;
constexpr int kPoisonedFillHue = 63;
constexpr uint8_t kPoisonedFlag = 4;
constexpr int kBelowAnchor = 10;
constexpr size_t kStatusRequestBytes = 10;

std::vector<CTargetGump*> bars;

int ArtWidth(int art) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    return w;
}

int ArtHeight(int art) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
    return h;
}

// The null test comes first, so a call without a mobile leaves the present bar open. The kind is
// set after construction; until then the listed bar has kind 0 and FindKind does not take it for
// either target.
CTargetGump* Open(CMobile* mobile, int kind) {
    if (!mobile) {
        return nullptr;
    }
    CTargetGump::CloseKind(kind);
    auto* bar = new CTargetGump(mobile);
    CGumpManager::AddGump(bar, nullptr);
    bar->targetKind = kind;
    return bar;
}

} // namespace

const std::vector<CTargetGump*>& TargetBars() {
    return bars;
}

CTargetGump::CTargetGump(CMobile* mobile)
    : CGump(0, 0, nullptr, nullptr, 1, ArtWidth(kBarArt), ArtHeight(kBarArt)) {
    gumpName = kTargetName;
    gumpArt = kBarArt;
    pitch = width;
    // Must be set before Redraw and the status request, which both work from the serial. Until
    // SetHits is called the bar has 1 of 1 hits and shows full.
    serial = mobile ? mobile->serial : 0;
    if (width > 0 && height > 0) {
        CreateFrame(0, width, height);
    }
    Redraw();
    bars.push_back(this);
    uint8_t packet[kStatusRequestBytes];
    BuildStatusRequestPacket(packet, kStatusRequestStatus, serial);
    SendOnClientSock(packet);
}

CTargetGump::~CTargetGump() {
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

// An object that has the serial but is not a mobile counts as gone.
CMobile* CTargetGump::Mobile() const {
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

void CTargetGump::Redraw() {
    Bitmap16* frame = Frame(0);
    if (!frame) {
        return;
    }
    // Clears the earlier picture, so a shorter fill leaves no pixels of a longer one behind.
    frame->Fill(0);
    CMobile* mobile = Mobile();
    SetSpanHue(GetNotorietyHue(mobile));
    DrawGumpArt(SpanHueOpaque, kBarArt, 0, 0, frame->Pixels(), frame->width, frame->height);
    if (!mobile) {
        return;
    }
    // 25 of 50 hits fill floor(34 * 0.5) = 17 pixels, and 1 of 50 gives floor(0.68) = 0, so no
    // fill is drawn. A maximum of 0, or hits above the maximum, shows a full bar.
    const double fraction =
        hitsMax >= hits && hitsMax != 0 ? static_cast<double>(hits) / static_cast<double>(hitsMax) : 1.0;
    const int filled = static_cast<int>(std::floor(kFillWidth * std::max(fraction, 0.0)));
    if (filled <= 0) {
        return;
    }
    SetSpanHue((mobile->statusFlags & kPoisonedFlag) ? kPoisonedFillHue : kFillHue);
    DrawGumpArtClipped(SpanHueOpaque, kFillArt, Rect{0, 0, filled, frame->height}, 0, 0, frame->Pixels(),
                       frame->width, frame->height);
}

void CTargetGump::Update() {
    CMobile* mobile = Mobile();
    if (!mobile) {
        // The bar is gone after this, so the caller must not use it once Update returns.
        delete this;
        return;
    }
    Redraw();
    int ax = 0;
    int ay = 0;
    mobile->GetAnchorPoint(ax, ay);
    const DisplayState& display = Display();
    const GraphicManager::Projection& view = GraphicManager::projection;
    // Centres the bar on the anchor: with the display scroll at 10, the anchor at 300, the
    // projection scroll at 0 and a width of 40, x is 10 + 300 - 20 = 290.
    MoveTo(display.viewScrollX + ax - width / 2 - view.viewScrollX,
           display.viewScrollY + ay - view.viewScrollY + kBelowAnchor);
}

void CTargetGump::MoveTo(int nx, int ny) {
    if (CMapGump::Instance()) {
        const DisplayState& display = Display();
        const int left = display.viewScrollX;
        const int top = display.viewScrollY;
        nx = std::clamp(nx, left, left + GraphicManager::getGameplayWindowPixelWidth());
        ny = std::clamp(ny, top, top + GraphicManager::getGameplayWindowPixelHeight());
    }
    // Move takes a distance, not a position.
    Move(nx - x, ny - y, true);
}

void CTargetGump::Draw(const Rect& clip) {
    const Bitmap16* frame = Frame(0);
    if (!visible || !frame) {
        return;
    }
    int sx = 0;
    int sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect r{sx, sy, sx + frame->width, sy + frame->height};
    if (RectsOverlap(r, clip)) {
        BlitToGumpScreen(SpanBlendOpaque, *frame, sx, sy, clip);
    }
}

CTargetGump* CTargetGump::OpenLastTarget(CMobile* mobile) {
    CTargetGump* bar = Open(mobile, kLastTarget);
    if (bar) {
        // Starts from an empty record, so nothing of an earlier target of another kind stays in
        // it.
        lastTarget = LastTarget{};
        lastTarget.kind = LastTargetKind::Object;
        lastTarget.serial = mobile->serial;
    }
    return bar;
}

CTargetGump* CTargetGump::OpenAttackTarget(CMobile* mobile) {
    return Open(mobile, kAttackTarget);
}

CTargetGump* CTargetGump::FindKind(int kind) {
    for (CTargetGump* bar : bars) {
        if (bar->targetKind == kind) {
            return bar;
        }
    }
    return nullptr;
}

void CTargetGump::CloseKind(int kind) {
    delete FindKind(kind);
}

void CTargetGump::SetHits(uint32_t serial, int hits, int hitsMax) {
    for (CTargetGump* bar : bars) {
        if (bar->serial == serial) {
            bar->hits = hits;
            bar->hitsMax = hitsMax;
            bar->Redraw();
        }
    }
}
