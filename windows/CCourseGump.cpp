/*
 * Draws a map item's course of pins over a chart picture and turns mouse input into edits of that
 * course. An edit goes out through SendPlot and is also made on the item's own pin list with
 * EditPins, then RenderMap draws frame 0 again from that list. A press sets clickState, and
 * HandleMouseDrag, HandleMouseTick or HandleLButtonUp later decides whether it was a click, a pin
 * drag or a window move. During a pin drag the pin is out of the list, and rubber bands are drawn
 * over frame 0 and wiped from a backup copy of it. Editing starts and ends in SetEditing, not in
 * the toggle button's callback.
 */
#include "windows/CCourseGump.h"

#include "app/CDHDCache.h"
#include "app/CMMF.h"
#include "app/KVReport.h"
#include "app/MemoryManager.h"
#include "app/ShellState.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/FramedBackground.h"
#include "gump/MouseManager.h"
#include "net/BookBuilders.h"
#include "net/LoginBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "windows/CourseChart.h"
#include "windows/SharedWindowHandlers.h"
#include "world/CObj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kDensityFile = "mrizedop.rle";
constexpr int kFrameBase = 5170;
constexpr int kPinArt = 5020;
constexpr int kClearArt = 5018;
constexpr int kEditOffArt = 5016;
constexpr int kEditOnArt = 5017;
constexpr int kRampHue = 348;
constexpr uint16_t kLineColour = 0x7FFF;
constexpr int kNumberFont = 3;
constexpr int kNumberHue = 0;
constexpr int kNumberStep = 16;
constexpr int kNumberRise = 5;
// Chart size around the map area for the density art; the corner art's place.
constexpr int kExtraWidth = 44;
constexpr int kExtraHeight = 61;
constexpr int kCornerRight = 26;
constexpr int kCornerBottom = 34;
constexpr int kClearOffsetX = 55;
constexpr int kClearFromBottom = 24;
constexpr int kToggleOffsetX = 70;
constexpr int kToggleY = 5;
constexpr int kMinimisedWidth = 40;
constexpr int kMinimisedHeight = 20;
constexpr uint16_t kMinimisedFill = 0x1414;
constexpr int kMinimisedFrame = 1;
// Reach of a line, and the widening of its box for the insert marker.
constexpr int kReach = 10;
constexpr int kBoxWidening = 9;
constexpr int kDragSlopX = 4;
constexpr int kDragSlopY = 5;

// The same numbers go into the packet and into EditPins, so both sides must keep reading them
// alike.
enum Command { kAppend = 1, kInsert = 2, kMove = 3, kRemove = 4, kClearAll = 5, kToggleEdit = 6 };

CourseGumpHooks courseHooks;

// Rounds the square root down. The floating-point root is a first guess, and the two loops correct
// it by whole steps in either direction: 50 gives 7, because 49 fits and 64 does not. Zero and
// negative input give 0.
int ISqrt(int64_t v) {
    if (v <= 0) {
        return 0;
    }
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) {
        --r;
    }
    while ((r + 1) * (r + 1) <= v) {
        ++r;
    }
    return static_cast<int>(r);
}

uint32_t DoubleClickTime() {
    const SharedHandlerHooks& shared = GetSharedHandlerHooks();
    return shared.doubleClickTime ? shared.doubleClickTime() : platform::DoubleClickTime();
}

CCourseGump* ChartOf(CGump* g) {
    return g && g->IsCourseGump() ? static_cast<CCourseGump*>(g) : nullptr;
}

// Clears both the server's copy and the local list, since the redraw reads the local list.
void ClearPressed(CGump* parent) {
    if (CCourseGump* c = ChartOf(parent)) {
        c->SendPlot(kClearAll, 0, 0, 0);
        c->MapObject()->EditPins(kClearAll, 0, 0, 0);
        c->RenderMap();
    }
}

// Sends the request and leaves the editing flag alone; the flag changes when SetEditing is called.
void TogglePressed(CGump* parent) {
    if (CCourseGump* c = ChartOf(parent)) {
        c->SendPlot(kToggleEdit, 0, 0, 0);
    }
}

} // namespace

CourseGumpHooks& GetCourseGumpHooks() {
    return courseHooks;
}

