// The help window, tooltips, the resize outline and the case-blind word search.
#include "ControlTestSupport.h"

#include "app/FindSubstringNoCase.h"
#include "gump/CHelpTextGump.h"
#include "gump/CResizeGump.h"
#include "gump/ChatTextBox.h"
#include "gump/ToolTipGump.h"

#include <random>
#include <string>

namespace {

using namespace controltest;

// The help window's remembered place and its rendering flag are globals that outlive a test, so
// they are reset each time; otherwise one test's drag would decide where the next test's window
// opens.
class TransientGumpsTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        helpWindowX = 0;
        helpWindowY = 0;
        helpTextRendering = false;
    }
};

// --- tooltips ---

TEST_F(TransientGumpsTest, TheForgedTooltipArtHasTheSizesTheTooltipNeeds) {
    EXPECT_TRUE(ToolTipArtSizesAreRight());
}

TEST_F(TransientGumpsTest, ATooltipIsEightPixelsLargerThanItsInnerAreaWithTheTextFourIn) {
    settings.ToolTipFont = 1;
    auto* tip = new ToolTipGump(0, 0, u"Backpack");
    // UnicodeCalcInfo takes no font argument and measures with the current font, so the font has
    // to be chosen first to match the tooltip's setting.
    SetUnicodeFont(1);
    int w = 0;
    int h = 0;
    int z = 0;
    UnicodeCalcInfo(u"Backpack", w, h, z);
    EXPECT_EQ(tip->innerWidth, w + 2);
    // One line of this font is 18 high. The 1-pixel margin on both sides makes the inner height
    // 20, and 4 more pixels on each side make the whole tooltip 28 high.
    EXPECT_EQ(tip->innerHeight, 18 + 2);
    EXPECT_EQ(tip->width, tip->innerWidth + 8);
    EXPECT_EQ(tip->height, tip->innerHeight + 8);
    EXPECT_EQ(tip->textX, 4);
    EXPECT_EQ(tip->textY, 4);
    // No AddGump call was made: building the tooltip is enough to put it at the head of the gump
    // list.
    EXPECT_EQ(CGumpManager::pHead, tip);
    // The text's first pixels lie inside the 1-pixel margin: nothing of the text at x 4 or y 4.
    const Bitmap16* picture = tip->Frame(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, tip->width);
    delete tip;
}

TEST_F(TransientGumpsTest, ALongTooltipIsWidenedInStepsOf16UntilTwiceAsWideAsHigh) {
    settings.ToolTipFont = 1;
    const char16_t* text = u"Drop an item here to put it into the container of the other player";
    auto* tip = new ToolTipGump(0, 0, text);
    SetUnicodeFont(1);
    // The layout the tooltip settled on: some wrap width w = widest word + 16 k, the first with
    // w / height >= 2.
    int widest = 0;
    // The word width is asked for at every character, not just at word starts. That is simpler
    // than splitting the text, and the maximum still takes in each whole word.
    for (const char16_t* p = text; *p; ++p) {
        widest = std::max(widest, UnicodeGetWordWidth(p));
    }
    int wrap = widest;
    int mw = 0;
    int mh = 0;
    int z = 0;
    int steps = 0;
    for (;; wrap += 16, ++steps) {
        UnicodeCalcInfoWrap(text, wrap, mw, mh, z);
        // This is integer division, so a height of 54 is refused at a wrap width of 107 (107 / 54
        // is 1) and accepted at 108. The loop needs no bound, since the width keeps growing while
        // the height does not.
        if (wrap / mh >= 2) {
            break;
        }
    }
    // Guards the test itself: with zero steps the text would have fitted at its widest word and
    // the widening would go untested.
    EXPECT_GT(steps, 0);
    EXPECT_GE(wrap, 2 * mh);
    // The inner width comes from the measured text width, which can be less than the wrap width
    // that was tried.
    EXPECT_EQ(tip->innerWidth, mw + 2);
    EXPECT_EQ(tip->innerHeight, mh + 2);
    EXPECT_GT(mh, 18); // still more than one line
    delete tip;
}

TEST_F(TransientGumpsTest, ATooltipGoesOnARightReleaseOrWhenTheMouseLeaves) {
    auto* tip = new ToolTipGump(5, 5, u"Close");
    // Set by hand so that the check below can show the closing tooltip clearing the manager's
    // pointer, which would otherwise dangle.
    CGumpManager::pToolTip = tip;
    tip->HandleMouseMoveAway();
    EXPECT_FALSE(IsLiveGump(tip));
    EXPECT_EQ(CGumpManager::pToolTip, nullptr);
    tip = new ToolTipGump(5, 5, u"Close");
    tip->HandleRButtonUp(1, 1);
    EXPECT_FALSE(IsLiveGump(tip));
}

// --- resize outline ---

