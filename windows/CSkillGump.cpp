/*
 * Shows the player's skills as a scrolling list of named groups that can be folded, renamed, added
 * and deleted, with skills dragged between them. Lines() flattens the shared skill and group
 * tables into header and skill lines; drawing, hit testing and scrolling all index that list, so
 * their row loops must agree. The first row shown is remembered by group and skill, not by number.
 * A press is recorded by HandleLButtonDown, HandleMouseDrag and HandleMouseTick settle whether it
 * is a drag or a click, and HandleLButtonUp completes it. Changes to the list end in RefreshList,
 * which repaints frame 0 and rebuilds the buttons of the rows shown.
 */
#include "windows/CSkillGump.h"

#include "app/KVReport.h"
#include "gump/CButtonGump.h"
#include "gump/CGumpManager.h"
#include "gump/CInputControlGump.h"
#include "gump/CResizeGump.h"
#include "gump/CThumbGump.h"
#include "gump/CToggleControlGump.h"
#include "gump/Desktop.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "net/ActionBuilders.h"
#include "net/LoginBuilders.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "windows/MinimizedWindows.h"
#include "windows/ScrollBackground.h"
#include "windows/SharedWindowHandlers.h"
#include "windows/SkillGroups.h"
#include "world/CPlayerMobile.h"
#include "world/SkillValues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The window made last. The constructor sets it, and the destructor clears it only when it still
// points to the window being destroyed.
CSkillGump* pSkillGump = nullptr;
// The skill number of the last use request sent from this window, -1 before the first one.
int LastUsedSkill = -1;

namespace {

constexpr const char* kSkillGumpName = "skill gump";
constexpr const char* kStateButtonName = "Simple button";

// Art.
constexpr int kWideBackgroundArt = 8000;
constexpr int kBackgroundArt = 2080;
// Taken when the wide art has no width. The constructor rounds it up to a multiple of 8, so 345
// gives a window 352 wide.
constexpr int kBackgroundWidth = 345;
constexpr int kMiddlePieces = 2;
constexpr int kLineUpArt = 2084;
constexpr int kLineDownArt = 2085;
constexpr int kOpenArrowArt = 2086;
constexpr int kClosedArrowArt = 2087;
constexpr int kThumbArt = 2088;
constexpr int kDividerArt = 2091;
constexpr int kMinimiseArt = 2093;
constexpr int kResizeGripArt = 2094;
constexpr int kResizeGripHoverArt = 2095;
constexpr int kHeadingArt = 2100;
constexpr int kHeaderRuleArt = 2101;
constexpr int kTotalLabelArt = 2102;
constexpr int kUseButtonArt = 2103;
constexpr int kUseButtonHoverArt = 2104;
constexpr int kSmallFormArt = 2105;
constexpr int kNewGroupArt = 2106;
constexpr int kBoxOffArt = 210;
constexpr int kBoxOnArt = 211;
// Indexed by lock state 0, 1 or 2; SkillStateButton::StateArt maps any other state to the first
// picture.
constexpr int kLockArts[3] = {2436, 2438, 2092};

// Frames and size.
constexpr int kWindowFrame = 0;
constexpr int kSmallFormFrame = 1;
constexpr int kInitialHeight = 300;

// The list.
constexpr int kListLeft = 30;
constexpr int kListRight = 253;
constexpr int kListTop = 76;
// Subtracted with the grip's height to give listBottom, in the constructor and again in Resize. No
// row is drawn or hit unless it ends at or above that line.
constexpr int kListBottomAboveGrip = 70;
constexpr int kArrowX = 28;
constexpr int kArrowClickRight = 48;
constexpr int kHeaderTextX = 44;
// Added to the name's width from kListLeft, not from the text's start at kHeaderTextX. A name 60
// wide is hit up to 30 + 60 + 50 = 140, which is 36 past the end of its text at 104.
constexpr int kHeaderHitExtra = 50;
constexpr int kSkillTextX = 50;
constexpr int kWideClickExtra = 30;
constexpr int kValueEndFromRight = 74;
constexpr int kRuleRight = 255;
constexpr int kHeaderFont = 6;
constexpr int kHeaderHue = 0;
constexpr int kSkillFont = 9;
constexpr int kSkillHue = 648;
constexpr int kTotalFont = 3;
constexpr int kTotalHue = 101;
constexpr int kTotalFromRight = 110;
constexpr int kTotalFromBottom = 42;
// The fill behind the selected group and the drop group: RGB (169, 152, 99) in 5:5:5.
constexpr uint16_t kSelectionColour = ((169 >> 3) << 10) | ((152 >> 3) << 5) | (99 >> 3);

// The drawing, from the minimise bar's (h2093) and the grip's (h2094) heights.
constexpr int kHeadingX = 118;
constexpr int kHeadingBelowBar = 10;
constexpr int kTotalLabelX = 30;
constexpr int kTotalLabelAboveGrip = 56;
constexpr int kDividerX = 30;
constexpr int kDividerBelowBar = 36;
constexpr int kLowerDividerX = 31;
constexpr int kLowerDividerAboveGrip = 70;

// The children.
constexpr int kMinimiseX = 137;
constexpr int kArrowButtonX = 294;
constexpr int kLineUpY = 56;
constexpr int kLineDownAboveGrip = 66;
constexpr int kNewGroupX = 60;
constexpr int kNewGroupAboveBottom = 56;
constexpr int kGripX = 137;
constexpr int kGripAboveBottom = 3;
constexpr int kThumbFromRight = 50;
constexpr int kThumbY = 72;
constexpr int kThumbTrackAboveGrip = 70;
constexpr int kBoxX = 200;
constexpr int kBoxY = 32;
constexpr int kBoxFont = 1;
constexpr int kBoxHue = 902;
constexpr const char* kBoxLabel = "Show Real";
constexpr int kLockButtonX = 279;
constexpr int kUseButtonX = 36;

// The rename field.
constexpr int kRenameX = 41;
constexpr int kRenameAboveHeader = 8;
constexpr int kRenameWidth = 228;
constexpr int kRenameExtraHeight = 4;

// The press machine, the resize outline and the use request.
constexpr int kDragSlop = 4;
// The least height the resize outline is given; Resize itself accepts less, so a saved placement
// is not held to it.
constexpr int kMinimumHeight = 220;
constexpr int kBottomGap = 20;
constexpr int kDeleteKey = 0xE02E;
constexpr uint8_t kUseSkillCommand = 36;

// A width of 0 means the wide picture is not there, and the narrow one stands in. The constructor
// asks again for the base class's width, so both answers have to agree.
int WindowArt() {
    return GumpArtWidth(kWideBackgroundArt) > 0 ? kWideBackgroundArt : kBackgroundArt;
}

void DrawArt(int art, int x, int y, Bitmap16& picture) {
    const Rect all{0, 0, picture.width, picture.height};
    DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), all, x, y, picture.Pixels(), picture.width,
                       picture.height);
}