void ResetCourseGumpHooks() {
    courseHooks = CourseGumpHooks{};
}

// For the density art the window size is derived from the map area: a 200 by 200 area gives a
// window of 244 by 261, which leaves room for the frame around it. Other arts give the window
// their own size, whatever the map area is. Negative map sizes are taken as 0.
CCourseGump::CCourseGump(int px, int py, int gumpArtId, CMapObj* mapObj, int x1, int y1, int x2, int y2,
                         int mapW, int mapH)
    : CGump(px, py, nullptr, mapObj, 2, 0, 0), chart(mapObj), worldX1(x1), worldY1(y1), worldX2(x2),
      worldY2(y2), mapWidth(std::max(mapW, 0)), mapHeight(std::max(mapH, 0)), artId(gumpArtId) {
    gumpName = "Course gump";
    if (chart && chart->IsMapItem()) {
        chart->pCourseGump = this;
    }
    if (artId == kDensityArt) {
        width = mapWidth + kExtraWidth;
        height = mapHeight + kExtraHeight;
    } else {
        GetGumpArtSize(static_cast<uint32_t>(artId), &width, &height);
    }
    pitch = width;
    miniWidth = kMinimisedWidth;
    miniHeight = kMinimisedHeight;
    CreateFrame(0, width, height);
    CreateFrame(kMinimisedFrame, kMinimisedWidth, kMinimisedHeight)->Fill(kMinimisedFill);
    // The backup must have the size of frame 0, because rubber bands are wiped by copying the
    // pixels of the same line back from it.
    backup.Resize(static_cast<uint16_t>(width), static_cast<uint16_t>(height));

    pClear = new CButtonGump(width / 2 - kClearOffsetX, height - kClearFromBottom, this,
                             static_cast<int>(ButtonMode::Push), 0, ClearPressed, kClearArt, kClearArt, 0);
    // Hidden until SetEditing allows editing, because the clear button's callback does not check
    // the editing flag itself.
    pClear->visible = 0;
    CGumpManager::AddGump(pClear, this);
    pToggle =
        new CButtonGump(width / 2 - kToggleOffsetX, kToggleY, this, static_cast<int>(ButtonMode::Toggle), 0,
                        TogglePressed, kEditOffArt, kEditOnArt, 0);
    CGumpManager::AddGump(pToggle, this);
    RenderMap();
}

CCourseGump::~CCourseGump() {
    // A window closed while editing is on sends the toggle once more, so that editing does not
    // stay on without a window. This is skipped when the client is quitting.
    if (editing && !quitting) {
        SendPlot(kToggleEdit, 0, 0, 0);
    }
    // The map item may have been deleted before its window, so it is checked for life before it is
    // read. The link is cleared only if it still points here; another window may have taken it
    // over.
    if (chart && CValidatedObject::IsLive(chart) && chart->pCourseGump == this) {
        chart->pCourseGump = nullptr;
    }
}

