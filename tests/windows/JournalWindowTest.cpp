// The journal window: opening it as gump kind 7, following and holding, the arrows, paging and
// the thumb at both ends of the journal, lines evicted while it is open, resizing within its
// limits, minimising, UTF-16 lines in every scroll path, and a golden picture of the window.
#include "WindowsTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/CResizeGump.h"
#include "gump/CThumbGump.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "windows/CTextGump.h"
#include "windows/MinimizedWindows.h"
#include "windows/SharedWindowHandlers.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kDoubleClick = 500;

class JournalWindowTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        ResetMinimizedSlotsForTests();
        InstallMinimizedSlotHooks();
        ResetSharedHandlerHooks();
        GetSharedHandlerHooks().doubleClickTime = [] { return kDoubleClick; };
        const std::vector<unsigned char> hues =
            testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        ASSERT_FALSE(hues.empty());
        HueManager::Load(hues.data(), hues.size());
        RegisterJournalWindow();
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        ResetSharedHandlerHooks();
        ResetMinimizedSlotsForTests();
        HueManager::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }

    static CTextGump* Open() {
        CGump* g = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
        return g && g->IsTextGump() ? static_cast<CTextGump*>(g) : nullptr;
    }
    // A second journal beside the first (the opener would raise the first).
    static CTextGump* OpenAnother(int x) {
        auto* g = new CTextGump(x, 0);
        CGumpManager::AddGump(g, nullptr);
        return g;
    }
    static void AddLines(int from, int count) {
        for (int i = from; i < from + count; ++i) {
            TextManager::AddMessage(("Line " + std::to_string(i)).c_str(), 0);
        }
    }
    static int IndexOf(const JournalEntry* entry) {
        int i = 0;
        for (const JournalEntry* e = TextManager::JournalHead(); e; e = e->next, ++i) {
            if (e == entry) {
                return i;
            }
        }
        return -1;
    }
    // Rows from the top of the text area down to the newest line's last row, inclusive.
    static int RowsToEnd(const CTextGump* w) {
        int rows = -w->firstOffset;
        for (const JournalEntry* e = w->FirstEntry(); e; e = e->next) {
            rows += w->LineHeight(e);
        }
        return rows;
    }
    static int TotalHeight(const CTextGump* w) {
        int total = 0;
        for (const JournalEntry* e = TextManager::JournalHead(); e; e = e->next) {
            total += w->LineHeight(e);
        }
        return total;
    }
    static CButtonGump* ChildAt(CGump* window, int x, int y) {
        for (CGump* c = window->pFirstChild; c; c = c->pNext) {
            if (c->x == x && c->y == y && c->IsButtonGump()) {
                return static_cast<CButtonGump*>(c);
            }
        }
        return nullptr;
    }
    static CButtonGump* ButtonWithArt(CGump* window, int art) {
        for (CGump* c = window->pFirstChild; c; c = c->pNext) {
            if (c->IsButtonGump() && (c->gumpArt == art || static_cast<CButtonGump*>(c)->pressedArt == art)) {
                return static_cast<CButtonGump*>(c);
            }
        }
        return nullptr;
    }
    // A left click on a child button through the mouse manager.
    static void Click(CGump* button) {
        const Rect r = button->ScreenRect();
        const int x = r.left + r.Width() / 2;
        const int y = r.top + r.Height() / 2;
        MouseManager::SetMousePos(x, y);
        MouseManager::OnLButtonDown(x, y);
        MouseManager::OnLButtonUp(x, y);
    }
    static int ArtHeight(int art) {
        int w = 0;
        int h = 0;
        GetGumpArtSize(static_cast<uint32_t>(art), &w, &h);
        return h;
    }
};

