/*
 * Turns mouse input on the profession window's widgets into integer codes sent to a NotifyTarget,
 * mostly on button release. Sliders take a longer path: a dragged thumb reports its x to its
 * slider, which turns it into a value and notifies its group; the group rebalances the values,
 * places the thumbs again and then tells its own target. Placing a thumb sends no notification, so
 * this path doesn't loop. Groups find the moved slider by its code, so the codes within one group
 * must differ.
 */
#include "screens/CreationWidgets.h"

#include "gump/CGumpManager.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "render/GumpArt.h"
#include "screens/LoginScreenButtons.h"
#include "screens/ProfessionData.h"
#include "screens/ProfessionGump.h"

#include <algorithm>
#include <numeric>

namespace {

// The slider track: a left end, three middle pieces and a right end; the thumb.
constexpr int kTrackLeftArt = 213;
constexpr int kTrackMiddleArt = 214;
constexpr int kTrackRightArt = 215;
constexpr int kThumbArt = 216;
// Keeps the thumb's left edge this far short of the track's right end.
constexpr int kThumbRightMargin = 5;
// Where a simple button's frame shows its art.
constexpr int kSimpleArtX = 10;
constexpr int kSimpleArtY = 7;
// The profession button: its frame art and where the record's picture sits on it.
constexpr int kProfessionButtonArt = 1417;
constexpr int kProfessionPictureX = 9;
constexpr int kProfessionPictureY = 8;
constexpr int kCustomArt = 5504;
constexpr int kCustomPressedArt = 5506;
// The skill list's text area insets.
constexpr int kListTextLeft = 20;
constexpr int kListTextTop = 10;
constexpr int kListTextRightInset = 20;
constexpr int kListTextBottomInset = 25;
// The picker lines.
constexpr int kPickerWidth = 105;
constexpr int kPickerHeight = 25;
constexpr int kPickerMaximum = 30;
constexpr int kPickerFont = 1;
constexpr int kPickerHue = 902;
constexpr int kPickerHoverHue = 696;
constexpr int kPickerSelectedHue = 35;

void DrawFrameToScreen(CGump* g, const Rect& clip) {
    Bitmap16* picture = g->Frame(0);
    if (!picture) {
        return;
    }
    const Rect r = g->ScreenRect();
    BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
}

// The left and top edges count as inside, the right and bottom ones don't: with a width of 100, x
// runs from 0 to 99.
bool InsideFrame(const CGump* g, int x, int y) {
    return x >= 0 && y >= 0 && x < g->width && y < g->height;
}

} // namespace

// ---- SimpleButton ----

SimpleButton::SimpleButton() {
    gumpName = "Simple button";
}

SimpleButton::SimpleButton(int normal, int hoverA, int pressedA, NotifyTarget* t, int c)
    : CGump(0, 0, nullptr, nullptr, 1, GumpArtWidth(static_cast<uint32_t>(normal)),
            GumpArtHeight(static_cast<uint32_t>(normal))),
      normalArt(normal), hoverArt(hoverA), pressedArt(pressedA), target(t), code(c) {
    gumpName = "Simple button";
    // Art without a size still gets a frame of 1 by 1.
    CreateFrame(0, std::max(width, 1), std::max(height, 1));
}

int SimpleButton::CurrentArt() const {
    // Pressed wins over hover, so a held button keeps its pressed art while the mouse moves over
    // it.
    return pressed ? pressedArt : hover ? hoverArt : normalArt;
}

void SimpleButton::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    if (const Bitmap16* art = GumpArtPicture(CurrentArt())) {
        const Rect r = ScreenRect();
        BlitToGumpScreen(SpanCopyOpaque, *art, r.left, r.top, clip);
    }
}

bool SimpleButton::HitTest(int px, int py) {
    return visible && px > 0 && py > 0 && px < width && py < height;
}

void SimpleButton::HandleLButtonDown(int, int) {
    pressed = 1;
    Render();
}

void SimpleButton::HandleLButtonUp(int, int) {
    pressed = 0;
    MouseManager::ReleaseCaptureOf(this);
    Render();
    // The target comes last: the capture is released and the art is back to normal, and nothing
    // here touches the button afterwards.
    if (target) {
        target->Notify(code);
    }
}

void SimpleButton::HandleMouseMove(int, int) {
    // No Render is needed, because Draw picks the art for the current state each time.
    hover = 1;
}

void SimpleButton::HandleMouseMoveAway() {
    hover = 0;
}

void SimpleButton::Render() {
    if (Bitmap16* picture = Frame(0)) {
        picture->Fill(0);
        DrawGumpArtInto(CurrentArt(), kSimpleArtX, kSimpleArtY, *picture);
    }
}

// ---- SliderThumbGump ----