void CCourseGump::SendPlot(int command, int index, int x, int y) {
    if (!chart) {
        return;
    }
    // The index is cut to one byte and the coordinates to 16 bits, so callers pass window points
    // that lie inside these ranges.
    uint8_t packet[kMapPlotLength];
    BuildMapPlotPacket(packet, chart->serial, static_cast<uint8_t>(command), static_cast<uint8_t>(index),
                       static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    if (courseHooks.send) {
        courseHooks.send(ConstPacketSpan(packet, sizeof packet));
    } else {
        SendOnClientSock(PacketSpan(packet, sizeof packet));
    }
}

// Takes over the new state and shows it in both buttons. The toggle's x is worked out from the
// window width, not from its present x, so repeated calls do not make it drift. With an off art 60
// wide and an on art 80 wide it stands 10 pixels further left while on.
void CCourseGump::SetEditing(bool allowed) {
    editing = allowed ? 1 : 0;
    pToggle->curFrame = editing;
    // The toggle is centred again for the width of its new art.
    pToggle->x = width / 2 - GumpArtWidth(editing ? kEditOnArt : kEditOffArt) / 2 - kToggleOffsetX +
                 GumpArtWidth(kEditOffArt) / 2;
    pClear->visible = editing;
    if (!editing) {
        // HandleMouseMove shows the marker during editing, so it must go before the redraw below.
        markerShown = false;
    }
    RenderMap();
}

// Fills the background of frame 0. An art other than the density art is a finished picture and is
// copied as it is; the density chart is built from the file's counts for the world rectangle,
// scaled to the map area.
void CCourseGump::DrawChart(Bitmap16& frame) {
    if (artId != kDensityArt) {
        DrawGumpArt(SpanCopyOpaque, static_cast<uint32_t>(artId), 0, 0, frame.Pixels(), width, height);
        return;
    }
    DrawFramedBackground(kFrameBase, frame, 1);
    const std::string path = (std::filesystem::path(CDHDCache::getHDFolder()) / kDensityFile).string();
    CMMF file(path.c_str());
    if (!file.open()) {
        return; // the chart keeps its frame; the mapping reported why
    }
    const DensityCounts d =
        CountDensity(file.getBase(), file.getSize(), worldX1, worldY1, worldX2, worldY2, mapWidth, mapHeight);
    file.close();
    uint16_t ramp[32];
    const HueRecord& hue = HueManager::Record(kRampHue);
    for (int i = 0; i < 32; ++i) {
        const uint16_t c = hue.colors[i];
        // The hue colours have 5 bits per channel. For a 565 surface red and green move up one bit
        // and blue stays, which leaves the lowest green bit 0: 0x7FFF becomes 0xFFDF.
        ramp[i] = GraphicManager::Use565() ? static_cast<uint16_t>(((c & 0x7FE0) << 1) | (c & 0x1F)) : c;
    }
    for (int row = 0; row < d.height; ++row) {
        if (kMapY + row >= height) {
            break;
        }
        for (int col = 0; col < d.width && kMapX + col < width; ++col) {
            const uint8_t k = d.counts[static_cast<size_t>(row) * d.width + col];
            // A cell with a count of 0 is left unpainted, so the background drawn before shows
            // through.
            if (k != 0) {
                frame.At(kMapX + col, kMapY + row) = DensityColour(ramp, k, d.highest);
            }
        }
    }
}

// Centres the pin art on the point and writes the number to its left. The text starts 16 pixels
// further left for each digit, so "7" begins 16 pixels before the point and "12" begins 32 before
// it.
void CCourseGump::DrawPinArt(Bitmap16& frame, int px, int py, int number) {
    const int w = GumpArtWidth(kPinArt);
    const int h = GumpArtHeight(kPinArt);
    DrawGumpArt(SpanCopyOpaque, kPinArt, px - w / 2, py - h / 2, frame.Pixels(), width, height);
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    const int digits = static_cast<int>(std::char_traits<char>::length(text));
    int tw = 0;
    int th = 0;
    int baseline = 0;
    FontManager::GetStringInfo(kNumberFont, text, tw, th, baseline);
    const Rect clip{0, 0, width, height};
    FontManager::DrawString(px - kNumberStep * digits, py - kNumberRise + baseline, kNumberFont, kNumberHue,
                            text, frame.Pixels(), width, clip);
}

void CCourseGump::DrawPins(Bitmap16& frame) {
    // Lines first, then the pins over them.
    int i = 0;
    // Stops at the last pin, which has no next one: n pins give n - 1 lines, and line i joins pins
    // i and i + 1. The hidden line is skipped but still counted, so the numbering holds.
    for (const ChartPin* p = chart ? chart->pPins : nullptr; p && p->next; p = p->next, ++i) {
        if (segmentHidden && i == hiddenSegment) {
            continue;
        }
        DrawLine16(static_cast<uint16_t>(p->x), static_cast<uint16_t>(p->y),
                   static_cast<uint16_t>(p->next->x), static_cast<uint16_t>(p->next->y), kLineColour, frame);
    }
    // The numbers shown start at 1, while list indices and packet indices start at 0.
    int number = 1;
    for (const ChartPin* p = chart ? chart->pPins : nullptr; p; p = p->next, ++number) {
        DrawPinArt(frame, p->x, p->y, number);
    }
    if (markerShown) {
        DrawGumpArt(SpanBlendOpaque, kPinArt, markerX - GumpArtWidth(kPinArt) / 2,
                    markerY - GumpArtHeight(kPinArt) / 2, frame.Pixels(), width, height);
    }
}

// Rebuilds frame 0 from nothing, in the order chart, course, corner art, so later layers cover
// earlier ones. With the density art this opens and counts the file again, which is why callers on
// the mouse path redraw only on a change. Rubber bands are not part of it: a drag has to copy the
// new frame to the backup afterwards.
void CCourseGump::RenderMap() {
    Bitmap16* frame = Frame(0);
    if (!frame || width <= 0 || height <= 0) {
        return;
    }
    frame->Fill(0);
    DrawChart(*frame);
    DrawPins(*frame);
    const int cw = GumpArtWidth(kDensityArt);
    const int ch = GumpArtHeight(kDensityArt);
    DrawGumpArt(SpanCopyOpaque, kDensityArt, width - kCornerRight - cw, height - kCornerBottom - ch,
                frame->Pixels(), width, height);
}

void CCourseGump::Draw(const Rect& clip) {
    DrawCurrentFrame(this, clip);
}

bool CCourseGump::HitTest(int px, int py) {
    return HitTestFramePixel(this, px, py);
}

// A pin is hit within half its art's size around its point. The loop runs on after a hit, because
// later pins are drawn over earlier ones and the topmost should be the one grabbed.
int CCourseGump::PinAtPoint(int px, int py) const {
    const int hw = GumpArtWidth(kPinArt) / 2;
    const int hh = GumpArtHeight(kPinArt) / 2;
    int found = -1;
    int i = 0;
    for (const ChartPin* p = chart ? chart->pPins : nullptr; p; p = p->next, ++i) {
        if (std::abs(px - p->x) <= hw && std::abs(py - p->y) <= hh) {
            found = i;
        }
    }
    return found;
}

// Finds the nearest line by projecting the point onto it. For a line from (0, 0) to (100, 0) the
// point (30, 4) gives along 30, back 70 and distance 4, a hit; (-5, 0) gives back 105, which is
// past the end. Whole distances from 0 to 9 count, and on a tie the earlier line stays.
int CCourseGump::SegmentNear(int cx, int cy, bool withBox) const {
    int best = kReach;
    int found = -1;
    int i = 0;
    for (const ChartPin* p = chart ? chart->pPins : nullptr; p && p->next; p = p->next, ++i) {
        const ChartPin* q = p->next;
        const int64_t dx = q->x - p->x;
        const int64_t dy = q->y - p->y;
        const int len = ISqrt(dx * dx + dy * dy);
        // Two pins on the same spot have no direction, and the divisions below would be by zero.
        if (len == 0) {
            continue;
        }
        const int64_t along = ((cx - p->x) * dx + (cy - p->y) * dy) / len;
        const int64_t back = ((q->x - cx) * dx + (q->y - cy) * dy) / len;
        if (std::abs(along) >= len || std::abs(back) >= len) {
            continue;
        }
        const int64_t distance = std::abs(dx * (cy - p->y) - dy * (cx - p->x)) / len;
        if (distance >= best) {
            continue;
        }
        if (withBox &&
            (cx < std::min(p->x, q->x) - kBoxWidening || cx > std::max(p->x, q->x) + kBoxWidening ||
             cy < std::min(p->y, q->y) - kBoxWidening || cy > std::max(p->y, q->y) + kBoxWidening)) {
            continue;
        }
        best = static_cast<int>(distance);
        found = i;
    }
    return found;
}

// A click near a line puts the new pin at the middle of that line, not at the click. Between pins
// 0 at (10, 20) and 1 at (50, 40) it goes to (30, 30) with index 1, and the old pin 1 becomes pin
// 2. Away from lines the pin is appended at the click. A full course of 50 pins is left as it is.
void CCourseGump::AddPinAt(int px, int py) {
    if (!editing || !chart || chart->pinCount >= kMaxPins) {
        return;
    }
    const int segment = SegmentNear(px, py, false);
    if (segment >= 0) {
        // SegmentNear returns an index whose pin has a next one, so p->next can be read here.
        const ChartPin* p = chart->PinAt(segment);
        const int mx = (p->x + p->next->x) / 2;
        const int my = (p->y + p->next->y) / 2;
        SendPlot(kInsert, segment + 1, mx, my);
        chart->EditPins(kInsert, segment + 1, mx, my);
    } else {
        SendPlot(kAppend, 0, px, py);
        chart->EditPins(kAppend, 0, px, py);
    }
    markerShown = false;
    RenderMap();
}

void CCourseGump::HandleLButtonDown(int px, int py) {
    pressX = px;
    pressY = py;
    pressed = 1;
    BringToFront(false);
    // clickState is 0 when idle, 1 after a first press that is still undecided, and 2 after a
    // second press that came before HandleMouseTick settled the first.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = platform::GetClock().TickCount();
    }
    // Pins can be grabbed only while editing; otherwise the drag goes to the window.
    grabbed = editing ? PinAtPoint(px, py) : -1;
}

