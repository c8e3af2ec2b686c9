/*
 * Builds the list of answers as one picture with child buttons on it and turns the user's pick
 * into a packet. The constructor measures the wrapped texts first, since the window's height and
 * the rows both come from them, then paints the frame, adds the boxes and buttons and takes over
 * the modal state. A changed box is dealt with in HandleChildChanged; the OK and Cancel callbacks
 * lead to Choose and Cancel, which send the reply and delete the window. Row, box and graphic
 * share one order, so a box's position gives the answer.
 */
#include "windows/CStringPickerGump.h"

#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/MouseManager.h"
#include "net/LoginBuilders.h"
#include "net/SpeechBuilders.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kTextFont = 1;
constexpr int kTextHue = 902;
constexpr int kQuestionX = 20;
constexpr int kQuestionY = 16;
constexpr int kQuestionWrap = 360;
constexpr int kEntriesGap = 36; // from the question's height to the first entry
constexpr int kBoxX = 20;
constexpr int kEntryTextX = 50;
constexpr int kEntryTextDown = 2;
constexpr int kEntryWrap = 330;
constexpr int kEntryGap = 6;
constexpr int kBaseHeight = 106;
constexpr int kButtonsUp = 44; // from the bottom edge
constexpr int kCancelX = 40;
constexpr int kCancelArt = 5200;
constexpr int kCancelPressedArt = 5201;
constexpr int kOkX = 160;
constexpr int kOkArt = 5042;
constexpr int kOkPressedArt = 5043;
// A picture's side is a 16-bit count.
constexpr int kMaxHeight = std::numeric_limits<uint16_t>::max();

// Must be given the same font and wrap width as the later drawing call, or the rows would not fit
// the painted text.
int WrappedHeight(const char* text, int wrapWidth) {
    int largest = 0;
    int total = 0;
    int baseline = 0;
    FontManager::CalcInfoWrap(kTextFont, text, wrapWidth, largest, total, baseline, 0);
    return total;
}

CButtonGump* AddPushButton(CGump* window, int x, int y, int normal, int pressed, ButtonCallback callback) {
    auto* button =
        new CButtonGump(x, y, window, static_cast<int>(ButtonMode::Push), 0, callback, normal, pressed, 0);
    CGumpManager::AddGump(button, window);
    return button;
}

// The index counts from 1; 0 with graphic 0 is the reply for a cancelled menu. The menu id and the
// index are cut to 16 bits here.
void SendChoice(uint32_t serial, int menuId, int index, uint16_t graphic) {
    uint8_t packet[kMenuChoiceLength] = {};
    BuildMenuChoicePacket(packet, serial, static_cast<uint16_t>(menuId), static_cast<uint16_t>(index),
                          graphic, 0);
    SendOnClientSock(packet);
}

// Liveness is tested before the cast, so a callback for a deleted picker does nothing. The cast
// does not check the type: these callbacks belong on a picker's own buttons.
CStringPickerGump* AsPicker(CGump* gump) {
    return gump && IsLiveGump(gump) ? static_cast<CStringPickerGump*>(gump) : nullptr;
}

} // namespace