// The art repeated rightwards from x up to the clip's right edge, the last copy cut.
void DrawArtColumn(int art, int x, int y, Bitmap16& picture, const Rect& clip) {
    const int w = GumpArtWidth(art);
    // Without this a missing picture, with width 0, would never advance the loop below.
    if (w <= 0) {
        return;
    }
    for (int at = x; at < clip.right; at += w) {
        DrawGumpArtClipped(SpanCopyOpaque, static_cast<uint32_t>(art), clip, at, y, picture.Pixels(),
                           picture.width, picture.height);
    }
}

void DrawTextAt(int x, int y, int font, int hue, const char* text, Bitmap16& picture, const Rect& clip) {
    FontManager::DrawstringBuf(x, y, font, hue, text, 0, picture.Pixels(), picture.width, clip, 0, 0, false);
}

int TextWidth(int font, const char* text) {
    return FontManager::GetStringWidthN(font, static_cast<int>(std::strlen(text)), text);
}

// Skill values are whole numbers of tenths: 505 becomes "50.5" and 1000 becomes "100.0". The array
// is taken by reference so that sizeof gives its 16 bytes and not a pointer's size.
void FormatTenths(char (&out)[16], int value) {
    std::snprintf(out, sizeof(out), "%d.%d", value / 10, value % 10);
}

// Bounds the loop over SkillSortOrder in Lines(), whatever count the skill table reports.
int NamedSkills() {
    return std::clamp(SkillCount, 0, kSkillsRead);
}

// Returns null for anything but a live skills window. The order of the tests matters: the virtual
// call and the cast are reached only once the window is known to be live.
CSkillGump* AsSkills(CGump* window) {
    return window && IsLiveGump(window) && window->IsSkillGump() ? static_cast<CSkillGump*>(window) : nullptr;
}

void SkillResizeOutline(CGump* window) {
    if (!window || !IsLiveGump(window) || window->minimized) {
        return;
    }
    // The window's own width is given as both the least and the greatest width, so only the height
    // can change. The greatest height leaves kBottomGap below the window: at y 100 in a client 600
    // high it is 600 - 100 - 20 = 480.
    auto* outline =
        new CResizeGump(window->x, window->y, window->width, window->height, window->width, kMinimumHeight,
                        window->width, GraphicManager::GetClientHeight() - window->y - kBottomGap, window, 0);
    CGumpManager::AddGump(outline, nullptr);
}

// Two headers match by group alone, since a header's skill number carries no meaning. Skill lines
// need the same group and the same skill, so a skill that moved to another group no longer matches
// its old line.
bool SameLine(const CSkillGump::Line& a, const CSkillGump::Line& b) {
    return a.header == b.header && a.group == b.group && (a.header || a.skill == b.skill);
}

// Raised when the window is asked for and read back through IsSkillGumpRequested; nothing here
// lowers it except a call to the setter or the test reset.
bool skillGumpRequested = false;

} // namespace

// ---- SkillStateButton ----

SkillStateButton::SkillStateButton(int px, int py, int skillNumber, uint8_t state)
    : CGump(px, py, nullptr, nullptr, 0, 0, 0), skill(skillNumber) {
    gumpName = kStateButtonName;
    // The lock state lives in the shared skillLock table and not in the button, because
    // RefreshList deletes and remakes these buttons constantly.
    if (skill >= 0 && skill < kSkillSlots) {
        skillLock[skill] = state;
    }
    // Comes after the state is stored, since StateArt reads it back from the table.
    gumpArt = StateArt();
    GetGumpArtSize(static_cast<uint32_t>(gumpArt), &width, &height);
}