SliderThumbGump::SliderThumbGump(SliderGump* owner)
    : CGump(0, 0, nullptr, nullptr, 1, std::max(1, GumpArtWidth(kThumbArt)),
            std::max(1, GumpArtHeight(kThumbArt))),
      slider(owner) {
    gumpName = "slidergump";
    Bitmap16* picture = CreateFrame(0, width, height);
    DrawGumpArtInto(kThumbArt, 0, 0, *picture);
}

void SliderThumbGump::Draw(const Rect& clip) {
    if (visible) {
        DrawFrameToScreen(this, clip);
    }
}

bool SliderThumbGump::HitTest(int px, int py) {
    return visible && HitTestFirstFramePixel(this, px, py);
}

void SliderThumbGump::HandleLButtonDown(int px, int) {
    dragging = 1;
    // Remembers which point of the thumb was grabbed, so that the thumb doesn't jump to the mouse
    // on the first move.
    grabX = px;
    // With the capture the drag goes on when the mouse leaves the small thumb.
    MouseManager::SetCapture(this);
}

void SliderThumbGump::HandleLButtonUp(int, int) {
    dragging = 0;
    MouseManager::ReleaseCaptureOf(this);
    if (Bitmap16* picture = Frame(0)) {
        picture->Fill(0);
        DrawGumpArtInto(kThumbArt, 0, 0, *picture);
    }
}

void SliderThumbGump::HandleMouseDrag(int px, int) {
    if (!dragging || !slider) {
        return;
    }
    const int right = std::max(0, slider->width - kThumbRightMargin);
    // px counts from the thumb's own left edge, so px - grabX is the distance to move. A thumb at
    // x 40, grabbed at 3 and now dragged to 8, goes to 45.
    const int nx = std::clamp(x + px - grabX, 0, right);
    if (nx != x) {
        Move(nx - x, 0, false);
        // Sent after the move, since the group may place this thumb again while it balances.
        slider->Notify(nx);
    }
}

// ---- SliderGump ----

SliderGump::SliderGump()
    : CGump(0, 0, nullptr, nullptr, 1,
            std::max(1, GumpArtWidth(kTrackLeftArt) + 3 * GumpArtWidth(kTrackMiddleArt) +
                            GumpArtWidth(kTrackRightArt)),
            std::max(1, GumpArtHeight(kTrackMiddleArt))) {
    gumpName = "slidergump";
    CreateFrame(0, width, height);
    RenderTrack();
    // The thumb starts at x 0, which fits the starting value 0 and minimum 0. Code that later sets
    // min, max or value directly must call PlaceThumb, as nothing else follows such a change.
    thumb = new SliderThumbGump(this);
    CGumpManager::AddGump(thumb, this);
}

void SliderGump::RenderTrack() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    const int left = GumpArtWidth(kTrackLeftArt);
    const int middle = GumpArtWidth(kTrackMiddleArt);
    DrawGumpArtInto(kTrackLeftArt, 0, 0, *picture);
    for (int k = 0; k < 3; ++k) {
        // Left end, three middles, right end: the same sum that gives the width in the
        // constructor, so both must change together.
        DrawGumpArtInto(kTrackMiddleArt, left + k * middle, 0, *picture);
    }
    DrawGumpArtInto(kTrackRightArt, left + 3 * middle, 0, *picture);
}

void SliderGump::Draw(const Rect& clip) {
    if (!visible) {
        return;
    }
    DrawFrameToScreen(this, clip);
    DrawChildren(clip, "SliderGump::Draw");
}

bool SliderGump::HitTest(int px, int py) {
    // The bounds are tested first, so the pixel test gets only points on the frame.
    return visible && InsideFrame(this, px, py) && HitTestFirstFramePixel(this, px, py);
}

void SliderGump::HandleLButtonDown(int, int) {
    // The track gives the mouse back at once; a click beside the thumb doesn't change the value.
    MouseManager::ReleaseCaptureOf(this);
}

void SliderGump::HandleLButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
}

void SliderGump::OnThumbMoved(int thumbX) {
    const int range = max - min;
    // Scales 0 to 96 onto min to max. With limits 0 and 100, x 48 gives 4800 / 96 = 50. The track
    // may let the thumb go past 96, and the clamp holds the value at max there.
    value = std::clamp(min + thumbX * range / kThumbTravel, min, max);
    if (group) {
        group->Notify(code);
    }
}

// The reverse of OnThumbMoved, also rounded down, so a thumb may settle a pixel lower: x 50 gives
// the value 52, which places it at 49. The value is what counts. Equal limits put the thumb at 0
// and avoid a division by zero.
void SliderGump::PlaceThumb() {
    if (!thumb) {
        return;
    }
    const int range = max - min;
    const int nx = range > 0 ? (value - min) * kThumbTravel / range : 0;
    thumb->Move(nx - thumb->x, 0, false);
}

