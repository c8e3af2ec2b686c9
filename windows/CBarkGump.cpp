/*
 * Shows speech, labels and system messages as small text pictures, above their owner or at the
 * lower left of the game view when there is none. Create writes the journal line, and Place links
 * the bark into a chain, sizes and paints it, and pushes older barks up. Each chain runs from its
 * newest bark, held in the owner's pBarks or in SystemBarkList, to older ones. Deleting a bark
 * lays its chain out again and may delete further barks, so loops that delete must gather first or
 * start over. The Unicode kind replaces measuring, painting and the text for translation.
 */
#include "windows/CBarkGump.h"

#include "app/KVReport.h"
#include "app/LanguageManager.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "gump/ToolTipGump.h"
#include "net/TranslationLink.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/BackBuffer.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/HueManager.h"
#include "render/UnicodeText.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/TextManager.h"
#include "world/CObj.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/WorldHooks.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Newest bark of the chain without an owner; the others hang from it through older.
CBarkGump* SystemBarkList = nullptr;

namespace {

constexpr uint32_t kNoTranslationSerial = 0;
BarkClickHooks barkClickHooks;

// Halving masks applied before the add: each channel's lowest bit cleared, so the sum of two
// channels never carries into its neighbour.
constexpr uint16_t kHalfMask555 = 0x7BDE;
constexpr uint16_t kHalfMask565 = 0xF7DE;
// Upper bound for walks along a chain, so that a damaged, circular chain ends the loop instead of
// hanging the program.
constexpr int kMaxChain = 10000;

// Set while a chain trims itself: the destructors of the trimmed barks do no re-layout.
bool layingOutStack = false;
// Set while every bark of an object (or all of them) is deleted.
bool deletingAllBarks = false;

// Returns a reference so that callers can replace the head in place, whether it belongs to an
// object or to the system chain.
CBarkGump*& ChainHead(CObj* owner) {
    return owner ? owner->pBarks : SystemBarkList;
}

CBarkGump* Oldest(CBarkGump* bark) {
    int guard = 0;
    while (bark && bark->older && ++guard < kMaxChain) {
        bark = bark->older;
    }
    return bark;
}

CBarkGump* Newest(CBarkGump* bark) {
    int guard = 0;
    while (bark && bark->newer && ++guard < kMaxChain) {
        bark = bark->newer;
    }
    return bark;
}

// A source pixel of 0 is transparent and leaves the destination as it is; other pixels are mixed
// half and half with it.
void SpanBlend555(uint16_t* dst, const uint16_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        if (src[i]) {
            dst[i] = BlendHalf(src[i], dst[i], false);
        }
    }
}

void SpanBlend565(uint16_t* dst, const uint16_t* src, int count) {
    for (int i = 0; i < count; ++i) {
        if (src[i]) {
            dst[i] = BlendHalf(src[i], dst[i], true);
        }
    }
}

// The owner's point the bark hangs from: the top centre of its picture.
// The owner's screen rect is kept in world pixels; the bark sits on the game view.
void OwnerPoint(const CObj* owner, int& px, int& py) {
    px = (owner->rect.left + owner->rect.right) / 2 - GraphicManager::projection.viewScrollX;
    py = owner->rect.top + kBarkOwnerTopOffset - GraphicManager::projection.viewScrollY;
}

int VisibleWidth(bool screen) {
    return screen ? BackBuffer::Pitch() : GraphicManager::getGameplayWindowPixelWidth();
}

int VisibleHeight(bool screen) {
    return screen ? BackBuffer::Rows() : GraphicManager::getGameplayWindowPixelHeight();
}

// The near edge wins when both cannot be kept. With a maximum of 799, a size of 50 at 790 moves to
// 749, while a size of 900 ends at 0 and runs over the far side.
int Clamp(int v, int size, int max) {
    if (v + size > max) {
        v = max - size;
    }
    return v < 0 ? 0 : v;
}

} // namespace

BarkClickHooks& GetBarkClickHooks() {
    return barkClickHooks;
}

// The answer comes later, when the speaker may be gone, so the object is looked up by serial and
// the text dropped if it no longer exists. The translation appears as a new bark marked with the
// user's own language.
void TranslationArrived(void*, int32_t serial, const std::u16string*, const std::u16string& text) {
    CDynamicObj* object = CObjectManager::FindObject(static_cast<uint32_t>(serial));
    if (!object) {
        return;
    }
    CUnicodeBarkGump::Create(object, text.c_str(), kTranslatedBarkHue, settings.BarkFontNumber,
                             LanguageManager::getUserLanguageCodeString(), nullptr);
}