TEST_F(JournalWindowTest, KindSevenOpensOneJournalAtTheOriginAndRaisesItAfterwards) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->x, 0);
    EXPECT_EQ(journal->y, 0);
    EXPECT_EQ(journal->width % 8, 0);
    EXPECT_GT(journal->width, 0);
    EXPECT_EQ(journal->height, CTextGump::kInitialHeight);
    EXPECT_STREQ(journal->gumpName, "text gump");
    EXPECT_EQ(CGumpManager::pHead, journal);
    // The text area: right edge odd, bottom 78 above the window's.
    EXPECT_EQ(journal->textLeft, 38);
    EXPECT_EQ(journal->textTop, 68);
    EXPECT_EQ(journal->textRight % 2, 1);
    EXPECT_GE(journal->textRight, journal->width - 50);
    EXPECT_EQ(journal->textBottom, 300 - 78);
    // Opening again raises (and restores) the one that is open.
    CGump* other = gumptest::MakeSolidGump(10, 10, 20, 20, 0x1234);
    journal->Minimize();
    EXPECT_EQ(CGumpManager::pHead, other);
    EXPECT_EQ(Open(), journal);
    EXPECT_EQ(CGumpManager::pHead, journal);
    EXPECT_EQ(journal->minimized, 0);
    // The right button closes it; later lines reach no dead window.
    MouseManager::OnRButtonDown(100, 150);
    MouseManager::OnRButtonUp(100, 150);
    EXPECT_NE(CGumpManager::pHead, journal);
    EXPECT_TRUE(Reported("CTextGump::~CTextGump()"));
    AddLines(0, 3);
    EXPECT_EQ(TextManager::JournalCount(), 3);
}

TEST_F(JournalWindowTest, AnEmptyJournalShowsOnlyTheFrameAndPagingDoesNothing) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->FirstEntry(), nullptr);
    const std::vector<uint16_t> empty = journal->Frame(0)->pixels;
    journal->PageAt(journal->width - 30, journal->textTop + 10);
    EXPECT_FALSE(journal->Holding());
    EXPECT_EQ(journal->Frame(0)->pixels, empty);
    EXPECT_EQ(journal->thumb->y, journal->thumb->minY);
    // One short line: at the top of the text area, nothing hidden.
    AddLines(0, 1);
    EXPECT_EQ(journal->FirstEntry(), TextManager::JournalHead());
    EXPECT_EQ(journal->firstOffset, 0);
    EXPECT_NE(journal->Frame(0)->pixels, empty);
}

TEST_F(JournalWindowTest, WhileFollowingEveryNewLineEndsFourRowsAboveTheBottom) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    const int rows = journal->textBottom - journal->textTop - CTextGump::kEndRoom + 1;
    for (int i = 0; i < 40; ++i) {
        AddLines(i, 1);
        if (TotalHeight(journal) >= rows) {
            EXPECT_EQ(RowsToEnd(journal), rows) << "after line " << i;
        } else {
            EXPECT_EQ(journal->FirstEntry(), TextManager::JournalHead());
            EXPECT_EQ(journal->firstOffset, 0);
        }
        EXPECT_LE(journal->thumb->y, journal->thumb->maxY);
    }
    EXPECT_FALSE(journal->Holding());
    EXPECT_GT(journal->thumb->y, journal->thumb->minY + (journal->thumb->maxY - journal->thumb->minY) / 2);
    // Holding, new lines leave the view alone.
    Click(journal->holdToggle);
    ASSERT_TRUE(journal->Holding());
    const JournalEntry* shown = journal->FirstEntry();
    const int offset = journal->firstOffset;
    AddLines(40, 5);
    EXPECT_EQ(journal->FirstEntry(), shown);
    EXPECT_EQ(journal->firstOffset, offset);
    // Releasing the toggle goes to the end at once.
    Click(journal->holdToggle);
    EXPECT_FALSE(journal->Holding());
    EXPECT_EQ(RowsToEnd(journal), rows);
}