// ---- SliderGroup ----

SliderGroup::SliderGroup(int t, NotifyTarget* notified, int c)
    : total(t), fillTotal(t), notifyCode(c), target(notified) {}

// The group keeps a plain pointer and deletes nothing, so a slider must stay alive as long as its
// group can be notified.
void SliderGroup::Add(SliderGump* slider) {
    sliders.push_back(slider);
    slider->group = this;
}

int SliderGroup::Sum() const {
    int sum = 0;
    for (const SliderGump* s : sliders) {
        sum += s->value;
    }
    return sum;
}

void SliderGroup::Notify(int sliderCode) {
    SliderGump* moved = nullptr;
    for (SliderGump* s : sliders) {
        if (s->code == sliderCode) {
            moved = s;
        }
    }
    if (!moved) {
        return;
    }
    // Balancing comes before the target is told, so the target reads values that are already
    // adjusted.
    BalanceSliderGroup(*this, moved);
    if (target) {
        target->Notify(notifyCode);
    }
    movedCode = sliderCode;
}

void BalanceSliderValues(std::vector<int>& v, size_t moved, int m, int M, int total) {
    // The values stay untouched if there is no second slider to take the difference, the index is
    // out of range, or the limits are reversed, which std::clamp doesn't allow.
    if (v.size() < 2 || moved >= v.size() || m > M) {
        return;
    }
    std::vector<size_t> others;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i != moved) {
            others.push_back(i);
        }
    }
    // 1. Two halving passes over the first two other sliders.
    for (int pass = 0; pass < 2; ++pass) {
        const int sum = std::accumulate(v.begin(), v.end(), 0);
        const size_t A = others[0];
        // With one other slider, A and B are the same and each pass takes off just half of the
        // excess: 8 too many becomes 4, then 2, and step 3 removes the rest.
        const size_t B = others.size() > 1 ? others[1] : others[0];
        const int a = v[A];
        const int b = v[B];
        const int excess = sum - total;
        if (excess == 0) {
            continue;
        }
        // A negative excess is a shortage, and subtracting it raises the values. Division rounds
        // toward zero, so -5 splits into -2 and -3 and no unit is lost.
        int half = excess / 2;
        int rest = excess - half;
        // What one slider can't give is passed to the other. With limits 10 to 60, a total of 80
        // and values 60, 12, 20, the excess 12 splits into 6 and 6. The second value would fall to
        // 6, so the split becomes 2 and 10, giving 60, 10, 10.
        if (a - half < m) {
            const int shortfall = m - (a - half);
            half -= shortfall;
            rest += shortfall;
        }
        if (b - rest < m) {
            const int shortfall = m - (b - rest);
            rest -= shortfall;
            half += shortfall;
        }
        if (a - half > M) {
            const int over = (a - half) - M;
            half += over;
            rest -= over;
        }
        if (b - rest > M) {
            const int over = (b - rest) - M;
            rest += over;
            half -= over;
        }
        v[A] = std::clamp(a - half, m, M);
        if (B != A) {
            v[B] = std::clamp(b - rest, m, M);
        }
    }
    // 2. A deficit goes whole to the first other slider with room for it.
    int sum = std::accumulate(v.begin(), v.end(), 0);
    if (sum < total) {
        const int deficit = total - sum;
        for (size_t i : others) {
            // Reaches sliders beyond the first two. With a maximum of 50, a total of 130 and
            // values 0, 49, 48, 20, the passes fill two sliders to 50. The missing 10 then goes to
            // the last, making it 30.
            if (M - v[i] >= deficit) {
                v[i] += deficit;
                break;
            }
        }
    }
    // 3. Settling: whatever the earlier values were, every value ends inside the limits and the
    // total is reached when the limits allow it; the others take the difference first.
    for (int& x : v) {
        x = std::clamp(x, m, M);
    }
    sum = std::accumulate(v.begin(), v.end(), 0);
    for (size_t i : others) {
        if (sum == total) {
            break;
        }
        const int want = std::clamp(v[i] + (total - sum), m, M);
        sum += want - v[i];
        v[i] = want;
    }
    // The moved value gives way when the others are at their limits. With limits 10 to 50 and a
    // total of 80, moving one of two sliders to 20 takes the other to 50, so the moved one becomes
    // 30. A total beyond all limits stays unreached.
    if (sum != total) {
        const int want = std::clamp(v[moved] + (total - sum), m, M);
        v[moved] = want;
    }
}