// Takes the grabbed pin out of the local list and remembers its neighbours for the rubber bands.
// Nothing is sent yet; HandleLButtonUp sends the result. The neighbours must be read before the
// removal, which shifts the indices.
void CCourseGump::BeginPinDrag() {
    if (!chart || grabbed < 0 || !chart->PinAt(grabbed)) {
        return;
    }
    draggingPin = 1;
    clickState = 0;
    dragIndex = grabbed;
    neighbourCount = 0;
    if (grabbed > 0) {
        const ChartPin* before = chart->PinAt(grabbed - 1);
        // The pin before has index grabbed - 1, so its shown number is grabbed.
        neighbours[neighbourCount++] = {before->x, before->y, grabbed};
    }
    if (const ChartPin* after = chart->PinAt(grabbed + 1)) {
        // Its number once the grabbed pin is gone.
        neighbours[neighbourCount++] = {after->x, after->y, grabbed + 1};
    }
    chart->EditPins(kRemove, grabbed, 0, 0);
    hiddenSegment = neighbourCount == 2 ? grabbed - 1 : -1;
    segmentHidden = hiddenSegment >= 0;
    markerShown = false;
    RenderMap();
    // Copied after the redraw and before the first band, so the backup holds the picture without
    // bands.
    backup.pixels = Frame(0)->pixels;
    bandsDrawn = false;
}