// Red 0x7C00 and blue 0x001F in 555 are masked to 0x7800 and 0x001E, add up to 0x781E and halve to
// 0x3C0F, about half of each. The lowest bit is then set so that the result is never 0, the value
// the blending spans treat as transparent.
uint16_t BlendHalf(uint16_t a, uint16_t b, bool use565) {
    const uint16_t mask = use565 ? kHalfMask565 : kHalfMask555;
    return static_cast<uint16_t>((((a & mask) + (b & mask)) >> 1) | 1);
}

// The modifier is a percentage of the base time: 150 gives one and a half times as long, and a
// negative value counts as 0. With scaling on, the time is multiplied by the number of text lines,
// at least one. The sum is done in 64 bits and capped to fit the result.
uint32_t BarkLifetime(int pictureHeight, bool unicode) {
    const int64_t base =
        static_cast<int64_t>(std::max(0, settings.BarkTimeModifier)) * kBarkBaseLifetime / 100;
    if (!settings.ScaleBarkTimes) {
        return static_cast<uint32_t>(std::min<int64_t>(base, UINT32_MAX));
    }
    // Place passes a Unicode height less 2, so adding 2 here brings back the full picture height.
    const int lines = std::max(1, (unicode ? pictureHeight + 2 : pictureHeight) / kBarkLineHeight);
    return static_cast<uint32_t>(std::min<int64_t>(base * lines, UINT32_MAX));
}

CBarkGump::CBarkGump(CObj* owner, CGump* attached, int hue_, int font_, bool pinned_)
    : CGump(0, 0, nullptr, owner, 1, 0, 0) {
    gumpName = "bark gump";
    attachedGump = attached;
    hue = static_cast<uint16_t>(hue_);
    font = static_cast<uint16_t>(font_);
    pinned = pinned_;
}

// Returns null when the bark could not be placed; it has then been deleted again, though its text
// is in the journal. A bark returned from here is on the gump list and may vanish by expiry or
// trimming, so a kept pointer can go stale.
CBarkGump* CBarkGump::Create(CObj* owner, const char* text, int hue, int font, CGump* attached, bool pinned) {
    auto* bark = new CBarkGump(owner, attached, hue, font, pinned);
    bark->text = text ? text : "";
    // The journal line is written before the placement, so a label that is never shown is still
    // journaled; the one-shot prefix state is consumed here whatever happens next.
    const bool label = BarkMode == kBarkModeLabel;
    const std::string line = ConsumeBarkPrefix(bark->text);
    TextManager::AddMessage(line.c_str(), bark->hue);
    if (const char* code = LanguageManager::getUserLanguageCodeString()) {
        // At most three characters are copied and no terminator is added.
        std::memcpy(bark->language, code, strnlen(code, 3));
    }
    if (!bark->Place(label, false)) {
        delete bark;
        return nullptr;
    }
    return bark;
}

// Takes the bark out of its chain and lets the survivors close the gap. This also serves a bark
// whose Place failed, since it is linked before anything can go wrong.
CBarkGump::~CBarkGump() {
    // Unlink from the chain, fixing the owner's head or the system list's.
    CBarkGump*& head = ChainHead(pOwner);
    if (head == this) {
        head = older;
    }
    if (newer) {
        newer->older = older;
    }
    if (older) {
        older->newer = newer;
    }
    CBarkGump* survivor = head;
    older = newer = nullptr;
    // Without the first flag, LayoutStack would enter itself again for each bark it trims. With
    // the second, a mass deletion does no useless layout and deletes no barks beyond those asked
    // for.
    if (!layingOutStack && !deletingAllBarks && survivor) {
        int guard = 0;
        for (CBarkGump* b = survivor; b && ++guard < kMaxChain; b = b->older) {
            // Puts each survivor back at its own anchor before LayoutStack corrects the chain as a
            // whole.
            b->FollowOwner();
        }
        LayoutStack(survivor);
    }
}

int CBarkGump::WrapWidth() const {
    return pOwner ? kBarkOwnerWrapWidth : kBarkSystemWrapWidth;
}

bool CBarkGump::OwnerInContainer() const {
    return pOwner && pOwner->IsDynamic() && static_cast<const CDynamicObj*>(pOwner)->pContainer;
}

// Barks of items in a container are measured against the whole screen; the others against the game
// view.
bool CBarkGump::IsGameViewRelative() const {
    return !OwnerInContainer();
}