// Reads the table afresh at each call, so a lock changed elsewhere shows at the next draw. A skill
// number out of range counts as state 0.
int SkillStateButton::StateArt() const {
    const uint8_t state = skill >= 0 && skill < kSkillSlots ? skillLock[skill] : 0;
    return kLockArts[state < 3 ? state : 0];
}

void SkillStateButton::Draw(const Rect& clip) {
    // Refreshed even when the button is hidden or its picture is missing.
    gumpArt = StateArt();
    const Bitmap16* picture = GumpArtPicture(gumpArt);
    if (!visible || !picture) {
        return;
    }
    const Rect r = ScreenRect();
    if (RectsOverlap(r, clip)) {
        BlitToGumpScreen(SpanCopyOpaque, *picture, r.left, r.top, clip);
    }
}

// The whole rectangle of the current picture is hit, transparent pixels included. The size is
// looked up again because the three lock pictures may differ.
bool SkillStateButton::HitTest(int px, int py) {
    int w = 0;
    int h = 0;
    GetGumpArtSize(static_cast<uint32_t>(StateArt()), &w, &h);
    return visible && px >= 0 && py >= 0 && px < w && py < h;
}

void SkillStateButton::HandleLButtonDown(int, int) {
    // With the capture held, the release comes to this button, and that is where the lock changes.
    MouseManager::SetCapture(this);
}

void SkillStateButton::HandleLButtonUp(int, int) {
    if (skill >= 0 && skill < kSkillSlots) {
        uint8_t& state = skillLock[skill];
        // Steps 0 to 1, 1 to 2 and 2 back to 0. A value of 3 or more is left alone and sent as it
        // is.
        if (state < 3) {
            state = static_cast<uint8_t>((state + 1) % 3);
        }
        uint8_t packet[6];
        BuildSkillLockPacket(packet, static_cast<uint16_t>(skill), state);
        SendOnClientSock(packet);
    }
    MouseManager::ReleaseCaptureOf(this);
}

// ---- CSkillGump ----

CSkillGump::CSkillGump(int px, int py)
    : CGump(
          px, py, nullptr, nullptr, 2,
          RoundUpTo8(WindowArt() == kWideBackgroundArt ? GumpArtWidth(kWideBackgroundArt) : kBackgroundWidth),
          kInitialHeight) {
    gumpName = kSkillGumpName;
    pSkillGump = this;
    // 1. The skill names again.
    LoadSkillTable();
    // 3. Every group closed, the top line the first header.
    gumpArt = WindowArt();
    pitch = width;
    // 4. The frames: the window picture and the small form.
    CreateFrame(kWindowFrame, width, height);
    GetGumpArtSize(static_cast<uint32_t>(kSmallFormArt), &miniWidth, &miniHeight);
    // The size is raised to at least 1 by 1, so a missing small picture still yields a valid
    // frame.
    if (Bitmap16* small = CreateFrame(kSmallFormFrame, std::max(miniWidth, 1), std::max(miniHeight, 1))) {
        DrawArt(kSmallFormArt, 0, 0, *small);
    }
    const int h94 = GumpArtHeight(kResizeGripArt);
    // Must be set before the first RefreshList, which fits its rows against it. At the initial
    // height of 300 it is 230 less the grip's height.
    listBottom = height - h94 - kListBottomAboveGrip;
    // 5. The children.
    CGumpManager::AddGump(new CButtonGump(kMinimiseX, 0, this, static_cast<int>(ButtonMode::Push), 0,
                                          MinimizeWindow, kMinimiseArt, kMinimiseArt, 0),
                          this);
    CGumpManager::AddGump(new CButtonGump(kArrowButtonX, kLineUpY, this, static_cast<int>(ButtonMode::Repeat),
                                          0, SkillListScrollUpCallback, kLineUpArt, kLineUpArt, 0),
                          this);
    CGumpManager::AddGump(new CButtonGump(kNewGroupX, height - kNewGroupAboveBottom, this,
                                          static_cast<int>(ButtonMode::Push), 0, NewSkillGroupCallback,
                                          kNewGroupArt, kNewGroupArt, 0),
                          this);
    CGumpManager::AddGump(new CButtonGump(kArrowButtonX, height - h94 - kLineDownAboveGrip, this,
                                          static_cast<int>(ButtonMode::Repeat), 0,
                                          SkillListScrollDownCallback, kLineDownArt, kLineDownArt, 0),
                          this);
    auto* grip =
        new CButtonGump(kGripX, height - h94 - kGripAboveBottom, this, static_cast<int>(ButtonMode::Push), 0,
                        SkillResizeOutline, kResizeGripArt, kResizeGripArt, 0);
    grip->hoverArt = kResizeGripHoverArt;
    CGumpManager::AddGump(grip, this);
    // The track length passed here works out to the same number as listBottom, because both
    // constants above the grip are 70.
    thumb = new CThumbGump(width - kThumbFromRight, kThumbY, true, height - h94 - kThumbTrackAboveGrip, this,
                           kThumbArt);
    CGumpManager::AddGump(thumb, this);
    showRealBox = new CToggleControlGump(kBoxX, kBoxY, this, kBoxOffArt, kBoxOnArt, kBoxFont, kBoxHue,
                                         kBoxLabel, 0, 0, 0);
    CGumpManager::AddGump(showRealBox, this);
    // Depends on the thumb created just above; SetThumb does nothing while there is none.
    SetThumb();
    // 6.
    RefreshList();
    // The desktop's saved place and size, when it left one.
    DesktopPlacement placement;
    if (CGumpManager::TakeSavedPlacement(DSK_SKILLS, placement)) {
        // A saved size is used only when both sides are positive. Resizing comes before
        // minimising, and the position last, when the window already has its final form.
        if (placement.width > 0 && placement.height > 0) {
            Resize(placement.width, placement.height, 0);
        }
        if (placement.minimized == 1) {
            Minimize();
        }
        PlaceGumpOnScreen(this, placement.x, placement.y);
    }
}