// Copies the pixels under the last bands back from the backup, along the same lines from the same
// end points. It must run before frame 0 is drawn with new bands, or the old ones would stay.
void CCourseGump::EraseRubberBands() {
    if (!bandsDrawn) {
        return;
    }
    for (int i = 0; i < neighbourCount; ++i) {
        CopyLine16(static_cast<uint16_t>(bandX), static_cast<uint16_t>(bandY),
                   static_cast<uint16_t>(neighbours[i].x), static_cast<uint16_t>(neighbours[i].y), *Frame(0),
                   backup);
    }
    bandsDrawn = false;
}

void CCourseGump::DrawRubberBands(int px, int py) {
    Bitmap16& frame = *Frame(0);
    for (int i = 0; i < neighbourCount; ++i) {
        DrawBlendedLine16(static_cast<uint16_t>(px), static_cast<uint16_t>(py),
                          static_cast<uint16_t>(neighbours[i].x), static_cast<uint16_t>(neighbours[i].y),
                          frame);
    }
    // The bands end at the centres of the neighbour pins and cross their art, so these pins are
    // drawn again on top.
    for (int i = 0; i < neighbourCount; ++i) {
        DrawPinArt(frame, neighbours[i].x, neighbours[i].y, neighbours[i].number);
    }
    bandX = px;
    bandY = py;
    bandsDrawn = true;
}