CStringPickerGump::CStringPickerGump(const char* questionText, uint32_t serialValue, int menuIdValue,
                                     const std::vector<uint16_t>& graphicList,
                                     const std::vector<std::string>& texts)
    : CGump(0, 0, nullptr, nullptr, 1, kWidth, 0), serial(serialValue), menuId(menuIdValue),
      graphics(graphicList) {
    gumpName = "stringpicker gump";
    const char* question = questionText ? questionText : "";
    // The graphics set the number of entries. With fewer texts than graphics the remaining entries
    // get an empty label; surplus texts are ignored.
    auto textOf = [&](size_t i) { return i < texts.size() ? texts[i].c_str() : ""; };

    // 1. The height from the wrapped texts.
    const int questionHeight = WrappedHeight(question, kQuestionWrap);
    // A question 20 high with two entries 18 high gives 106 + 20 + 2 * (18 + 6) = 174. The rows
    // then start at 20 + 36 = 56 and 80 and end at 104, and the buttons stand at 174 - 44 = 130.
    int total = kBaseHeight + questionHeight;
    std::vector<int> entryHeights(graphics.size());
    for (size_t i = 0; i < graphics.size(); ++i) {
        entryHeights[i] = WrappedHeight(textOf(i), kEntryWrap);
        total += entryHeights[i] + kEntryGap;
    }
    height = std::min(total, kMaxHeight);
    x = (GraphicManager::GetClientWidth() - width) / 2;
    // A window taller than the screen keeps its question in view.
    y = std::max((GraphicManager::GetClientHeight() - height) / 2, 0);
    restoreX = miniX = x;
    restoreY = miniY = y;

    // 2. The frame, the question, a box and a text per entry, the two buttons.
    Bitmap16* picture = CreateFrame(0, width, height);
    DrawFramedBackground(kFrameArt, *picture, 1);
    const Rect all{0, 0, picture->width, picture->height};
    FontManager::DrawstringBuf(kQuestionX, kQuestionY, kTextFont, kTextHue, question, kQuestionWrap,
                               picture->Pixels(), picture->width, all, 0, 0, false);
    // Steps through the same heights and gaps that were summed above; a change to one of the two
    // loops must be made in the other.
    int rowY = questionHeight + kEntriesGap;
    boxes.reserve(graphics.size());
    for (size_t i = 0; i < graphics.size(); ++i) {
        auto* box = new CButtonGump(kBoxX, rowY, this, static_cast<int>(ButtonMode::Toggle), 0, nullptr,
                                    kBoxClearArt, kBoxTickedArt, 0);
        CGumpManager::AddGump(box, this);
        // Kept in entry order, because TickedIndex and Choose turn the position in this list into
        // the answer.
        boxes.push_back(box);
        FontManager::DrawstringBuf(kEntryTextX, rowY + kEntryTextDown, kTextFont, kTextHue, textOf(i),
                                   kEntryWrap, picture->Pixels(), picture->width, all, 0, 0, false);
        rowY += entryHeights[i] + kEntryGap;
    }
    cancelButton = AddPushButton(this, kCancelX, height - kButtonsUp, kCancelArt, kCancelPressedArt,
                                 StringPickerCancelCallback);
    okButton =
        AddPushButton(this, kOkX, height - kButtonsUp, kOkArt, kOkPressedArt, StringPickerChooseCallback);

    // A covered window that is no longer live is not remembered.
    pPrevModal = CGumpManager::pModal && IsLiveGump(CGumpManager::pModal) ? CGumpManager::pModal : nullptr;
    CGumpManager::pModal = this;
}

CStringPickerGump::~CStringPickerGump() {
    // Another window may have become modal since, and then its state is left alone. The covered
    // window may also have been deleted meanwhile, so it is tested again.
    if (CGumpManager::pModal == this) {
        CGumpManager::pModal = pPrevModal && IsLiveGump(pPrevModal) ? pPrevModal : nullptr;
    }
}

void CStringPickerGump::Draw(const Rect& clip) {
    if (visible) {
        StackDraw(this, clip);
    }
}

bool CStringPickerGump::HitTest(int px, int py) {
    return HitTestFirstFramePixel(this, px, py);
}

void CStringPickerGump::HandleLButtonDown(int px, int py) {
    BeginDragOrClick(this, drag, px, py);
}

void CStringPickerGump::HandleLButtonUp(int, int) {
    drag.buttonHeld = 0;
    if (drag.dragging) {
        drag.dragging = 0;
        drag.clickState = 0;
    } else if (drag.clickState == 2) {
        drag.clickState = 0;
    }
    MouseManager::SetCapture(nullptr);
}

void CStringPickerGump::HandleRButtonUp(int, int) {
    // Cancel deletes this object, so no member may be used after it; releasing the capture needs
    // none.
    Cancel();
    MouseManager::SetCapture(nullptr);
}

void CStringPickerGump::HandleMouseTick() {
    ResolveClickOrDrag(drag);
}

// Runs after the box has changed its frame, so frame 0 means the ticked box was clicked again.
// With frames 0, 1, 0 a click on the third gives 0, 1, 1, and the loop leaves 0, 0, 1.
void CStringPickerGump::HandleChildChanged(CGump* child) {
    const auto found = std::find(boxes.begin(), boxes.end(), child);
    if (found == boxes.end()) {
        return;
    }
    CButtonGump* box = *found;
    if (box->curFrame == 0) {
        box->curFrame = 1; // a ticked box stays ticked
        return;
    }
    for (CButtonGump* other : boxes) {
        if (other != box) {
            other->curFrame = 0;
        }
    }
}

int CStringPickerGump::TickedIndex() const {
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->curFrame != 0) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

void CStringPickerGump::Choose() {
    const int index = TickedIndex();
    if (index == 0) {
        // Made modal over the picker, so that it can be answered; the picker is modal again after.
        CGumpManager::OpenMessageGump(kNothingTickedText, nullptr, false, false, false);
        return;
    }
    // With the second box ticked the index is 2 and the graphic is graphics[1]. The members are
    // read for the packet before the object is deleted.
    SendChoice(serial, menuId, index, graphics[static_cast<size_t>(index - 1)]);
    delete this;
}

void CStringPickerGump::Cancel() {
    SendChoice(serial, menuId, 0, 0);
    delete this;
}

void StringPickerCancelCallback(CGump* picker) {
    if (CStringPickerGump* p = AsPicker(picker)) {
        p->Cancel();
    }
}

void StringPickerChooseCallback(CGump* picker) {
    if (CStringPickerGump* p = AsPicker(picker)) {
        p->Choose();
    }
}