TEST_F(JournalWindowTest, TheArrowsStepSixPixelsAndStopAtBothEnds) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    AddLines(0, 30);
    const JournalEntry* oldest = TextManager::JournalHead();
    const JournalEntry* newest = TextManager::JournalTail();
    const int h = journal->LineHeight(oldest);
    ASSERT_GT(h, CTextGump::kLineStep);
    // The line-up arrow through the mouse: one step at the press, and the toggle is set.
    const JournalEntry* before = journal->FirstEntry();
    const int beforeOffset = journal->firstOffset;
    CButtonGump* up = ButtonWithArt(journal, CTextGump::kLineUpArt);
    ASSERT_NE(up, nullptr);
    Click(up);
    EXPECT_TRUE(journal->Holding());
    if (beforeOffset >= CTextGump::kLineStep) {
        EXPECT_EQ(journal->FirstEntry(), before);
        EXPECT_EQ(journal->firstOffset, beforeOffset - CTextGump::kLineStep);
    } else {
        EXPECT_EQ(journal->FirstEntry(), before->prev);
        EXPECT_EQ(journal->firstOffset, beforeOffset - CTextGump::kLineStep + h);
    }
    // Up to the oldest line's first row, and no further.
    for (int i = 0; i < 200; ++i) {
        journal->LineUp();
    }
    EXPECT_EQ(journal->FirstEntry(), oldest);
    EXPECT_EQ(journal->firstOffset, 0);
    EXPECT_EQ(journal->thumb->y, journal->thumb->minY);
    // Down to the newest line's last row, and no further.
    journal->LineDown();
    EXPECT_EQ(journal->firstOffset, CTextGump::kLineStep);
    for (int i = 0; i < 200; ++i) {
        journal->LineDown();
    }
    EXPECT_EQ(journal->FirstEntry(), newest);
    EXPECT_EQ(journal->firstOffset, journal->LineHeight(newest) - 1);
    EXPECT_LE(journal->thumb->y, journal->thumb->maxY);
    EXPECT_GE(journal->thumb->y, journal->thumb->maxY - 1);
}

TEST_F(JournalWindowTest, TheThumbPlacesTheViewAndItsBottomShowsTheNewestLinesLastRow) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    AddLines(0, 50);
    CThumbGump* thumb = journal->thumb;
    const int range = thumb->maxY - thumb->minY;
    ASSERT_GT(range, 10);
    const JournalEntry* newest = TextManager::JournalTail();
    struct Case {
        int position;
        int index; // of the line shown at the top; -1: the newest
        int offset;
    };
    const int h = journal->LineHeight(TextManager::JournalHead());
    const int total = TotalHeight(journal);
    const int middle = range / 2;
    const int d = middle * total / range;
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {middle, d / h, d % h}, {range, -1, h - 1}};
    for (const Case& c : cases) {
        journal->HandleScroll(c.position, range, thumb);
        EXPECT_TRUE(journal->Holding());
        EXPECT_EQ(IndexOf(journal->FirstEntry()), c.index < 0 ? IndexOf(newest) : c.index) << c.position;
        EXPECT_EQ(journal->firstOffset, c.offset) << c.position;
    }
    // Dragging the thumb itself reports to the window.
    journal->holdToggle->curFrame = 0;
    thumb->HandleLButtonDown(2, 2);
    thumb->HandleMouseDrag(2, 2 - range);
    EXPECT_EQ(journal->FirstEntry(), TextManager::JournalHead());
    EXPECT_TRUE(journal->Holding());
    // At the bottom of the track with the toggle released, the next line scrolls to the end.
    journal->HandleScroll(range, range, thumb);
    journal->holdToggle->curFrame = 0;
    AddLines(50, 1);
    const int rows = journal->textBottom - journal->textTop - CTextGump::kEndRoom + 1;
    EXPECT_EQ(RowsToEnd(journal), rows);
    // The thumb stands for the top of the view: what lies above it of the whole journal.
    const int all = TotalHeight(journal);
    EXPECT_EQ(thumb->y, thumb->minY + (range + 1) * (all - rows) / all);
}