void CCourseGump::HandleMouseDrag(int px, int py) {
    // Both tests come to a movement of 5 pixels or more. Setting clickState to 0 keeps the tick
    // from taking the press for a click later.
    if (pressed && (clickState == 1 || clickState == 2) &&
        (std::abs(px - pressX) > kDragSlopX || std::abs(py - pressY) >= kDragSlopY)) {
        clickState = 0;
        if (grabbed >= 0 && !draggingPin) {
            BeginPinDrag();
        } else if (grabbed < 0) {
            movingWindow = 1;
        }
    }
    if (!draggingPin) {
        if (pressed && grabbed < 0) {
            Move(px - pressX, py - pressY, true);
        }
        return;
    }
    EraseRubberBands();
    const bool inside = px >= 0 && py >= 0 && px < width && py < height;
    // Inside the window the joining line is hidden and the bands show the course with the pin.
    // Outside, the line comes back, which shows the course as it will be if the pin is dropped
    // there and removed. The backup is taken anew after each such redraw.
    if (inside) {
        if (!segmentHidden && hiddenSegment >= 0) {
            segmentHidden = true;
            RenderMap();
            backup.pixels = Frame(0)->pixels;
        }
        DrawRubberBands(px, py);
    } else if (segmentHidden) {
        segmentHidden = false;
        RenderMap();
        backup.pixels = Frame(0)->pixels;
    }
}

// Settles a first press once the double-click time has passed. A button still held begins a drag,
// and a released one was a single click, which adds a pin at the pressed point while editing. A
// new pin therefore appears with that delay.
void CCourseGump::HandleMouseTick() {
    if (clickState != 1 || platform::GetClock().TickCount() - clickTick <= DoubleClickTime()) {
        return;
    }
    clickState = 0;
    if (pressed) {
        if (grabbed >= 0) {
            BeginPinDrag();
        } else {
            movingWindow = 1;
        }
    } else if (editing) {
        AddPinAt(pressX, pressY);
    }
}

void CCourseGump::HandleLButtonUp(int px, int py) {
    pressed = 0;
    if (draggingPin) {
        EraseRubberBands();
        const bool inside = px >= 0 && py >= 0 && px < width && py < height;
        if (inside) {
            // The server is told of a move, but locally the pin was removed when the drag began,
            // so it is inserted again at its old index. A drop outside needs just the message, as
            // the local removal is already done.
            SendPlot(kMove, dragIndex, px, py);
            chart->EditPins(kInsert, dragIndex, px, py);
        } else {
            SendPlot(kRemove, dragIndex, 0, 0);
        }
        draggingPin = 0;
        grabbed = -1;
        dragIndex = -1;
        hiddenSegment = -1;
        segmentHidden = false;
        neighbourCount = 0;
        RenderMap();
    } else if (clickState == 2) {
        clickState = 0;
    }
    movingWindow = 0;
    MouseManager::SetCapture(nullptr);
}

void CCourseGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

// The marker shows the midpoint where a click would insert a pin, and it is hidden over an
// existing pin and when the course is full.
void CCourseGump::HandleMouseMove(int px, int py) {
    RestoreDefaultCursor(0);
    if (!editing || !chart || chart->pinCount >= kMaxPins) {
        if (markerShown) {
            markerShown = false;
            RenderMap();
        }
        return;
    }
    bool show = false;
    int mx = 0;
    int my = 0;
    if (PinAtPoint(px, py) < 0) {
        const int segment = SegmentNear(px, py, true);
        if (segment >= 0) {
            const ChartPin* p = chart->PinAt(segment);
            show = true;
            mx = (p->x + p->next->x) / 2;
            my = (p->y + p->next->y) / 2;
        }
    }
    // Redraws only when the marker appears, vanishes or moves to another midpoint, as a full
    // redraw for each mouse move would be costly.
    if (show != markerShown || (show && (mx != markerX || my != markerY))) {
        markerShown = show;
        markerX = mx;
        markerY = my;
        RenderMap();
    }
}

// A map item has one chart window, so an open one is deleted first; its destructor also ends
// editing if that was on. The new window is linked at the top level and returned.
CCourseGump* OpenCourseMap(CObj* mapItem, int gumpArtId, int x1, int y1, int x2, int y2, int mapWidth,
                           int mapHeight) {
    if (!mapItem || !mapItem->IsMapItem() || gumpArtId < CCourseGump::kDensityArt) {
        return nullptr;
    }
    auto* chart = static_cast<CMapObj*>(mapItem);
    if (chart->pCourseGump && IsLiveGump(chart->pCourseGump)) {
        delete chart->pCourseGump;
    }
    auto* window = new CCourseGump(0, 0, gumpArtId, chart, x1, y1, x2, y2, mapWidth, mapHeight);
    CGumpManager::AddGump(window, nullptr);
    return window;
}