void CBarkGump::Measure(int wrapWidth, int& w, int& h) const {
    int firstBaseline = 0;
    // An empty text is measured as one blank, so the bark still gets the height of a line.
    // RenderText makes the same replacement.
    FontManager::CalcInfoWrap(font, text.empty() ? " " : text.c_str(), wrapWidth, w, h, firstBaseline, 0);
}

// Does the work common to both kinds of bark, using the virtual Measure and RenderText for what
// differs. False means there was no place to show it, and the caller must delete the bark.
bool CBarkGump::Place(bool label, bool unicode) {
    // 1. Chain: the new bark is the newest of its owner's (or the system) chain.
    CBarkGump*& head = ChainHead(pOwner);
    older = head;
    if (head) {
        head->newer = this;
    }
    head = this;

    // 2. Start point.
    const bool inContainer = OwnerInContainer();
    int px = 0;
    int py = 0;
    if (!pOwner) {
        py = std::min(BackBuffer::Rows(), GraphicManager::getGameplayWindowPixelHeight()) -
             (unicode ? kUnicodeBarkSystemBottomOffset : kBarkSystemBottomOffset);
    } else if (inContainer) {
        const CObj* holder = static_cast<const CDynamicObj*>(pOwner)->pContainer;
        const CGump* window = holder && holder->IsContainer()
                                  ? static_cast<const CContainerObj*>(holder)->pContainerGump
                                  : nullptr;
        // An item inside a container can be labelled only while the container's window is open.
        // The bark is already linked by now, and its destructor undoes that.
        if (!window) {
            return false;
        }
        px = window->x + window->grabX;
        py = window->y + window->grabY;
    } else {
        OwnerPoint(pOwner, px, py);
        if (label && !pOwner->IsCorpse() && !pOwner->IsMobile()) {
            // A label of a plain object hangs where the player clicked.
            px = CGumpManager::containerX;
            py = CGumpManager::containerY;
        }
    }
    // The start point is stored before centring and clamping, so FollowOwner can later work out
    // how far the owner has moved.
    ownerX = px;
    ownerY = py;

    // 3. Size and clamping into the visible area.
    int w = 0;
    int h = 0;
    Measure(WrapWidth(), w, h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    width = w;
    height = h;
    const int maxX = VisibleWidth(inContainer) - 1;
    const int maxY = VisibleHeight(inContainer) - 1;
    // A bark with an owner is centred on the start point; a system message begins at the left
    // edge.
    if (pOwner) {
        px -= w / 2;
    }
    // The anchor keeps the position before clamping, while x and y hold the one actually shown. A
    // bark held back at an edge can therefore return to its proper place once the owner moves
    // back.
    anchorX = px;
    x = Clamp(px, w, maxX);
    py -= h;
    anchorY = py;
    y = Clamp(py, h, maxY);

    CreateFrame(0, w, h);
    RenderText(hue);

    // 4. The older barks move up by the new height.
    int guard = 0;
    for (CBarkGump* b = older; b && ++guard < kMaxChain; b = b->older) {
        // A new bark 16 pixels high moves an anchor at 200 up to 184. The anchor may become
        // negative, which LayoutStack takes as the sign that the stack has reached the top.
        b->anchorY -= h;
        b->y = std::clamp(b->anchorY, 0, std::max(0, maxY + 1 - b->height));
    }
    CGumpManager::AddGump(this, nullptr);
    // May delete older barks to make room, but never the one passed in.
    LayoutStack(this);

    createdTick = platform::GetClock().TickCount();
    lifetime = BarkLifetime(unicode ? h - 2 : h, unicode);
    return true;
}

// Clears and repaints the existing frame, so hovering can change the hue at any time without
// measuring again.
void CBarkGump::RenderText(int renderHue) {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    const Rect clip{0, 0, picture->width, picture->height};
    FontManager::DrawstringBuf(0, 0, font, renderHue, text.empty() ? " " : text.c_str(), WrapWidth(),
                               picture->Pixels(), picture->width, clip, 0, 0, false);
}

// First trims the chain until its total height fits, oldest first, then shifts what is left into
// the visible area. Only y is changed; the anchors keep the wanted positions for the next layout.
void CBarkGump::LayoutStack(CBarkGump* bark) {
    if (!bark) {
        return;
    }
    const int limit = VisibleHeight(!bark->IsGameViewRelative()) - 1;
    CBarkGump* newest = Newest(bark);
    int sum = 0;
    int guard = 0;
    for (CBarkGump* b = newest; b && ++guard < kMaxChain; b = b->older) {
        sum += b->height;
    }
    layingOutStack = true;
    // With a limit of 100 and three barks of 40, the sum of 120 is too much; deleting the oldest
    // leaves 80 and the loop ends. The oldest is searched anew each time because the previous one
    // is gone. The given bark is kept even if it is too tall by itself.
    for (CBarkGump* oldest = Oldest(bark); sum > limit && oldest && oldest != bark; oldest = Oldest(bark)) {
        sum -= oldest->height;
        delete oldest;
    }
    layingOutStack = false;
    CBarkGump* oldest = Oldest(bark);
    newest = Newest(bark);
    guard = 0;
    // Over the top edge, the oldest bark goes to 0 and the newer ones are stacked below it.
    // Otherwise, if the newest passes the bottom, it is set flush there and the older ones are
    // stacked above.
    if (oldest->anchorY < 0) {
        oldest->y = 0;
        for (CBarkGump* b = oldest->newer; b && ++guard < kMaxChain; b = b->newer) {
            b->y = b->older->y + b->older->height;
        }
    } else if (newest->anchorY + newest->height > limit + 1) {
        newest->y = limit + 1 - newest->height;
        for (CBarkGump* b = newest->older; b && ++guard < kMaxChain; b = b->older) {
            b->y = b->newer->y - b->height;
        }
    }
}

void CBarkGump::RestackAll() {
    // The newest bark of each chain; re-stacking trims only older barks of its own chain, so
    // every collected head stays alive.
    std::vector<CBarkGump*> heads;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsBarkGump()) {
            CBarkGump* bark = static_cast<CBarkGump*>(g);
            if (!bark->newer) {
                heads.push_back(bark);
            }
        }
    }
    for (CBarkGump* head : heads) {
        int guard = 0;
        for (CBarkGump* b = head; b && ++guard < kMaxChain; b = b->older) {
            b->FollowOwner();
        }
        // Barks without an owner stay where they are; FollowOwner skips them too.
        if (head->pOwner) {
            LayoutStack(head);
        }
    }
}

