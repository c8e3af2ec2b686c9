// HTML boxes: drawing, following links (web pages through the spawner, internal pages, anchors),
// editing keys, the cut buffer, the character limit and resizing.
#include "HtmlGumpTestSupport.h"

#include "gump/ChatWidgets.h"
#include "render/GumpArt.h"

#include <string>

namespace {

using gumptest::ExpectGolden;
using gumptest::HtmlGumpTest;

// Drives HTML boxes through the same handlers the gump layer calls: mouse presses, drags and
// releases, key codes and scroll bar reports. Most tests build a box on a solid parent, send
// input, then read back the box's text, selection, scroll position or size. Results that leave the
// box are read from the list of spawned commands, the reports, the focus pointer and the state
// shared by all HTML boxes. Shift is a flag in the fixture, so a test sets it before the key or
// drag it should affect and clears it afterwards.
constexpr int kKeyShiftInsert = 0xE02D;
constexpr int kKeyDelete = 0xE02E;
constexpr int kKeyEnd = 0xE023;
constexpr int kKeyHome = 0xE024;
constexpr int kKeyLeft = 0xE025;
constexpr int kKeyDown = 0xE028;

class HTMLBoxTest : public HtmlGumpTest {
protected:
    // Each call makes a new parent and overwrites the member, so a test that calls this twice can
    // reach only the latest parent through it. The text is set before the rectangle, so SetRect
    // already has a document to fit.
    HTMLBox* MakeBox(uint32_t flags, const char16_t* text, int w = 200, int h = 80, int32_t colour = 0x7FFF) {
        parent = gumptest::MakeSolidGump(20, 20, 300, 200, 0x1111);
        auto* box = new HTMLBox(parent, 3, flags, false, true);
        box->SetText(text, colour);
        box->SetRect(10, 10, w, h);
        return box;
    }
    // Presses and releases at the middle of link `link`'s first rectangle.
    static void ClickLink(HTMLBox* box, int link) {
        // The at() calls throw when the link or its rectangle is missing, which fails the test
        // instead of clicking on a stray point. The middle is used so that the click stays clear
        // of the rectangle's edges.
        const Rect r = box->document->links.at(static_cast<size_t>(link)).rects.at(0);
        const int x = (r.left + r.right) / 2;
        const int y = (r.top + r.bottom) / 2;
        box->HandleLButtonDown(x, y);
        box->HandleLButtonUp(x, y);
    }
    CGump* parent = nullptr;
};

TEST_F(HTMLBoxTest, AFramedBoxWithALink) {
    HTMLBox* box = MakeBox(kHtmlBoxSmallFrame | kHtmlBoxNoScrollBar | kHtmlReadOnly,
                           u"Visit <A HREF=\"http://korvane.example/\">our site</A> or <B>read</B> on.", 180,
                           80, 0x0C63);
    // The small frame takes room at the left, so the text may not start in column 0.
    EXPECT_EQ(box->textRect.left > 0, true);
    ExpectGolden("html_box_link.txt", *box->Frame(0));
}

TEST_F(HTMLBoxTest, WebLinksReachTheSpawnerAndOtherSchemesAreRefused) {
    HTMLBox* box =
        MakeBox(kHtmlBoxNoScrollBar | kHtmlReadOnly,
                u"<A HREF=\"https://korvane.example/a?b=1\">a</A> <A HREF=\"javascript:alert(1)\">b</A> "
                u"<A HREF=\"file:///etc/passwd\">c</A> <A HREF=\"korvane.example\">d</A>");
    ClickLink(box, 0);
    // One followed link leaves two entries, the command and its single argument, so the address
    // arrives whole with its query.
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0], "xdg-open");
    EXPECT_EQ(spawned[1], "https://korvane.example/a?b=1");
    for (int link = 1; link <= 3; ++link) {
        // Cleared on each pass, so that every refused link has to produce its own report and
        // cannot pass on the previous one.
        reports.Clear();
        ClickLink(box, link);
        EXPECT_TRUE(Reported("is not an http or https address")) << link;
    }
    // Still the two entries from the first link: none of the three refused links spawned anything.
    EXPECT_EQ(spawned.size(), 2u);
    // The followed link is now drawn in the visited colour.
    EXPECT_TRUE(box->document->links[0].visited);
}