CSkillGump::~CSkillGump() {
    // A pending rename is kept (and saved); nothing is redrawn.
    if (renameField && IsLiveGump(renameField)) {
        // Renames directly and does not go through CommitGroupRename, which would repaint a window
        // that is being destroyed.
        RenameSkillGroup(renameGroup, renameField->GetText());
    }
    renameField = nullptr;
    selectedGroup = -1;
    // A newer window may have registered itself in the meantime; its pointer must survive this
    // one's end.
    if (pSkillGump == this) {
        pSkillGump = nullptr;
    }
}

// Builds the list from scratch at each call: a header for every group, and below an open group its
// skills in SkillSortOrder. With group 0 open and holding skills 4 and 9, and group 1 closed, the
// lines are header 0, skill 4, skill 9, header 1. An index into the result is good only until a
// group, an open flag or the drag state changes.
std::vector<CSkillGump::Line> CSkillGump::Lines() const {
    std::vector<Line> lines;
    const int named = NamedSkills();
    for (int g = 0; g < skillGroups.count; ++g) {
        lines.push_back(Line{true, g, -1});
        if (!open[g]) {
            continue;
        }
        for (int i = 0; i < named; ++i) {
            const int skill = SkillSortOrder[i];
            // Skills from kGroupedSkills upwards have no group and therefore no line, even when
            // they have a name.
            if (skill >= kGroupedSkills) {
                continue;
            }
            // While a skill is dragged it is listed under the group it would drop into, which
            // previews the move without touching the stored groups.
            const int shownIn =
                skill == draggedSkill && dropGroup >= 0 ? dropGroup : skillGroups.groupOfSkill[skill];
            if (shownIn == g) {
                lines.push_back(Line{false, g, skill});
            }
        }
    }
    return lines;
}

// Finds the remembered top line in the present list, so lines added or removed above it do not
// shift what is shown. It returns 0 for an empty list too, so callers check the list's size before
// indexing.
int CSkillGump::TopIndex() const {
    const std::vector<Line> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (SameLine(lines[i], top)) {
            return static_cast<int>(i);
        }
    }
    // The top skill left the list (its group closed or it moved): its group's header, else the
    // first line.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].header && lines[i].group == top.group) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void CSkillGump::SetThumb() {
    if (thumb && IsLiveGump(thumb)) {
        thumb->SetPosition(TopIndex(), static_cast<int>(Lines().size()));
    }
}

void CSkillGump::Draw(const Rect& clip) {
    DrawCurrentFrame(this, clip);
}

// In the small form only the picture's own pixels count; the children belong to the full window
// and are left out.
bool CSkillGump::HitTest(int px, int py) {
    return HitTestFramePixel(this, px, py) || (!minimized && HitChildren(px, py));
}

// Returns an index into Lines(), not a row number on the screen, or -1 when the point misses the
// text of a line. The loop has to place rows exactly as RefreshList does, or clicks would land on
// the wrong line.
int CSkillGump::HitTestList(int px, int py) const {
    if (px < kListLeft || px > kListRight || py < kListTop || py > listBottom - 2) {
        return -1;
    }
    const std::vector<Line> lines = Lines();
    int lineTop = kListTop;
    for (size_t i = static_cast<size_t>(TopIndex()); i < lines.size() && lineTop + kLineHeight <= listBottom;
         ++i, lineTop += kLineHeight) {
        if (py < lineTop || py >= lineTop + kLineHeight) {
            continue;
        }
        const Line& line = lines[i];
        if (line.header) {
            const int right =
                kListLeft + TextWidth(kHeaderFont, skillGroups.names[line.group]) + kHeaderHitExtra;
            return px <= right ? static_cast<int>(i) : -1;
        }
        // Built only to measure how far to the right the row reacts; RefreshList draws the name
        // and the value separately.
        char text[kSkillNameSize + 32];
        std::snprintf(text, sizeof(text), "%s - %d%%", SkillNames[line.skill], SkillValues[line.skill]);
        int right = kSkillTextX + TextWidth(kSkillFont, text);
        // Bit 2 of the usable flags makes the row react 30 pixels further to the right.
        if (SkillUsable[line.skill] & 2) {
            right += kWideClickExtra;
        }
        // A point left of the skill text, over the use button's column, is not on the line.
        return px >= kSkillTextX && px <= right ? static_cast<int>(i) : -1;
    }
    return -1;
}