TEST_F(JournalWindowTest, PagingMovesTenLinesAndTheThumbNeverPassesThePressPoint) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    AddLines(0, 100);
    CThumbGump* thumb = journal->thumb;
    const int stripX = journal->width - 30;
    // Outside the strip, nothing.
    const JournalEntry* atEnd = journal->FirstEntry();
    journal->PageAt(journal->width - 49, journal->textTop + 20);
    journal->PageAt(stripX, journal->textBottom + 1);
    EXPECT_FALSE(journal->Holding());
    EXPECT_EQ(journal->FirstEntry(), atEnd);
    // Above the thumb: ten lines older each time, the thumb held at the press point.
    const int pressY = journal->textTop + 40;
    int index = IndexOf(atEnd);
    for (int round = 0; round < 20; ++round) {
        journal->PageAt(stripX, pressY);
        EXPECT_TRUE(journal->Holding());
        EXPECT_GE(thumb->y, pressY - 8) << round;
        if (thumb->y > pressY - 8) {
            index = std::max(index - 10, 0);
            EXPECT_EQ(IndexOf(journal->FirstEntry()), index) << round;
        }
    }
    EXPECT_EQ(thumb->y, pressY - 8); // it got there and stays
    // From the oldest line: stepping older stops with nothing hidden.
    journal->HandleScroll(0, thumb->maxY - thumb->minY, thumb);
    journal->SyncThumb();
    journal->PageAt(stripX, thumb->minY + 2); // just above the thumb's top
    EXPECT_EQ(journal->FirstEntry(), TextManager::JournalHead());
    EXPECT_EQ(journal->firstOffset, 0);
    // Below the thumb: newer, the thumb held at the press point on its way down.
    const int lowY = journal->textBottom - 10;
    for (int round = 0; round < 20; ++round) {
        journal->PageAt(stripX, lowY);
        EXPECT_LE(thumb->y, lowY - 8) << round;
    }
}

TEST_F(JournalWindowTest, PagingAShortJournalEndsOnTheNewestLinesLastRowOrTheOldestLinesFirst) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    AddLines(0, 6); // all of them fit: the window shows them from the oldest
    ASSERT_EQ(journal->FirstEntry(), TextManager::JournalHead());
    const int stripX = journal->width - 30;
    journal->PageAt(stripX, journal->textBottom);
    EXPECT_EQ(journal->FirstEntry(), TextManager::JournalTail());
    EXPECT_EQ(journal->firstOffset, journal->LineHeight(TextManager::JournalTail()) - 1);
    EXPECT_LE(journal->thumb->y, journal->textBottom - 8);
    journal->PageAt(stripX, journal->textTop);
    EXPECT_EQ(journal->FirstEntry(), TextManager::JournalHead());
    EXPECT_EQ(journal->firstOffset, 0);
    EXPECT_EQ(journal->thumb->y, journal->thumb->minY);
}

TEST_F(JournalWindowTest, APressHeldInTheTrackPagesOnTheFirstTickAndEverySecondOne) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    AddLines(0, 100);
    const int endIndex = IndexOf(journal->FirstEntry());
    // The press lies above the thumb (which is near the bottom of its track at the end).
    const int px = journal->width - 30;
    const int py = journal->textTop + 2;
    journal->HandleLButtonDown(px, py);
    EXPECT_EQ(IndexOf(journal->FirstEntry()), endIndex); // nothing yet
    const int expected[] = {endIndex - 10, endIndex - 10, endIndex - 20, endIndex - 20, endIndex - 30};
    for (int tick : expected) {
        journal->HandleMouseTick();
        EXPECT_EQ(IndexOf(journal->FirstEntry()), tick);
    }
    journal->HandleLButtonUp(px, py);
    journal->HandleMouseTick();
    EXPECT_EQ(IndexOf(journal->FirstEntry()), endIndex - 30);
}