TEST_F(HTMLBoxTest, InternalLinksGoToThePageRequestAndAnchorsScroll) {
    std::u16string requested;
    // The hook holds a reference to the local string, so it may be called only while this test is
    // running.
    GetHTMLBoxShared().requestInternalPage = [&](const std::u16string& t) { requested = t; };
    std::u16string html = u"<A INT HREF=\"help/1\">in</A> <A HREF=\"#end\">down</A> <A HREF=\"\">none</A>";
    // With the first line and the anchor's own line this makes at least 22 lines, far more than a
    // box 60 pixels high can show, so there is something to scroll.
    for (int i = 0; i < 20; ++i) {
        html += u"<BR>line";
    }
    html += u"<BR><A NAME=\"end\">end</A>";
    HTMLBox* box = MakeBox(kHtmlBoxNoScrollBar | kHtmlReadOnly, html.c_str(), 200, 60);
    ClickLink(box, 0);
    EXPECT_EQ(requested, u"help/1");
    EXPECT_TRUE(spawned.empty());
    // The anchor is clicked last because it scrolls the text. Until then the position is 0, so the
    // check below can show that the empty target left it alone.
    ClickLink(box, 2); // an empty target does nothing
    EXPECT_EQ(box->scrollPosition, 0);
    ClickLink(box, 1);
    EXPECT_GT(box->scrollPosition, 0);
    EXPECT_LE(box->scrollPosition, box->scrollRange);
}

TEST_F(HTMLBoxTest, ResizingBelowThirtyPixelsLeavesTheBoxUnchanged) {
    HTMLBox* box = MakeBox(kHtmlBoxNoScrollBar, u"text", 100, 60);
    box->resizable = true;
    shift = true;
    // Pressing with shift held starts a resize; the drags below are measured from this point.
    box->HandleLButtonDown(50, 50);
    EXPECT_TRUE(box->resizing);
    // The width would become 100 - 80 = 20, under the limit of 30, so the whole step is dropped.
    box->HandleMouseDrag(50 - 80, 50);
    EXPECT_EQ(box->width, 100);
    // Measured from the press at (50, 50), this adds 20 and 10, giving 120 by 70. The refused drag
    // did not move the starting point; measured from there, the width would have grown by 100.
    box->HandleMouseDrag(70, 60);
    EXPECT_EQ(box->width, 120);
    EXPECT_EQ(box->height, 70);
    EXPECT_EQ(GetHTMLBoxShared().lastWidth, 120);
    shift = false;
    box->HandleMouseDrag(80, 60); // shift released: the box moves instead
    EXPECT_TRUE(box->moving);
    box->HandleLButtonUp(80, 60);
    // The final position is stored in the shared state, as the width was above.
    EXPECT_EQ(GetHTMLBoxShared().lastX, box->x);
}

TEST_F(HTMLBoxTest, EditingKeysCutBufferAndLimits) {
    HTMLBox* box = MakeBox(kHtmlBoxNoScrollBar | kHtmlPlainText, u"initial text");
    // The first click in the box empties it.
    box->HandleLButtonDown(box->textRect.left + 2, box->textRect.top + 2);
    EXPECT_EQ(box->Text(), u"");
    EXPECT_EQ(CGumpManager::pFocus, box);
    for (char16_t c : std::u16string(u"hello world")) {
        box->HandleKey(c);
    }
    EXPECT_EQ(box->Text(), u"hello world");
    box->HandleKey(kKeyHome);
    shift = true;
    // Six steps cover the five letters and the space.
    for (int i = 0; i < 6; ++i) {
        box->HandleKey(0xE027); // shift+right: select "hello "
    }
    box->HandleKey(kKeyDelete); // shift+delete: cut
    EXPECT_EQ(box->Text(), u"world");
    EXPECT_EQ(GetHTMLBoxShared().cutBuffer, u"hello ");
    // Shift is still held, so End extends the selection to 5, the length of "world".
    box->HandleKey(kKeyEnd);
    EXPECT_EQ(box->selectionEnd, 5);
    shift = false;
    // Without shift, End drops the selection and leaves only the caret. Otherwise the paste below
    // could replace "world" instead of following it.
    box->HandleKey(kKeyEnd);
    shift = true;
    box->HandleKey(kKeyShiftInsert);
    shift = false;
    EXPECT_EQ(box->Text(), u"worldhello ");
    // Backspace takes the trailing space, Left steps back over the "o" and Delete removes it,
    // leaving "worldhell".
    box->HandleKey(8);
    box->HandleKey(kKeyLeft);
    box->HandleKey(kKeyDelete);
    EXPECT_EQ(box->Text(), u"worldhell");
    // Tab goes in as four spaces, not as a tab character.
    box->HandleKey(9);
    EXPECT_EQ(box->Text(), u"worldhell    ");
    box->HandleKey(13);
    EXPECT_EQ(box->Text(), u"worldhell    \n");
    box->HandleKey(kKeyDown); // below the last line: the selection stays on the caret
    // Escape ends the editing: the focus is released and the selection start returns to -1.
    box->HandleKey(27);
    EXPECT_EQ(CGumpManager::pFocus, nullptr);
    EXPECT_EQ(box->selectionStart, -1);

    // A single-line box holding 101 characters takes nothing more.
    HTMLBox* line = MakeBox(kHtmlSingleLine | kHtmlBoxNoScrollBar | kHtmlPlainText, u"");
    // Called directly, so no click is needed to make the box take keys.
    line->BeginEditing();
    for (int i = 0; i < 101; ++i) {
        line->HandleKey(u'a');
    }
    EXPECT_EQ(line->Text().size(), 101u);
    line->HandleKey(u'b');
    EXPECT_EQ(line->Text().size(), 101u);
    line->HandleKey(13); // ignored by single-line boxes
    EXPECT_EQ(line->Text().size(), 101u);

    // A read-only box ignores every key but escape.
    HTMLBox* fixed = MakeBox(kHtmlReadOnly | kHtmlBoxNoScrollBar, u"fixed");
    // The caret is placed by hand, so that the keys have a position to act on and only the
    // read-only flag can stop them.
    fixed->selectionStart = fixed->selectionEnd = 0;
    fixed->HandleKey(u'x');
    fixed->HandleKey(8);
    EXPECT_EQ(fixed->Text(), u"fixed");
}

