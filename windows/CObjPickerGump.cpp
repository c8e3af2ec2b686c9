/*
 * Paints a sideways strip of item art into the window's own frame and reports the chosen entry to
 * the server from the destructor. The constructor copies the lists, pads them to the number of
 * graphics and draws the background and question once; after that DrawItems repaints just the list
 * area. The arrow callbacks start a scroll, Update advances it by one step per call, and StripLeft
 * turns that state into the x position shared by drawing and hit testing. A double click stores an
 * entry number and then closes the window along the right-button path, so the destructor remains
 * the single place that sends.
 */
#include "windows/CObjPickerGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/MouseManager.h"
#include "net/LoginBuilders.h"
#include "net/SpeechBuilders.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/PixelFormat.h"
#include "render/SpanOperators.h"
#include "render/StaticArt.h"
#include "world/ObjectBehaviour.h"

#include <algorithm>

namespace {

constexpr int kQuestionX = 39;
constexpr int kQuestionTop = 18;
constexpr int kTextFont = 1;
constexpr int kTextHue = 902;
constexpr int kNameX = 39;
constexpr int kNameY = 103;
constexpr int kNameWidth = 218;
constexpr int kNameHeight = 16;
constexpr Rect kLeftArrow{22, 61, 35, 79};
constexpr Rect kRightArrow{261, 61, 274, 79};
constexpr uint16_t kListColour = pixel::Make(8, 8, 8);
// The sideways animation: it slows to this step near each end, and an entry without art scrolls
// as one of kMissingArtWidth pixels.
constexpr int kEndSlop = 6;
constexpr int kEndStep = 3;
constexpr int kStepDivisor = 4;

ArtRecord EntryArt(uint16_t graphic) {
    ArtRecord art(GetArtItem(CObjPickerGump::kItemArtBase + graphic));
    if (!art) {
        art = ArtRecord(GetArtItem(CObjPickerGump::kItemArtBase));
    }
    return art;
}

// The per-tick step of an animation over an entry w pixels wide: a quarter of what is left to
// travel, never less than one pixel, so that every animation ends.
int StepFor(int w) {
    // An entry 44 pixels wide gives (44 - 6) / 4 = 9 pixels a step. One of 9 pixels gives 3 / 4 =
    // 0, raised to 1; a step of 0 would leave the offset unchanged and scrolling set for good.
    return std::max(1, (w - kEndSlop) / kStepDivisor);
}

// The live test shows that the window still exists, not what type it is. The cast relies on these
// callbacks being attached to buttons whose parent is a picker.
CObjPickerGump* AsPicker(CGump* gump) {
    return gump && IsLiveGump(gump) ? static_cast<CObjPickerGump*>(gump) : nullptr;
}

} // namespace

CObjPickerGump::CObjPickerGump(int px, int py, const char* questionText, uint32_t serialValue,
                               uint16_t menuIdValue, const std::vector<uint16_t>& graphicList,
                               const std::vector<uint16_t>& hueList, const std::vector<std::string>& textList)
    : CGump(px, py, nullptr, nullptr, 1, 0, 0), serial(serialValue), menuId(menuIdValue),
      graphics(graphicList), question(questionText ? questionText : "") {
    gumpName = "objpicker gump";
    gumpArt = kArt;
    const size_t n = graphics.size();
    hues.assign(n, 0);
    texts.assign(n, std::string());
    // Copies at most n hues. With 5 graphics and 3 hues the last two entries keep the 0 from
    // assign, and surplus hues are ignored.
    std::copy_n(hueList.begin(), std::min(n, hueList.size()), hues.begin());
    for (size_t i = 0; i < n; ++i) {
        texts[i] = i < textList.size() ? textList[i] : std::string();
        if (texts[i].empty()) {
            texts[i] = GetItemName(graphics[i], false);
        }
    }

    GetGumpArtSize(kArt, &width, &height);
    // Each side is at least one pixel, so the drawing below has a frame to write to even when the
    // art reports no size.
    Bitmap16* picture = CreateFrame(0, std::max(width, 1), std::max(height, 1));
    DrawGumpArt(SpanCopyOpaque, kArt, 0, 0, picture->Pixels(), picture->width, picture->height);
    int tw = 0;
    int th = 0;
    int ascent = 0;
    FontManager::GetStringInfo(kTextFont, question.c_str(), tw, th, ascent);
    const Rect all{0, 0, picture->width, picture->height};
    FontManager::DrawString(kQuestionX, kQuestionTop + ascent, kTextFont, kTextHue, question.c_str(),
                            picture->Pixels(), picture->width, all);

    nameLabel =
        new CInputControlGump(kNameX, kNameY, this, kNameWidth, kNameHeight, CInputControlGump::kKindText,
                              kNameLength, kTextFont, kTextHue, false, false, false);
    nameLabel->locked = 1;
    CGumpManager::AddGump(nameLabel, this);
    leftArrow = new CButtonGump(kLeftArrow.left, kLeftArrow.top, kLeftArrow.right, kLeftArrow.bottom, this,
                                static_cast<int>(ButtonMode::Repeat), 0, ObjPickerScrollLeftCallback, 0);
    CGumpManager::AddGump(leftArrow, this);
    rightArrow =
        new CButtonGump(kRightArrow.left, kRightArrow.top, kRightArrow.right, kRightArrow.bottom, this,
                        static_cast<int>(ButtonMode::Repeat), 0, ObjPickerScrollRightCallback, 0);
    CGumpManager::AddGump(rightArrow, this);
    DrawItems();
}