TEST_F(JournalWindowTest, LinesEvictedWhileOpenMoveOnlyTheWindowThatShowedThem) {
    AddLines(0, 100);
    CTextGump* showingOldest = Open();
    ASSERT_NE(showingOldest, nullptr);
    CTextGump* following = OpenAnother(320);
    showingOldest->HandleScroll(0, 1, showingOldest->thumb);
    ASSERT_EQ(IndexOf(showingOldest->FirstEntry()), 0);
    const JournalEntry* second = TextManager::JournalHead()->next;
    const JournalEntry* followed = following->FirstEntry();
    CTextGump* inTheMiddle = OpenAnother(100);
    inTheMiddle->HandleScroll(1, 1, inTheMiddle->thumb); // the oldest too, then down a little
    inTheMiddle->LineDown();
    inTheMiddle->LineDown();
    inTheMiddle->LineDown();
    const JournalEntry* middleLine = inTheMiddle->FirstEntry();
    const int middleOffset = inTheMiddle->firstOffset;
    ASSERT_NE(middleLine, TextManager::JournalHead());

    TextManager::AddMessage("the hundred and first", 0);
    EXPECT_EQ(TextManager::JournalCount(), 100);
    EXPECT_EQ(showingOldest->FirstEntry(), second);
    EXPECT_EQ(TextManager::JournalHead(), second);
    EXPECT_EQ(showingOldest->firstOffset, 0);
    EXPECT_EQ(inTheMiddle->FirstEntry(), middleLine);
    EXPECT_EQ(inTheMiddle->firstOffset, middleOffset);
    EXPECT_NE(following->FirstEntry(), followed); // it stays at the end
    EXPECT_EQ(RowsToEnd(following), following->textBottom - following->textTop - CTextGump::kEndRoom + 1);
    // Many more: every window keeps a line of the journal.
    AddLines(200, 250);
    for (CTextGump* w : {showingOldest, following, inTheMiddle}) {
        EXPECT_GE(IndexOf(w->FirstEntry()), 0);
        EXPECT_LT(w->firstOffset, w->LineHeight(w->FirstEntry()));
    }
    EXPECT_EQ(showingOldest->FirstEntry(), TextManager::JournalHead());
}

TEST_F(JournalWindowTest, AnOffsetLeftTooDeepByAnEvictionIsKeptInsideTheNextLine) {
    // A long line that wraps to several rows is the oldest; the window shows its lower part.
    TextManager::AddMessage(std::string(200, 'w').c_str(), 0);
    AddLines(1, 99);
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    journal->HandleScroll(0, 1, journal->thumb);
    const int tall = journal->LineHeight(TextManager::JournalHead());
    ASSERT_GT(tall, 2 * journal->LineHeight(TextManager::JournalTail()));
    journal->firstOffset = tall - 2;
    TextManager::AddMessage("pushes the long line out", 0);
    EXPECT_EQ(journal->FirstEntry(), TextManager::JournalHead());
    EXPECT_LT(journal->firstOffset, journal->LineHeight(journal->FirstEntry()));
}

TEST_F(JournalWindowTest, AnOverlongLineIsCutOnceInsteadOfBeingNotedOnEveryRedraw) {
    std::string words;
    while (words.size() < 400) {
        words += "word ";
    }
    TextManager::AddMessage(words.c_str(), 0);
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    AddLines(0, 20);
    journal->HandleScroll(0, 1, journal->thumb);
    EXPECT_FALSE(Reported("OVERFLOW"));
    // It measures as the font lays out the bytes it keeps.
    const std::string kept = words.substr(0, FontManager::kMaxTextBytes - 1);
    int largest = 0;
    int total = 0;
    int baseline = 0;
    FontManager::CalcInfoWrap(CTextGump::kFont, kept.c_str(), journal->TextWidth(), largest, total, baseline,
                              0);
    EXPECT_EQ(journal->LineHeight(TextManager::JournalHead()), total);
}