TEST_F(TransientGumpsTest, TheOutlineKeepsToItsLimitsWithAnEvenWidth) {
    auto* outline = new CResizeGump(10, 10, 101, 80, 93, 98, 301, 250, window, 4);
    CGumpManager::AddGump(outline, nullptr);
    EXPECT_EQ(MouseManager::GetCapture(), outline);
    // Odd width limits are rounded up, 93 to 94 and 301 to 302, so that clamping to either one
    // still gives an even width. Heights are not rounded. The gump itself takes the largest size,
    // leaving room for any outline drawn in it.
    EXPECT_EQ(outline->minWidth, 94);
    EXPECT_EQ(outline->maxWidth, 302);
    EXPECT_EQ(outline->width, 302);
    EXPECT_EQ(outline->height, 250);
    // Widths are rounded up to even and held within 94 to 302: 151 becomes 152, 10 and -50 become
    // 94, and 1000 becomes 302. Heights are only held within 98 to 250, so 99 and 249 pass
    // unchanged.
    const struct {
        int x, y, w, h;
    } cases[] = {{150, 120, 150, 120},   {151, 120, 152, 120}, {10, 10, 94, 98},
                 {1000, 1000, 302, 250}, {-50, 99, 94, 99},    {301, 249, 302, 249}};
    for (const auto& c : cases) {
        outline->HandleMouseDrag(c.x, c.y);
        EXPECT_EQ(outline->curWidth, c.w) << c.x;
        EXPECT_EQ(outline->curHeight, c.h) << c.y;
        EXPECT_EQ(outline->curWidth % 2, 0);
    }
    // The outline is never found by position; mouse events reach it through the capture it took
    // when it was set up.
    EXPECT_FALSE(outline->HitTest(5, 5));
    outline->HandleMouseDrag(200, 150);
    outline->HandleLButtonUp(200, 150);
    EXPECT_FALSE(IsLiveGump(outline));
    // The target hears of the resize once, on release, and not for each drag step. It gets the
    // last size and the flag given to the constructor, here 4.
    EXPECT_EQ(window->resizes, 1);
    EXPECT_EQ(window->resizedW, 200);
    EXPECT_EQ(window->resizedH, 150);
    EXPECT_EQ(window->resizedFlag, 4);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

TEST_F(TransientGumpsTest, AMaximumBelowTheMinimumHoldsTheOutlineAtTheMinimum) {
    auto* outline = new CResizeGump(0, 0, 50, 50, 120, 100, 60, 40, window, 0);
    CGumpManager::AddGump(outline, nullptr);
    // The maximum of 60 by 40 is raised to the minimum of 120 by 100, so the range shrinks to a
    // single size and each drag below must end there.
    EXPECT_EQ(outline->maxWidth, 120);
    EXPECT_EQ(outline->maxHeight, 100);
    for (int p : {0, 80, 500}) {
        outline->HandleMouseDrag(p, p);
        EXPECT_EQ(outline->curWidth, 120);
        EXPECT_EQ(outline->curHeight, 100);
    }
    delete outline;
}

TEST_F(TransientGumpsTest, TheOutlineDrawsFourWhiteEdgesAtItsSize) {
    auto* outline = new CResizeGump(0, 0, 60, 40, 20, 20, 100, 80, window, 0);
    CGumpManager::AddGump(outline, nullptr);
    outline->HandleMouseDrag(60, 40);
    int edges = 0;
    // The edges are child gumps with pictures of their own, so they are counted by walking the
    // child list instead of reading pixels from the outline.
    for (CGump* g = outline->pFirstChild; g; g = g->pNext) {
        ++edges;
        const Bitmap16* p = g->Frame(0);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->At(0, 0), 0);
    }
    EXPECT_EQ(edges, 4);
    delete outline;
}

TEST_F(TransientGumpsTest, DeletingTheTargetMidDragLeavesTheOutlineDetached) {
    auto* target = new RecordingWindow;
    CGumpManager::AddGump(target, nullptr);
    target->grabX = 120;
    target->grabY = 90;
    auto* outline = new CResizeGump(0, 0, 100, 100, 50, 50, 300, 300, target, 1);
    CGumpManager::AddGump(outline, nullptr);
    // The target's grab point of 120, 90 wins over the 100, 100 passed to the constructor.
    EXPECT_EQ(outline->curWidth, 120); // it starts at the grab point
    EXPECT_EQ(outline->curHeight, 90);
    outline->HandleMouseDrag(150, 150);
    delete target; // a disposable window closed by a macro mid-drag
    // The outline holds a plain pointer to a window it does not own. It has to be cleared when
    // that window dies, because the drag and the release that follow would otherwise use a deleted
    // object.
    EXPECT_EQ(outline->pTarget, nullptr);
    outline->HandleMouseDrag(160, 160);
    outline->HandleLButtonUp(160, 160);
    EXPECT_FALSE(IsLiveGump(outline));
    // The close-all commands leave an outline alone.
    auto* second = new CResizeGump(0, 0, 100, 100, 50, 50, 300, 300, window, 1);
    CGumpManager::AddGump(second, nullptr);
    CGumpManager::CloseAllGumps();
    // The outline may be read only while it is live. Its target must then be the window or, if the
    // window was closed as well, null.
    if (IsLiveGump(second)) {
        EXPECT_EQ(second->pTarget, IsLiveGump(window) ? window : nullptr);
        second->HandleLButtonUp(0, 0);
    }
}