CObjPickerGump::~CObjPickerGump() {
    // Every way of closing answers once: the chosen entry, or index 0 with graphic and hue 0.
    uint16_t graphic = 0;
    uint16_t hue = 0;
    // chosenEntry counts from 1 so that 0 can mean no choice: entry 1 reads graphics[0]. The upper
    // bound keeps the index inside both vectors.
    if (chosenEntry > 0 && chosenEntry <= Count()) {
        graphic = graphics[static_cast<size_t>(chosenEntry - 1)];
        hue = hues[static_cast<size_t>(chosenEntry - 1)];
    }
    uint8_t packet[kMenuChoiceLength] = {};
    BuildMenuChoicePacket(packet, serial, menuId, static_cast<uint16_t>(chosenEntry), graphic, hue);
    SendOnClientSock(packet);
}

void CObjPickerGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

bool CObjPickerGump::HitTest(int px, int py) {
    return HitTestFirstFramePixel(this, px, py);
}

void CObjPickerGump::HandleLButtonDown(int px, int py) {
    BeginDragOrClick(this, drag, px, py);
}

void CObjPickerGump::HandleLButtonUp(int px, int py) {
    drag.buttonHeld = 0;
    if (drag.dragging) {
        drag.dragging = 0;
        drag.clickState = 0;
    } else if (drag.clickState == 2) {
        drag.clickState = 0;
        const int entry = EntryAt(px, py);
        if (entry >= 0) {
            // The choice must be stored before the close, because the destructor reads it. The
            // return follows at once, as the window may be gone by then.
            chosenEntry = entry + 1;
            HandleRButtonUp(px, py); // closes the window, which sends the choice
            return;
        }
    }
    MouseManager::SetCapture(nullptr);
}

void CObjPickerGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CObjPickerGump::HandleMouseMove(int px, int py) {
    RestoreDefaultCursor(0);
    const int entry = EntryAt(px, py);
    // The label is redrawn only when the entry changes; moving off the pictures gives -1 and
    // empties it.
    if (entry == hoveredEntry) {
        return;
    }
    hoveredEntry = entry;
    nameLabel->SetText(entry >= 0 ? EntryText(entry).c_str() : "");
    nameLabel->Redraw();
}

void CObjPickerGump::HandleMouseDrag(int px, int py) {
    if (drag.buttonHeld) {
        Move(px - grabX, py - grabY, true);
    }
}

void CObjPickerGump::HandleMouseTick() {
    ResolveClickOrDrag(drag);
}

void CObjPickerGump::Update() {
    if (!scrolling) {
        return;
    }
    // The offset is measured across the entry at firstVisible, which slides out on a right scroll
    // and in on a left one. For a width of 30 the step is 6: a right scroll runs 1, 7, 13, 19, 25,
    // then by the end step 28 and 31, which passes 29 and ends it.
    const int w = ArtWidth(firstVisible) > 0 ? ArtWidth(firstVisible) : kMissingArtWidth;
    int step = 0;
    if (scrollStep < 0) {
        step = scrollOffset > kEndSlop ? scrollStep : -kEndStep;
    } else {
        step = scrollOffset < w - kEndSlop ? scrollStep : kEndStep;
    }
    scrollOffset += step;
    if (scrollStep < 0 && scrollOffset <= 0) {
        scrolling = 0;
        scrollOffset = 0;
    } else if (scrollStep > 0 && scrollOffset >= w - 1) {
        // A right scroll advances firstVisible only here, once the old entry has left the area. A
        // left scroll moved it back at its start, so its end just resets the offset.
        scrolling = 0;
        scrollOffset = 0;
        ++firstVisible;
    }
    DrawItems();
}

void CObjPickerGump::ScrollLeft() {
    // Calls during an animation are dropped, so the repeats of a held arrow start the next scroll
    // only after the strip has settled.
    if (scrolling || firstVisible <= 0) {
        return;
    }
    scrolling = 1;
    --firstVisible;
    const int w = ArtWidth(firstVisible) > 0 ? ArtWidth(firstVisible) : kMissingArtWidth;
    // The newly exposed entry starts almost wholly left of the area, so the picture does not jump.
    // With a width of 44 the strip begins at 40 - 43 = -3 and the former first entry at 41, one
    // pixel from where it stood.
    scrollOffset = w - 1;
    scrollStep = -StepFor(w);
    DrawItems();
}