TEST_F(JournalWindowTest, TheGripResizesTheHeightOnlyWithinItsLimitsAndTheChildrenFollow) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    AddLines(0, 60);
    journal->y = 40;
    const int h94 = ArtHeight(CTextGump::kResizeArt);
    CButtonGump* grip = ChildAt(journal, 137, 300 - h94 - 3);
    ASSERT_NE(grip, nullptr);
    CButtonGump* lineDown = ButtonWithArt(journal, CTextGump::kLineDownArt);
    CButtonGump* minimise = ButtonWithArt(journal, CTextGump::kMinimiseArt);
    ASSERT_NE(lineDown, nullptr);
    ASSERT_NE(minimise, nullptr);
    const int width = journal->width;
    const int thumbMax = journal->thumb->maxY;
    const int holdFromBottom = journal->height - journal->holdToggle->y;
    // The grip opens the outline over the window: width fixed, height 220 to 20 above the bottom.
    Click(grip);
    ASSERT_NE(CGumpManager::pHead, nullptr);
    ASSERT_STREQ(CGumpManager::pHead->gumpName, "resize gump");
    auto* outline = static_cast<CResizeGump*>(CGumpManager::pHead);
    EXPECT_EQ(outline->x, journal->x);
    EXPECT_EQ(outline->y, journal->y);
    EXPECT_EQ(outline->curWidth, width);
    EXPECT_EQ(outline->curHeight, journal->height);
    EXPECT_EQ(outline->minWidth, width);
    EXPECT_EQ(outline->maxWidth, width);
    EXPECT_EQ(outline->minHeight, 220);
    EXPECT_EQ(outline->maxHeight, 480 - 40 - 20);
    EXPECT_EQ(MouseManager::GetCapture(), outline);
    outline->HandleMouseDrag(width + 50, 1000); // held to the limits
    EXPECT_EQ(outline->curWidth, width);
    EXPECT_EQ(outline->curHeight, 420);
    outline->HandleLButtonUp(0, 0);
    EXPECT_EQ(journal->width, width);
    EXPECT_EQ(journal->height, 420);
    EXPECT_EQ(journal->Frame(0)->height, 420);
    EXPECT_EQ(journal->textBottom, 420 - 78);
    EXPECT_EQ(journal->thumb->maxY, thumbMax + 120);
    EXPECT_EQ(journal->height - journal->holdToggle->y, holdFromBottom);
    EXPECT_EQ(grip->y, 420 - h94 - 3);
    EXPECT_EQ(lineDown->y, 420 - h94 - 52);
    EXPECT_EQ(minimise->y, 0);
    EXPECT_EQ(RowsToEnd(journal), journal->textBottom - journal->textTop - CTextGump::kEndRoom + 1);
    // Down to the minimum and back: the track ends where it did.
    journal->Resize(width, 220, 0);
    journal->Resize(width, 300, 0);
    EXPECT_EQ(journal->thumb->maxY, thumbMax);
    EXPECT_EQ(journal->height - journal->holdToggle->y, holdFromBottom);
    EXPECT_EQ(grip->y, 300 - h94 - 3);
    // Holding, a resize keeps the view where it is.
    journal->LineUp();
    const JournalEntry* shown = journal->FirstEntry();
    journal->Resize(width, 260, 0);
    EXPECT_EQ(journal->FirstEntry(), shown);
    EXPECT_LE(journal->thumb->y, journal->thumb->maxY);
    // Sizes from elsewhere (a saved layout) are kept sane: width in eights, never narrower than
    // the scroll, height between 220 and the largest side.
    const struct {
        int w, h;
        int wantW, wantH;
    } sizes[] = {{width + 3, 300, width + 8, 300},
                 {0, 100, width, 220},
                 {-5, -5, width, 220},
                 {100000, 100000, CTextGump::kLargestSide, CTextGump::kLargestSide}};
    for (const auto& s : sizes) {
        journal->Resize(s.w, s.h, 0);
        EXPECT_EQ(journal->width, s.wantW) << s.w;
        EXPECT_EQ(journal->height, s.wantH) << s.h;
        EXPECT_EQ(journal->Frame(0)->width, s.wantW);
        EXPECT_EQ(journal->textBottom, s.wantH - 78);
        EXPECT_GE(journal->thumb->maxY, journal->thumb->minY);
    }
}