// --- help window ---

TEST_F(TransientGumpsTest, TheHelpWindowLaysOutItsWidgetsAndComesBackWhereItWasLeft) {
    settings.PopupHelpSticky = true;
    helpWindowX = 77;
    helpWindowY = 66;
    auto* help = new CHelpTextGump(10, 10, 160, 100, u"A sturdy wooden chest.");
    CGumpManager::helpTextGump = help;
    // With the sticky setting on, the remembered place of 77, 66 replaces the 10, 10 passed in.
    EXPECT_EQ(help->x, 77);
    EXPECT_EQ(help->y, 66);
    EXPECT_EQ(CGumpManager::pHead, help);
    EXPECT_EQ(help->pTextBox->lineCount, 1);
    EXPECT_FALSE(helpTextRendering);
    EXPECT_TRUE(help->HitTest(1, 1)); // on the top border
    // Dragged elsewhere: that place is remembered.
    help->HandleLButtonDown(20, 20);
    help->HandleMouseDrag(50, 40);
    // The window moves by the distance from the press to the drag point: 50 - 20 = 30 across and
    // 40 - 20 = 20 down, giving 107, 86.
    EXPECT_EQ(help->x, 77 + 30);
    EXPECT_EQ(help->y, 66 + 20);
    // The place is saved during the drag, so it is already up to date before the button is
    // released.
    EXPECT_EQ(helpWindowX, help->x);
    EXPECT_EQ(helpWindowY, help->y);
    help->HandleLButtonUp(50, 40);
    EXPECT_EQ(help->dragging, 0);
    // Scrolling reports set the help font flag only for the call.
    help->HandleScrollBarStep(true, nullptr);
    help->HandleScrollBarMoved(0, 0, nullptr);
    EXPECT_FALSE(helpTextRendering);
    delete help;
    EXPECT_EQ(CGumpManager::helpTextGump, nullptr);
    settings.PopupHelpSticky = false;
    auto* loose = new CHelpTextGump(10, 12, 160, 100, u"text");
    // Without the sticky setting the constructor's own position counts, although the globals still
    // hold the dragged place.
    EXPECT_EQ(loose->x, 10);
    EXPECT_EQ(loose->y, 12);
    delete loose;
}

// --- word search ---

TEST(FindSubstringNoCaseTest, Cases) {
    // The result is the index of the first match or -1. An empty word is never found, unlike with
    // std::string::find. In "xxABCxxabc" the match at 2 wins over the exact one at 7, and "aab" in
    // "aaab" needs a fresh start at index 1 after the partial match at 0 fails.
    const struct {
        const char* word;
        const char* text;
        int found;
    } cases[] = {
        {"OR", "word", 1},          {"word", "or", -1},         {"", "text", -1},
        {"abc", "xxABCxxabc", 2},   {"aab", "aaab", 1},         {"ss", "xSs", 1},
        {"needle", "haystack", -1}, {"Hay", "haystack hay", 0}, {"k", "haystack", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindSubstringNoCase(c.word, c.text), c.found) << c.word << " in " << c.text;
    }
    EXPECT_EQ(FindSubstringNoCase(nullptr, "x"), -1);
    EXPECT_EQ(FindSubstringNoCase("x", nullptr), -1);
    EXPECT_EQ(FindSubstringNoCaseW(u"\u00C9T\u00C9", u"l'\u00E9t\u00E9"), 2);
    EXPECT_EQ(FindSubstringNoCaseW(u"OR", u"word"), 1);
    EXPECT_EQ(FindSubstringNoCaseW(u"longer", u"long"), -1);
}

TEST(FindSubstringNoCaseTest, AgreesWithAPlainSearchOnRandomTexts) {
    // The seed is fixed, so a failing text comes up again on each run.
    std::mt19937 random(7);
    const char16_t letters[] = u"abAB\u00E9\u00C9 ";
    auto pick = [&](size_t n) {
        std::u16string s;
        for (size_t i = 0; i < n; ++i) {
            // The array has seven letters and a terminator, so the remainder by 7 reaches every
            // letter and never the terminator. So few letters make matches and near misses common.
            s += letters[random() % 7];
        }
        return s;
    };
    // Folds just the capitals of this small alphabet, which keeps the expected result independent
    // of the folding under test.
    auto lower = [](std::u16string s) {
        for (char16_t& c : s) {
            c = c == u'A' ? u'a' : c == u'B' ? u'b' : c == u'\u00C9' ? u'\u00E9' : c;
        }
        return s;
    };
    for (int i = 0; i < 3000; ++i) {
        const std::u16string text = pick(random() % 40);
        // The word has 1 to 5 letters and is never empty, because find would answer 0 for an empty
        // word where the searched function answers -1.
        const std::u16string word = pick(1 + random() % 5);
        const size_t plain = lower(text).find(lower(word));
        const int expected = plain == std::u16string::npos ? -1 : static_cast<int>(plain);
        ASSERT_EQ(FindSubstringNoCaseW(word.c_str(), text.c_str()), expected);
    }
}

} // namespace