void CObjPickerGump::ScrollRight() {
    // The last entry may reach the left edge but not pass it. An empty list also returns here,
    // since 0 + 1 >= 0.
    if (scrolling || firstVisible + 1 >= Count()) {
        return;
    }
    scrolling = 1;
    scrollOffset = 1;
    const int w = ArtWidth(firstVisible) > 0 ? ArtWidth(firstVisible) : kMissingArtWidth;
    scrollStep = StepFor(w);
    DrawItems();
}

int CObjPickerGump::ArtWidth(int index) const {
    if (index < 0 || index >= Count()) {
        return 0;
    }
    const ArtRecord art = EntryArt(graphics[static_cast<size_t>(index)]);
    return art ? art.Width() : 0;
}

int CObjPickerGump::SlotWidth(int index) const {
    // The index must be in range, as it is used here before ArtWidth checks it. The widths must
    // also match the advance in DrawItems, or a click would pick a neighbour of the picture shown.
    if (graphics[static_cast<size_t>(index)] > kLastGraphic) {
        return 0; // not shown, so it takes no room either
    }
    const int w = ArtWidth(index);
    return w > 0 ? w : kMissingArtWidth;
}

int CObjPickerGump::StripLeft() const {
    return listArea.left - (scrolling ? scrollOffset : 0);
}

int CObjPickerGump::EntryAt(int px, int py) const {
    if (px < listArea.left || px >= listArea.right || py < listArea.top || py >= listArea.bottom) {
        return -1;
    }
    // Walks the slots as they are laid out on screen. At rest with widths 44 and 30 the slots
    // start at 40 and 84, so x 90 falls in the second.
    int left = StripLeft();
    for (int i = std::max(firstVisible, 0); i < Count() && left < listArea.right; ++i) {
        const int w = SlotWidth(i);
        if (w == 0) {
            continue;
        }
        if (px < left + w) {
            return i;
        }
        left += w;
    }
    return -1;
}

void CObjPickerGump::DrawItems() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    // The list area is cut to the frame, because the fill below writes straight into the rows and
    // a small background could be narrower or shorter than the area.
    const Rect area{std::max(listArea.left, 0), std::max(listArea.top, 0),
                    std::min<int>(listArea.right, picture->width),
                    std::min<int>(listArea.bottom, picture->height)};
    if (area.IsEmpty()) {
        return;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        std::fill(picture->Row(y) + area.left, picture->Row(y) + area.right, kListColour);
    }
    // Span target and hue are shared drawing state; both are put back after the loop so that later
    // drawing is not sent into this frame.
    const SpanTarget savedTarget = GetSpanTarget();
    const int savedHue = GetSpanHue();
    SetSpanTarget(picture->Pixels(), picture->width, picture->pixels.size());
    const int areaHeight = listArea.bottom - listArea.top;
    int left = StripLeft();
    for (int i = std::max(firstVisible, 0); i < Count() && left < area.right; ++i) {
        const size_t e = static_cast<size_t>(i);
        if (graphics[e] > kLastGraphic) {
            continue;
        }
        const ArtRecord art = EntryArt(graphics[e]);
        if (!art) {
            left += kMissingArtWidth;
            continue;
        }
        // Shorter art is centred: 20 pixels high in the 44-pixel area gives 47 + 12 = 59. Taller
        // art starts at the top and is cut at the bottom.
        const int top =
            art.Height() < areaHeight ? listArea.top + (areaHeight - art.Height()) / 2 : listArea.top;
        if (hues[e] != 0) {
            // Hue 0 means uncoloured and hue 1 is index 0, hence the subtraction.
            SetSpanHue(hues[e] - 1);
            BlitArtClipped(SpanHueOpaque, art, area, left, top);
        } else {
            BlitArtClipped(SpanCopyOpaque, art, area, left, top);
        }
        left += art.Width();
    }
    SetSpanHue(savedHue);
    SetSpanTarget(savedTarget);
    // Conversion waits until the strip is complete. The fill has rewritten the whole area on this
    // call, so no pixel is converted twice.
    if (GraphicManager::Use565()) {
        for (int y = area.top; y < area.bottom; ++y) {
            uint16_t* row = picture->Row(y);
            for (int x = area.left; x < area.right; ++x) {
                row[x] = pixel::To565(row[x]);
            }
        }
    }
}

void ObjPickerScrollLeftCallback(CGump* picker) {
    if (CObjPickerGump* p = AsPicker(picker)) {
        p->ScrollLeft();
    }
}

void ObjPickerScrollRightCallback(CGump* picker) {
    if (CObjPickerGump* p = AsPicker(picker)) {
        p->ScrollRight();
    }
}