// The order matters: FollowOwner places each bark by its own clamped anchor, which can make barks
// overlap at an edge, and LayoutStack then separates them.
void CBarkGump::FollowOwnerChain(CObj* owner) {
    if (!owner || !owner->pBarks) {
        return;
    }
    int guard = 0;
    for (CBarkGump* b = owner->pBarks; b && ++guard < kMaxChain; b = b->older) {
        b->FollowOwner();
    }
    LayoutStack(owner->pBarks);
}

void CBarkGump::DeleteAttachedTo(const CGump* window) {
    // Gathered first: a bark's going may take others.
    std::vector<CGump*> barks;
    for (CGump* g = CGumpManager::pHead; g && IsLiveGump(g); g = g->pNext) {
        if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->attachedGump == window) {
            barks.push_back(g);
        }
    }
    for (CGump* bark : barks) {
        // Deleting an earlier bark may have trimmed this one from the same chain, so each pointer
        // is checked before use.
        if (IsLiveGump(bark)) {
            delete bark;
        }
    }
}

// Adds the owner's movement since the last call to the anchor: an owner going from 300 to 310
// moves an anchor at 250 to 260. System barks, those of the player's own object and those of items
// in a container stay put.
void CBarkGump::FollowOwner() {
    if (!pOwner || pOwner == pPlayerObject || OwnerInContainer()) {
        return;
    }
    int px = 0;
    int py = 0;
    OwnerPoint(pOwner, px, py);
    anchorX += px - ownerX;
    anchorY += py - ownerY;
    ownerX = px;
    ownerY = py;
    x = Clamp(anchorX, width, VisibleWidth(false) - 1);
    y = Clamp(anchorY, height, VisibleHeight(false) - 1);
}

void CBarkGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    const Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    const Rect r = ScreenRect();
    SpanOperator op = SpanCopyOpaque;
    // A bark is drawn solid unless another one lies over it; then it is mixed half and half with
    // what is behind it.
    if (IsCovered(this)) {
        op = GraphicManager::Use565() ? SpanBlend565 : SpanBlend555;
    }
    BlitToGumpScreen(op, picture->Pixels(), picture->width, picture->width, picture->height, r.left, r.top,
                     clip);
}

void CBarkGump::HandleRButtonUp(int, int) {
    // Must be the last statement, since the object is gone afterwards.
    delete this;
}