void BalanceSliderGroup(SliderGroup& group, SliderGump* moved) {
    if (group.sliders.empty()) {
        return;
    }
    std::vector<int> values;
    // Stays 0 if moved is not in the group; the first slider is then treated as the moved one.
    size_t movedIndex = 0;
    for (size_t i = 0; i < group.sliders.size(); ++i) {
        values.push_back(group.sliders[i]->value);
        if (group.sliders[i] == moved) {
            movedIndex = i;
        }
    }
    // The first slider's limits are applied to the whole group, so its sliders should share the
    // same min and max.
    const int m = group.sliders[0]->min;
    const int M = group.sliders[0]->max;
    BalanceSliderValues(values, movedIndex, m, M, group.total);
    for (size_t i = 0; i < group.sliders.size(); ++i) {
        group.sliders[i]->value = values[i];
        group.sliders[i]->PlaceThumb();
    }
}

// ---- ProfessionButton ----

ProfessionButton::ProfessionButton(const ProfessionRecord* r, ProfessionGump* o)
    : CGump(0, 0, nullptr, nullptr, 1, std::max(1, GumpArtWidth(kProfessionButtonArt)),
            std::max(1, GumpArtHeight(kProfessionButtonArt))),
      record(r), owner(o) {
    gumpName = "profession button";
    CreateFrame(0, width, height);
    Render();
}

void ProfessionButton::Render() {
    Bitmap16* picture = Frame(0);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    DrawGumpArtInto(kProfessionButtonArt, 0, 0, *picture);
    // A record's pressed picture is the one right after its normal art; the custom button has its
    // own pair, two apart.
    const int art = record ? record->Gump + (pressed ? 1 : 0) : (pressed ? kCustomPressedArt : kCustomArt);
    DrawGumpArtInto(art, kProfessionPictureX, kProfessionPictureY, *picture);
}

void ProfessionButton::Draw(const Rect& clip) {
    if (visible) {
        DrawFrameToScreen(this, clip);
    }
}

bool ProfessionButton::HitTest(int px, int py) {
    return visible && InsideFrame(this, px, py);
}

void ProfessionButton::HandleLButtonDown(int, int) {
    pressed = 1;
    Render();
}

void ProfessionButton::HandleLButtonUp(int, int) {
    pressed = 0;
    MouseManager::ReleaseCaptureOf(this);
    Render();
    if (owner) {
        owner->ChooseNode(this); // deletes this button
    }
}

// ---- ProfessionList ----

ProfessionList::ProfessionList(CGump* owner, int backgroundArt, int w, int h)
    : CScrollChoiceGump(owner, backgroundArt, 0, 0, w, h, nullptr, false, false) {
    // Insets the text area within the background: a list 200 wide and 300 high has its text from x
    // 20 to 180 and y 10 to 275.
    table.listLeft = kListTextLeft;
    table.listTop = kListTextTop;
    table.listRight = w - kListTextRightInset;
    table.listBottom = h - kListTextBottomInset;
}

void ProfessionList::Draw(const Rect& clip) {
    if (visible) {
        CScrollChoiceGump::Draw(clip);
    }
}

int ProfessionList::EntryIdOfRow(int row) const {
    return row >= 0 && row < table.count ? table.ids[row] : -1;
}

void ProfessionList::HandleChoose(int px, int py) {
    if (px < table.listLeft || px > table.listRight || py < table.listTop || py > table.listBottom) {
        return;
    }
    const int lineHeight = std::max(1, RowHeight());
    // The line under the mouse counts from the first visible row. With rows 20 high and topIndex
    // 4, a click at y 55 gives 45 / 20 = 2, so row 6.
    const int row = (py - table.listTop) / lineHeight + table.topIndex;
    // A click below the last entry leaves the list open and reports nothing.
    if (row < 0 || row >= table.count) {
        return;
    }
    // The list is hidden and the row stored before the report, so the target can read chosenRow
    // and pass it to EntryIdOfRow.
    visible = 0;
    chosenRow = row;
    if (target) {
        target->Notify(code);
    }
}

// ---- SkillPickerLine ----

SkillPickerLine::SkillPickerLine(int px, int py, NotifyTarget* t, int c)
    : CSelectableLineGump(px, py, nullptr, kPickerWidth, kPickerHeight, CInputControlGump::kKindText,
                          kPickerMaximum, kPickerFont, kPickerHue, false, false, false),
      target(t), code(c) {
    hoverHue = kPickerHoverHue;
    highlightHue = kPickerSelectedHue;
    toolTipId = -1;
    // Starts hidden; whoever uses the line must show it.
    visible = 0;
}

// The press is swallowed on purpose here, as the line reports on release.
void SkillPickerLine::HandleLButtonDown(int, int) {}

void SkillPickerLine::HandleLButtonUp(int, int) {
    MouseManager::ReleaseCaptureOf(this);
    if (target) {
        target->Notify(code);
    }
}