// Repaints the whole window picture and remakes the row buttons, so call it after any change to
// the lines, the selection or the drag. It does not move the thumb; a caller that changes the top
// line or the line count calls SetThumb as well.
void CSkillGump::RefreshList() {
    Bitmap16* picture = Frame(kWindowFrame);
    if (!picture) {
        return;
    }
    picture->Fill(0);
    const int h93 = GumpArtHeight(kMinimiseArt);
    const int h94 = GumpArtHeight(kResizeGripArt);
    // 1. The scroll and its parts.
    DrawScrollBackground(gumpArt, kMiddlePieces, *picture, h93 - 1, h94);
    DrawArt(kHeadingArt, kHeadingX, h93 + kHeadingBelowBar, *picture);
    DrawArt(kTotalLabelArt, kTotalLabelX, height - h94 - kTotalLabelAboveGrip, *picture);
    DrawArt(kDividerArt, kDividerX, h93 + kDividerBelowBar, *picture);
    DrawArt(kDividerArt, kLowerDividerX, height - h94 - kLowerDividerAboveGrip, *picture);
    // 2. The lines that fit above the list bottom.
    const Rect all{0, 0, picture->width, picture->height};
    const std::vector<Line> lines = Lines();
    std::vector<Line> shown;
    std::vector<int> tops;
    int lineTop = kListTop;
    // Only rows that fit whole above listBottom are taken. Their tops are kept so that
    // AddLineButtons can set the buttons at the same heights.
    for (size_t i = static_cast<size_t>(TopIndex()); i < lines.size() && lineTop + kLineHeight <= listBottom;
         ++i, lineTop += kLineHeight) {
        const Line& line = lines[i];
        shown.push_back(line);
        tops.push_back(lineTop);
        if (line.header) {
            const int g = line.group;
            const char* name = skillGroups.names[g];
            const int nameWidth = TextWidth(kHeaderFont, name);
            // The row being renamed is filled across and its name left out, because the input
            // field shows the text there.
            const bool editing = renameField && renameGroup == g;
            if (editing) {
                FillRect16(kListLeft, lineTop, kRuleRight, lineTop + kLineHeight - 1, kSelectionColour,
                           *picture);
            } else if (selectedGroup == g || (draggedSkill >= 0 && dropGroup == g && !open[g])) {
                // Marks the selected header, or a closed group under a dragged skill. An open
                // group needs no mark for that, since the dragged skill's own line appears inside
                // it.
                FillRect16(kHeaderTextX, lineTop, kHeaderTextX + nameWidth, lineTop + kLineHeight - 1,
                           kSelectionColour, *picture);
            }
            // An empty group gets no arrow, in step with SingleClick, which does not open one.
            if (SkillsInGroup(g) > 0) {
                DrawArt(open[g] ? kOpenArrowArt : kClosedArrowArt, kArrowX, lineTop, *picture);
            }
            if (!editing) {
                DrawTextAt(kHeaderTextX, lineTop, kHeaderFont, kHeaderHue, name, *picture, all);
            }
            // The rule starts 4 pixels after the name and is cut at x 255, or at the picture's
            // edge if that is nearer.
            const Rect ruleClip{0, 0, std::min(kRuleRight, static_cast<int>(picture->width)),
                                picture->height};
            DrawArtColumn(kHeaderRuleArt, kHeaderTextX + nameWidth + 4, lineTop + kLineHeight / 2, *picture,
                          ruleClip);
            continue;
        }
        const int skill = line.skill;
        if (skill == draggedSkill) {
            FillRect16(kSkillTextX, lineTop, width - kValueEndFromRight, lineTop + kLineHeight - 1,
                       kSelectionColour, *picture);
        }
        DrawTextAt(kSkillTextX, lineTop, kSkillFont, kSkillHue, SkillNames[skill], *picture, all);
        char value[16];
        FormatTenths(value, showReal ? SkillBaseValues[skill] : SkillValues[skill]);
        // Right-aligned: the text's width is taken off so that each value ends at the same x. In a
        // window 352 wide that is 352 - 74 = 278, just before the lock buttons at 279.
        DrawTextAt(width - kValueEndFromRight - TextWidth(kSkillFont, value), lineTop, kSkillFont, kSkillHue,
                   value, *picture, all);
    }
    // 3. The buttons of the lines shown.
    AddLineButtons(shown, tops);
    // 4. The total of the base values.
    int total = 0;
    // Adds up the whole table, so the total does not depend on which groups are open or on the
    // choice between real and shown values.
    for (uint16_t v : SkillBaseValues) {
        total += v;
    }
    char text[16];
    FormatTenths(text, total);
    DrawTextAt(width - kTotalFromRight, height - kTotalFromBottom, kTotalFont, kTotalHue, text, *picture,
               all);
}

// Removes the lock and use buttons of the rows and leaves the window's fixed children. Use buttons
// are told apart by their callback, so any other button given UseSkillCallback would be removed as
// well.
void CSkillGump::DeleteLineButtons() {
    CGump* child = pFirstChild;
    while (child) {
        // Read before the delete, after which the child's links are gone.
        CGump* next = child->pNext;
        const bool useButton =
            child->IsButtonGump() && static_cast<CButtonGump*>(child)->callback == UseSkillCallback;
        if (child->IsSkillStateButton() || useButton) {
            delete child;
        }
        child = next;
    }
}