TEST_F(HTMLBoxTest, ClickReportBoxesTellTheirParent) {
    struct Parent : CGump {
        Parent() : CGump(0, 0, nullptr, nullptr, 1, 100, 100) {}
        void HandleButtonPress(int param) override { pressed = param; }
        // Starts at -1 so that a press that was never reported cannot look like a real parameter.
        int pressed = -1;
    };
    auto* p = new Parent();
    CGumpManager::AddGump(p, nullptr);
    // 17 is the box's own number, and it is what the parent should get back.
    auto* box = new HTMLBox(p, 17, kHtmlBoxClickReport | kHtmlReadOnly | kHtmlBoxNoScrollBar, false, true);
    box->SetText(u"row", 0x7FFF);
    box->SetRect(0, 0, 120, 60);
    box->HandleLButtonDown(box->textRect.left + 1, box->textRect.top + 1);
    // Reported on the press alone; no release has been sent.
    EXPECT_EQ(p->pressed, 17);
    // The override above does not write this field, so it is set apart from the virtual call.
    EXPECT_EQ(p->lastButtonParam, 17);
}

TEST_F(HTMLBoxTest, ScrollBarReportsMoveTheTextWithinItsRange) {
    std::u16string html;
    // Thirty lines of 18 pixels come to 540, which leaves well over 400 to scroll in a box 80
    // high.
    for (int i = 0; i < 30; ++i) {
        html += u"line<BR>";
    }
    HTMLBox* box = MakeBox(kHtmlReadOnly, html.c_str(), 200, 80);
    // The bar stands at the right edge, as high as the box, and the text keeps clear of it.
    ASSERT_NE(box->scrollBar, nullptr);
    EXPECT_EQ(box->scrollBar->pParent, box);
    int arrowWidth = 0;
    int arrowHeight = 0;
    // Read from the art, so the expected positions follow the arrow's real width.
    GetGumpArtSize(kHtmlBoxArrowArt, &arrowWidth, &arrowHeight);
    EXPECT_GT(arrowWidth, 0);
    EXPECT_EQ(box->scrollBar->x, 200 - arrowWidth);
    EXPECT_EQ(box->scrollBar->height, 80);
    EXPECT_LE(box->textRect.right, 200 - arrowWidth);
    EXPECT_GT(box->scrollRange, 400);
    box->HandleScrollBarStep(true, nullptr);
    EXPECT_EQ(box->scrollPosition, kHtmlBoxScrollStep);
    box->HandleScrollBarStep(false, nullptr);
    // The second step back starts at 0 and must stay there instead of going negative.
    box->HandleScrollBarStep(false, nullptr);
    EXPECT_EQ(box->scrollPosition, 0);
    // A bar at 50 of 100 puts the text at half its range.
    box->HandleScrollBarMoved(50, 100, nullptr);
    EXPECT_EQ(box->scrollPosition, box->scrollRange / 2);
    // A position beyond the bar's maximum is clamped to the end of the range.
    box->HandleScrollBarMoved(500, 100, nullptr);
    EXPECT_EQ(box->scrollPosition, box->scrollRange);
    // A maximum of 0 gives no proportion to work with, so the report is ignored and the text stays
    // where it was.
    box->HandleScrollBarMoved(5, 0, nullptr);
    EXPECT_EQ(box->scrollPosition, box->scrollRange);
}

} // namespace