bool CBarkGump::OwnerAcceptsHover() const {
    return pOwner && (pOwner->IsMobile() || pOwner->IsCorpse());
}

// Pointing at a bark brings it in front of the others, so it is no longer covered and is drawn
// solid. Only barks of mobiles and corpses also change to the hover hue.
void CBarkGump::HandleMouseMove(int, int) {
    if (CGumpManager::pHead != this) {
        BringToFront(false);
    }
    if (OwnerAcceptsHover()) {
        RenderText(kBarkHoverHue);
    }
}

void CBarkGump::HandleMouseMoveAway() {
    if (OwnerAcceptsHover()) {
        RenderText(hue);
    }
}

// clickState is 0 at rest, 1 after a first press and 2 when a second press follows before the tick
// has settled the first. The outcome is decided in HandleMouseTick or HandleLButtonUp.
void CBarkGump::HandleLButtonDown(int px, int py) {
    grabX = px;
    grabY = py;
    buttonDown = true;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = platform::GetClock().TickCount();
    }
}

// Settles a lone press once the double click time has passed: a button still down means the bark
// is being held, a released one is a single click. Waiting this long keeps a double click from
// also acting as a single one.
void CBarkGump::HandleMouseTick() {
    if (clickState != 1 || platform::GetClock().TickCount() - clickTick <= platform::DoubleClickTime()) {
        return;
    }
    clickState = 0;
    if (buttonDown) {
        held = true;
    } else {
        SingleClick(); // may delete nothing: the bark stays
    }
}

void CBarkGump::HandleLButtonUp(int, int) {
    buttonDown = false;
    // Letting go after a hold does nothing more; only the release of a second press counts as a
    // double click.
    if (held) {
        held = false;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (OwnerAcceptsHover() && barkClickHooks.doubleClickOwner) {
            barkClickHooks.doubleClickOwner(pOwner);
        }
    }
    MouseManager::ReleaseCaptureOf(this);
}

// May do two things in turn: answer a target cursor for the owner, then ask for a translation. An
// installed targetOwner hook replaces the direct call to CMapGump and its checks altogether.
void CBarkGump::SingleClick() {
    // A mobile's or a corpse's bark answers a target cursor for its owner (after the criminal
    // question where that applies), unless an item is being dragged.
    if (OwnerAcceptsHover()) {
        if (barkClickHooks.targetOwner) {
            barkClickHooks.targetOwner(pOwner);
        } else if (TargetCursorUp() && !::dragging) {
            CMapGump::TargetObject(pOwner);
        }
    }
    // Translation on click: only when automatic translation is off and the bark's language is
    // not the user's.
    if (settings.TranslationServerAutomatic || !LanguageTranslationServer::setTargetLanguageCode(language)) {
        return;
    }
    const uint32_t serial = pOwner && pOwner->IsDynamic() ? static_cast<const CDynamicObj*>(pOwner)->serial
                                                          : kNoTranslationSerial;
    const std::u16string wide = TranslationText();
    // The owner's serial travels with the request instead of a pointer, so TranslationArrived can
    // cope with an owner that has gone.
    LanguageTranslationServer::requestTranslation(nullptr, wide.c_str(), TranslationArrived, nullptr,
                                                  static_cast<int32_t>(serial));
}