void CSkillGump::AddLineButtons(const std::vector<Line>& lines, const std::vector<int>& tops) {
    DeleteLineButtons();
    // The pressed child may have been one of the buttons just deleted; a pointer left to it would
    // dangle.
    if (pPressedChild && !IsLiveGump(pPressedChild)) {
        pPressedChild = nullptr;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].header) {
            continue;
        }
        const int skill = lines[i].skill;
        CGumpManager::AddGump(new SkillStateButton(kLockButtonX, tops[i], skill, skillLock[skill]), this);
        // Bit 1 of the usable flags gives a row its use button; other rows have only the lock.
        if (SkillUsable[skill] & 1) {
            auto* use = new CButtonGump(kUseButtonX, tops[i] + 1, this, static_cast<int>(ButtonMode::Push), 0,
                                        UseSkillCallback, kUseButtonArt, kUseButtonArt, 0);
            use->hoverArt = kUseButtonHoverArt;
            // The skill number travels with the button, and UseSkillCallback reads it from the
            // window's lastButtonParam.
            use->parameter = skill;
            use->hasParameter = 1;
            CGumpManager::AddGump(use, this);
        }
    }
}

void CSkillGump::HandleLButtonDown(int px, int py) {
    // True when the focus is on this window or on something inside it, such as the rename field.
    // It is worked out before the window is brought to the front.
    const bool holdsFocus =
        CGumpManager::pFocus && (CGumpManager::pFocus == this || CGumpManager::pFocus->IsDescendantOf(this));
    BringToFront(holdsFocus);
    buttonHeld = 1;
    pressX = px;
    pressY = py;
    mouseX = px;
    mouseY = py;
    // clickState is 0 when no click is pending, 1 after a first press and 2 when a second press
    // comes before HandleMouseTick has given up waiting for it.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTick = platform::GetClock().TickCount();
    }
    pressLine = minimized ? -1 : HitTestList(px, py);
    // The line is copied as well as its index, because later refreshes can renumber the list while
    // the button is held.
    pressed = Line{};
    if (pressLine >= 0) {
        pressed = Lines()[static_cast<size_t>(pressLine)];
        if (pressed.header) {
            clickState = 0; // headers act on release and never form a double click
        }
    }
    MouseManager::SetCapture(this);
}

// Reached when the pointer moves far enough or when the button is held past the double-click time.
// It drops the pending click and ends a rename first. The skill's own group is the first drop
// group, so letting go at once leaves it where it was.
void CSkillGump::StartDragging() {
    dragging = 1;
    clickState = 0;
    CommitGroupRename();
    if (pressLine >= 0 && !pressed.header) {
        draggedSkill = pressed.skill;
        dropGroup = skillGroups.groupOfSkill[pressed.skill];
    }
}

void CSkillGump::HandleMouseDrag(int px, int py) {
    mouseX = px;
    mouseY = py;
    if (!buttonHeld) {
        return;
    }
    // More than 4 pixels on either axis starts a drag: 4 does not, 5 does. A press on a header has
    // clickState 0 and so never gets here.
    if (!dragging && clickState != 0 &&
        (std::abs(px - pressX) > kDragSlop || std::abs(py - pressY) > kDragSlop)) {
        StartDragging();
    }
    if (!dragging) {
        return;
    }
    if (draggedSkill < 0) {
        // A drag that began off the lines moves the whole window.
        if (pressLine < 0) {
            Move(px - pressX, py - pressY, true);
        }
        return;
    }
    const int at = HitTestList(px, py);
    const std::vector<Line> lines = Lines();
    // Off the lines the target falls back to the group the skill is stored in, so a release there
    // changes nothing. Over the dragged skill's preview line the target is the current drop group,
    // which keeps the preview steady.
    const int target =
        at >= 0 ? lines[static_cast<size_t>(at)].group : skillGroups.groupOfSkill[draggedSkill];
    // Repainting remakes all row buttons, so it is done only when the group under the pointer
    // changes.
    if (target != dropGroup) {
        dropGroup = target;
        RefreshList();
    }
}

void CSkillGump::HandleMouseTick() {
    if (clickState == 1) {
        // Unsigned subtraction stays right over the wrap: a first press at 4294967290 and a tick
        // at 10 give 16.
        const uint32_t elapsed = platform::GetClock().TickCount() - firstClickTick; // wraps with the tick
        const auto& hooks = GetSharedHandlerHooks();
        const uint32_t doubleClick =
            hooks.doubleClickTime ? hooks.doubleClickTime() : platform::DoubleClickTime();
        if (elapsed > doubleClick) {
            // Once the double-click time has passed, a button still down means a drag and a button
            // already up means a single click.
            if (buttonHeld) {
                StartDragging();
            } else {
                clickState = 0;
                SingleClick(pressX, pressY);
                return; // the click may have changed everything
            }
        }
    }
    // A skill held above or below the list scrolls it one line per tick, so it can reach groups
    // that are out of sight.
    if (dragging && draggedSkill >= 0) {
        if (mouseY < kListTop) {
            ScrollUp();
        } else if (mouseY > listBottom) {
            ScrollDown();
        }
    }
}