TEST_F(JournalWindowTest, MinimisingShowsTheSmallFormAndADoubleClickBringsTheWindowBack) {
    settings.AutoArrangeMinimized = true;
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    journal->x = 200;
    journal->y = 100;
    AddLines(0, 5);
    CButtonGump* minimise = ButtonWithArt(journal, CTextGump::kMinimiseArt);
    ASSERT_NE(minimise, nullptr);
    Click(minimise);
    ASSERT_EQ(journal->minimized, 1);
    EXPECT_EQ(journal->x, 16);
    EXPECT_EQ(journal->y, 16);
    EXPECT_EQ(MinimizedSlotCount(), 1u);
    // Only the small form is drawn and hit.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0x0C63);
    journal->Draw(Rect{0, 0, 640, 480});
    const Bitmap16* small = journal->Frame(1);
    ASSERT_NE(small, nullptr);
    ASSERT_GT(small->width, 0);
    const uint16_t* screen = BackBuffer::Pixels();
    EXPECT_EQ(
        screen[static_cast<size_t>(16 + small->height / 2) * BackBuffer::Pitch() + 16 + small->width / 2],
        small->At(small->width / 2, small->height / 2));
    EXPECT_EQ(screen[static_cast<size_t>(16 + small->height + 5) * BackBuffer::Pitch() + 16], 0x0C63);
    EXPECT_FALSE(journal->HitTest(small->width + 1, 1));
    EXPECT_FALSE(journal->HitTest(-1, 0));
    // New lines while minimised still reach it.
    AddLines(5, 3);
    EXPECT_EQ(journal->FirstEntry(), TextManager::JournalHead());
    // A double click on the small form restores it where it was.
    const int cx = 16 + small->width / 2;
    const int cy = 16 + small->height / 2;
    MouseManager::SetMousePos(cx, cy);
    MouseManager::OnLButtonDown(cx, cy);
    MouseManager::OnLButtonUp(cx, cy);
    clock.Advance(100);
    MouseManager::OnLButtonDown(cx, cy);
    MouseManager::OnLButtonUp(cx, cy);
    EXPECT_EQ(journal->minimized, 0);
    EXPECT_EQ(journal->x, 200);
    EXPECT_EQ(journal->y, 100);
    EXPECT_EQ(MinimizedSlotCount(), 0u);
}

TEST_F(JournalWindowTest, UnicodeLinesAreMeasuredEighteenPixelsALineInEveryScrollPath) {
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    for (int i = 0; i < 20; ++i) {
        TextManager::AddMessageUnicode(u"Sp\u00e9ech \u0436 line", 0x35);
    }
    const JournalEntry* newest = TextManager::JournalTail();
    ASSERT_TRUE(newest->unicode);
    EXPECT_EQ(journal->LineHeight(newest), 18);
    const int rows = journal->textBottom - journal->textTop - CTextGump::kEndRoom + 1;
    EXPECT_EQ(RowsToEnd(journal), rows);
    EXPECT_EQ(journal->firstOffset, (20 * 18 - rows) % 18);
    // The arrows cross line boundaries at 18 rows.
    journal->HandleScroll(0, 1, journal->thumb);
    journal->LineDown();
    journal->LineDown();
    journal->LineDown();
    EXPECT_EQ(IndexOf(journal->FirstEntry()), 1);
    EXPECT_EQ(journal->firstOffset, 0);
    journal->LineUp();
    EXPECT_EQ(IndexOf(journal->FirstEntry()), 0);
    EXPECT_EQ(journal->firstOffset, 12);
    // The thumb's range covers the UTF-16 heights.
    journal->HandleScroll(journal->thumb->maxY - journal->thumb->minY,
                          journal->thumb->maxY - journal->thumb->minY, journal->thumb);
    EXPECT_EQ(journal->firstOffset, 17);
    // A long line wraps to more rows.
    TextManager::AddMessageUnicode(std::u16string(120, u'm').c_str(), 0x35);
    EXPECT_GT(journal->LineHeight(TextManager::JournalTail()), 18);
    EXPECT_EQ(journal->LineHeight(TextManager::JournalTail()) % 18, 0);
}

TEST_F(JournalWindowTest, GoldenJournalWithLinesInTheirHues) {
    TextManager::AddMessage("Welcome to the realm.", 0);
    TextManager::AddMessage("Guard: Halt! Who goes there?", 38);
    TextManager::AddMessage("You see: a wooden chest", 995);
    TextManager::AddMessage("A long line that the journal wraps onto a second row of its scroll.", 88);
    TextManager::AddMessageUnicode(u"Unicode: \u00e9t\u00e9", 0x35);
    CTextGump* journal = Open();
    ASSERT_NE(journal, nullptr);
    journal->holdToggle->curFrame = 1; // the hold mark shows
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), 0x0C63);
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("journal_window.txt", Rect{0, 0, journal->width, journal->height});
}

} // namespace