std::u16string CBarkGump::TranslationText() const {
    std::u16string out;
    for (char c : text) {
        // The step through unsigned char stops sign extension: the byte 0xE9 becomes 0x00E9 and
        // not 0xFFE9.
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return out;
}

std::u16string CUnicodeBarkGump::TranslationText() const {
    return wideText;
}

bool IsCovered(const CBarkGump* bark) {
    if (!bark) {
        KVReport::error("IsCovered: pBark == NULL\n");
        return false;
    }
    const Rect mine = bark->ScreenRect();
    // Gumps before this one in the top-level list are drawn above it.
    int guard = 0;
    for (const CGump* g = bark->pPrev; g && ++guard < kMaxChain; g = g->pPrev) {
        if (g->IsBarkGump() && g->visible) {
            const Rect other = g->ScreenRect();
            // The comparisons are strict, so barks that only share an edge, one ending at 100 and
            // the next starting at 100, do not cover each other.
            if (other.left < mine.right && mine.left < other.right && other.top < mine.bottom &&
                mine.top < other.bottom) {
                return true;
            }
        }
    }
    return false;
}

CUnicodeBarkGump::CUnicodeBarkGump(CObj* owner, CGump* attached, int hue_, int font_)
    : CBarkGump(owner, attached, hue_, font_, false) {
    gumpName = "unicode bark gump";
}

// Follows the same order as the plain Create. A null text makes an empty bark, and a missing or
// empty language code is replaced by "enu".
CUnicodeBarkGump* CUnicodeBarkGump::Create(CObj* owner, const char16_t* text, int hue, int font,
                                           const char* language, CGump* attached) {
    auto* bark = new CUnicodeBarkGump(owner, attached, hue, font);
    for (const char16_t* p = text; p && *p; ++p) {
        bark->wideText.push_back(*p);
    }
    const bool label = BarkMode == kBarkModeLabel;
    const std::u16string line = ConsumeBarkPrefix(bark->wideText);
    TextManager::AddMessageUnicode(line.c_str(), bark->hue);
    const char* code = language && *language ? language : "enu";
    std::memcpy(bark->language, code, strnlen(code, 3));
    if (!bark->Place(label, true)) {
        delete bark;
        return nullptr;
    }
    return bark;
}

void CUnicodeBarkGump::Measure(int wrapWidth, int& w, int& h) const {
    int zero = 0;
    w = 0;
    h = 0;
    UnicodeCalcInfoWrap(wideText.empty() ? u" " : wideText.c_str(), wrapWidth, w, h, zero);
    // One extra pixel on each side leaves room for the outline; RenderText starts the text at 1, 1
    // to match.
    w += 2;
    h += 2;
}

void CUnicodeBarkGump::RenderText(int renderHue) {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    const Rect clip{0, 0, picture->width, picture->height};
    // Hues count from 1 and records from 0, so hue 34 uses record 33; hue 0 falls back to record
    // 0.
    const int record = renderHue > 0 ? renderHue - 1 : 0;
    uint16_t colour = HueManager::Record(record).colors[kUnicodeBarkColourIndex];
    if (colour == 0) {
        colour = 0x7FFF; // a hue table not loaded still draws visible text
    }
    UnicodeDrawStringWrap(picture->Pixels(), WrapWidth(), picture->width,
                          wideText.empty() ? u" " : wideText.c_str(), 1, 1, colour, clip, false);
    // Comes after the text, because the outline is drawn around the pixels already there.
    DrawTextOutline(picture->Pixels(), picture->width, picture->height, kBarkOutlineColour);
}

// Deletes the barks whose time is up at the given tick. The search starts again from the head
// after each deletion, as a saved next pointer might belong to a bark that went with it.
void UpdateBarks(uint32_t now) {
    // One at a time: a deletion re-lays out the survivors of its chain, which may delete others.
    for (int round = 0; round < 100000; ++round) {
        CGump* expired = nullptr;
        int guard = 0;
        for (CGump* g = CGumpManager::pHead; g && ++guard < 100000; g = g->pNext) {
            if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->IsExpired(now)) {
                expired = g;
                break;
            }
        }
        if (!expired) {
            return;
        }
        delete expired;
    }
}

void InstallBarkHooks() {
    WorldHooks& hooks = GetWorldHooks();
    // The hooks let world code handle an object's barks without knowing the class; the walk goes
    // from the newest to older ones.
    hooks.NextBark = [](CBarkGump* b) { return b ? b->older : nullptr; };
    hooks.IsBarkPinned = [](CBarkGump* b) { return b && b->IsPinned(); };
    // Each call deletes the one bark given; the flag all only suppresses the new layout, during
    // which others might be trimmed. The next bark has to be read before this call. The former
    // flag value is restored so that a nested call does not end an outer mass deletion.
    hooks.DeleteBark = [](CBarkGump* b, bool all) {
        const bool saved = deletingAllBarks;
        deletingAllBarks = all;
        delete b;
        deletingAllBarks = saved;
    };
    hooks.CreateBark = [](CObj* owner, const char* text, int hue, int font, CGump* parent, bool pinned) {
        return CBarkGump::Create(owner, text, hue, font, parent, pinned);
    };
}

void DeleteAllBarksForTests() {
    // With the flag set, no destructor deletes another bark, so the gathered pointers stay valid
    // throughout the loop.
    deletingAllBarks = true;
    std::vector<CGump*> barks;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsBarkGump()) {
            barks.push_back(g);
        }
    }
    for (CGump* g : barks) {
        delete g;
    }
    deletingAllBarks = false;
    SystemBarkList = nullptr;
}