void CSkillGump::HandleLButtonUp(int, int) {
    buttonHeld = 0;
    if (dragging) {
        dragging = 0;
        if (draggedSkill >= 0 && dropGroup >= 0) {
            const int skill = draggedSkill;
            const int group = dropGroup;
            // The drag state is cleared before Lines() is called below, so that the list shows the
            // stored groups and not the preview. The two locals keep what the move needs.
            draggedSkill = -1;
            dropGroup = -2;
            // The top line stays the line it was (so a skill landing above it scrolls the list
            // by one); a top line that was the dragged skill itself gives way to the next line.
            if (!top.header && top.skill == skill) {
                // Taken while the skill still stands in its old group, so the entry after the top
                // index is its old neighbour. If it was the last line, its old group's header
                // becomes the top.
                const std::vector<Line> lines = Lines();
                const size_t at = static_cast<size_t>(TopIndex());
                top = at + 1 < lines.size() ? lines[at + 1] : Line{true, skillGroups.groupOfSkill[skill], -1};
            }
            MoveSkillToGroup(skill, group);
        }
        draggedSkill = -1;
        dropGroup = -2;
        RefreshList();
        SetThumb();
    } else if (clickState == 2) {
        // A second press in time makes a double click, which restores the small form and does
        // nothing in the full window.
        clickState = 0;
        if (minimized) {
            RestoreWindow(this);
        }
    } else if (clickState == 0) {
        // State 0 without a drag is a press on a header, which acts at once. State 1 is left alone
        // here: HandleMouseTick turns it into a single click if no second press follows.
        SingleClick(pressX, pressY);
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CSkillGump::HandleRButtonUp(int, int) {
    CloseOnRButtonUp(this);
}

void CSkillGump::SingleClick(int px, int py) {
    if (minimized) {
        return;
    }
    const int at = HitTestList(px, py);
    const std::vector<Line> lines = Lines();
    if (at >= 0 && lines[static_cast<size_t>(at)].header) {
        const int g = lines[static_cast<size_t>(at)].group;
        // The row's height on the window follows from its distance to the top line: with the top
        // at index 2 and a click on index 5 it is 76 plus three line heights.
        const int headerTop = kListTop + (at - TopIndex()) * kLineHeight;
        // Up to x 48 the click is on the arrow and folds the group; further right it selects or
        // renames.
        if (px <= kArrowClickRight) {
            CommitGroupRename();
            if (SkillsInGroup(g) > 0) {
                open[g] = !open[g];
            }
            RefreshList();
            SetThumb();
            return;
        }
        // Read before CommitGroupRename, which clears the selection. The first click on a name
        // selects the group, and another click on it while selected opens the rename field.
        const bool wasSelected = selectedGroup == g && !renameField;
        CommitGroupRename();
        if (wasSelected) {
            StartRename(g, headerTop);
        } else {
            selectedGroup = g;
            // The window needs the focus for HandleKey to receive the delete key for the selected
            // group.
            CGumpManager::SetFocus(this);
            RefreshList();
        }
        return;
    }
    // A click anywhere else keeps a typed name and drops the selection.
    CommitGroupRename();
}

void CSkillGump::StartRename(int group, int headerTop) {
    int w = 0;
    int h = 0;
    int baseline = 0;
    // The sample has a capital and a letter with a tail, so the field is high enough for either.
    FontManager::GetStringInfo(kHeaderFont, "Aq", w, h, baseline);
    selectedGroup = group;
    renameGroup = group;
    renameField = new CInputControlGump(kRenameX, headerTop - kRenameAboveHeader, this, kRenameWidth,
                                        h + kRenameExtraHeight, CInputControlGump::kKindText,
                                        static_cast<int>(kSkillGroupNameLength), kHeaderFont, kHeaderHue,
                                        true, false, false);
    CGumpManager::AddGump(renameField, this);
    renameField->SetText(skillGroups.names[group]);
    CGumpManager::SetFocus(renameField);
    // Comes after renameField is set, so that the row is painted in its editing form without the
    // old name.
    RefreshList();
}

// Ends a rename if one is open, and in any case clears the selection and repaints. Callers that
// need the selected group must read it beforehand.
void CSkillGump::CommitGroupRename() {
    if (renameField) {
        CInputControlGump* field = renameField;
        // Emptied before the name is stored and the field deleted, so that nothing run by those
        // steps finds the field still open.
        renameField = nullptr;
        if (IsLiveGump(field)) {
            RenameSkillGroup(renameGroup, field->GetText()); // an empty text keeps the name
            delete field;
        }
        renameGroup = -1;
    }
    selectedGroup = -1;
    RefreshList();
}

void CSkillGump::ScrollDown() {
    const std::vector<Line> lines = Lines();
    const size_t at = static_cast<size_t>(TopIndex());
    // The last line can become the top one, but scrolling stops there; an empty list is left as it
    // is.
    if (at + 1 < lines.size()) {
        top = lines[at + 1];
        RefreshList();
        SetThumb();
    }
}

void CSkillGump::ScrollUp() {
    const std::vector<Line> lines = Lines();
    const int at = TopIndex();
    if (at > 0) {
        top = lines[static_cast<size_t>(at - 1)];
        RefreshList();
        SetThumb();
    }
}

void CSkillGump::HandleScroll(int position, int range, CGump*) {
    // The rename field has a fixed place and would end up over another row once the list moves.
    CommitGroupRename();
    const std::vector<Line> lines = Lines();
    if (range <= 0 || lines.empty()) {
        return;
    }
    // Scales the slider's position to a line: position 50 of 200 with 30 lines gives 50 * 30 / 200
    // = 7. The product is 64 bits wide so that it cannot overflow, and the clamp turns the end
    // position, which gives 30, into the last index, 29.
    const int64_t index =
        static_cast<int64_t>(std::max(position, 0)) * static_cast<int64_t>(lines.size()) / range;
    top = lines[static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(lines.size()) - 1))];
    RefreshList();
}

void CSkillGump::NewGroup() {
    CommitGroupRename();
    // The new group is the last one, and its header becomes the top line so that it is in view.
    // When no group could be added, the top stays.
    if (AddSkillGroup()) {
        top = Line{true, skillGroups.count - 1, -1};
    }
    SetThumb();
    RefreshList();
}

void CSkillGump::HandleKey(int code) {
    // Deletes only a selected group, and not while a name is being typed, when the key belongs to
    // the text.
    if (code != kDeleteKey || selectedGroup < 0 || renameField) {
        return;
    }
    const int group = selectedGroup;
    selectedGroup = -1;
    if (DeleteSkillGroup(group)) {
        // The groups above moved down one; their open flags follow.
        for (int g = group; g + 1 < kMaxSkillGroups; ++g) {
            // Flags are kept by group number: after group 2 goes, the flag of 3 moves to 2 and
            // that of 4 to 3. The last slot is then closed, as no group hands it a value.
            open[g] = open[g + 1];
        }
        open[kMaxSkillGroups - 1] = false;
        // The top line names a group by number and has to follow. With group 2 deleted, a top in
        // group 4 becomes group 3; a top in the deleted group becomes the header that took its
        // place, or the last header when the deleted group was the last.
        if (top.group == group) {
            top = Line{true, std::min(group, skillGroups.count - 1), -1};
        } else if (top.group > group) {
            --top.group;
        }
    }
    RefreshList();
    SetThumb();
}

void CSkillGump::HandleChildChanged(CGump* child) {
    if (child == showRealBox) {
        // The window flips its own flag and does not read the box, so the two stay in step only as
        // long as each change of the box is reported once.
        showReal = !showReal;
        RefreshList();
    }
}

void CSkillGump::HandleEnter() {
    CommitGroupRename();
}

// Gives the window a new size, with the width rounded as in the constructor and at least 8.
void CSkillGump::Resize(int newWidth, int newHeight, int) {
    newWidth = RoundUpTo8(std::max(newWidth, 8));
    newHeight = std::max(newHeight, 1);
    // Runs while width and height still hold the old size, so the children can be shifted by the
    // difference.
    FollowResizedEdges(*this, thumb, newWidth, newHeight, "CSkillGump::Resize");
    width = newWidth;
    height = newHeight;
    pitch = width;
    // The frame must have the new size, and listBottom the new limit, before the list is painted
    // again.
    CreateFrame(kWindowFrame, width, height);
    listBottom = height - GumpArtHeight(kResizeGripArt) - kListBottomAboveGrip;
    RefreshList();
    SetThumb();
}

// ---- Opening and the callbacks ----

void SetSkillGumpRequested(bool requested) {
    skillGumpRequested = requested;
}

bool IsSkillGumpRequested() {
    return skillGumpRequested;
}

void RequestSkillsWindow() {
    // Set before the request goes out, so that it is already up when the answer arrives.
    SetSkillGumpRequested(true);
    uint8_t packet[10];
    // Without a player object the request carries serial 0.
    BuildStatusRequestPacket(packet, kStatusRequestSkills, pPlayerObject ? pPlayerObject->serial : 0);
    SendOnClientSock(packet);
}

// Sends the request for the skill whose use button was pressed, and also serves as the mark by
// which DeleteLineButtons knows these buttons.
void UseSkillCallback(CGump* window) {
    if (!window || !IsLiveGump(window)) {
        return;
    }
    const int skill = window->lastButtonParam;
    char text[24];
    // The command text is the skill number followed by a zero: skill 21 is sent as "21 0".
    std::snprintf(text, sizeof(text), "%d %d", skill, 0);
    uint8_t packet[64];
    BuildTextCommandPacket(packet, kUseSkillCommand, text);
    SendOnClientSock(packet);
    LastUsedSkill = skill;
}

void SkillListScrollUpCallback(CGump* window) {
    if (CSkillGump* skills = AsSkills(window)) {
        // Ends a rename first, as the field would not scroll along with its header.
        skills->CommitGroupRename();
        skills->ScrollUp();
    }
}

void SkillListScrollDownCallback(CGump* window) {
    if (CSkillGump* skills = AsSkills(window)) {
        skills->CommitGroupRename();
        skills->ScrollDown();
    }
}

void NewSkillGroupCallback(CGump* window) {
    if (CSkillGump* skills = AsSkills(window)) {
        skills->NewGroup();
    }
}

void ResetSkillsWindowForTests() {
    // Deleting the window runs its destructor, which still stores a pending rename.
    if (pSkillGump && IsLiveGump(pSkillGump)) {
        delete pSkillGump;
    }
    pSkillGump = nullptr;
    skillGumpRequested = false;
    LastUsedSkill = -1;
}
