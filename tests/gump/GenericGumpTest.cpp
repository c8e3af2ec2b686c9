// Server-described gumps: the layout language, pages, groups,
// buttons, check boxes, radio buttons, text entries, HTML areas, and the 0xB1 reply bytes.
#include "HtmlGumpTestSupport.h"

#include "app/FileManager.h"
#include "gump/GenericGump.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using gumptest::ExpectGolden;
using gumptest::HtmlGumpTest;

constexpr int kFrameArt = 0x100;
constexpr int kOkUp = 0x200;
constexpr int kOkDown = 0x202;
constexpr int kBoxOff = 0x300;
constexpr int kBoxOn = 0x301;
constexpr int kRadioOff = 0x302;
constexpr int kRadioOn = 0x303;
constexpr int kPicture = 0x0011;

// Numbers in the packet go high byte first, whatever the order of the machine, so 0x0102 is
// written as 1, 2.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    // The shift runs through 24, 16, 8 and 0. It has to be signed, since the loop ends when it
    // drops below 0.
    for (int s = 24; s >= 0; s -= 8) {
        b.push_back(static_cast<uint8_t>(v >> s));
    }
}

class GenericGumpTest : public HtmlGumpTest {
protected:
    GenericGump* Open(const std::string& layout, const std::vector<std::u16string>& lines = {},
                      uint32_t serial = 0x01020304, uint32_t id = 0x0A0B0C0D) {
        // The constructor puts the gump into the manager's list itself, so the pointer is not kept
        // here but looked up again. The result is null when no generic gump is in the list.
        new GenericGump(50, 40, layout, lines, serial, id);
        return Current();
    }
    static GenericGump* Current() {
        // New gumps go to the head of the list, so with several open this gives the newest, and it
        // passes over gumps of other kinds.
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (g->IsGenericGump()) {
                return static_cast<GenericGump*>(g);
            }
        }
        return nullptr;
    }
    // Press and release at a point of the gump.
    static void Click(GenericGump* gump, int x, int y) {
        // The release may close and delete the gump, for instance on a reply button. After such a
        // click callers have to ask Current again instead of using their pointer.
        gump->HandleLButtonDown(x, y);
        gump->HandleLButtonUp(x, y);
    }
    static GenericElement* Find(GenericGump* gump, int kind, int nth = 0) {
        // Walks the tree with a stack of its own, parents before children. Children are pushed
        // last to first so that they come off in the order of the layout.
        std::vector<GenericElement*> stack;
        for (auto it = gump->root.rbegin(); it != gump->root.rend(); ++it) {
            stack.push_back(it->get());
        }
        while (!stack.empty()) {
            GenericElement* e = stack.back();
            stack.pop_back();
            // The count goes down only for elements of the wanted kind, because the second test is
            // not reached for others. With nth 1 the first match is passed over and the second
            // returned.
            if (e->kind == kind && nth-- == 0) {
                return e;
            }
            for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) {
                stack.push_back(it->get());
            }
        }
        return nullptr;
    }
    static std::vector<uint8_t> Reply(uint32_t serial, uint32_t id, uint32_t button,
                                      const std::vector<uint32_t>& on,
                                      const std::vector<std::pair<uint16_t, std::u16string>>& texts) {
        // The two bytes after the 0xB1 are room for the packet's length, which is known only at
        // the end. A reply without switches or texts is 23 bytes: 3, then three numbers of 4 and
        // two counts of 4.
        std::vector<uint8_t> b = {0xB1, 0, 0};
        Put32(b, serial);
        Put32(b, id);
        Put32(b, button);
        Put32(b, static_cast<uint32_t>(on.size()));
        for (uint32_t s : on) {
            Put32(b, s);
        }
        Put32(b, static_cast<uint32_t>(texts.size()));
        for (const auto& [tid, text] : texts) {
            Put16(b, tid);
            // The length of a text is counted in 16-bit units, not in bytes, and no terminator
            // follows it.
            Put16(b, static_cast<uint16_t>(text.size()));
            for (char16_t c : text) {
                Put16(b, c);
            }
        }
        b[1] = static_cast<uint8_t>(b.size() >> 8);
        b[2] = static_cast<uint8_t>(b.size());
        return b;
    }
};

TEST_F(GenericGumpTest, PagesShowTheirElementsAndAReplyButtonAnswersAndCloses) {
    // Layouts write art numbers in decimal, so 512 and 514 are 0x200 and 0x202. After them a
    // button has its type, its page and its id: "1 0 5" replies with id 5, and "0 1 0" turns to
    // page 1. What stands before the first page keyword belongs to every page.
    GenericGump* gump = Open("{ gumppic 0 0 17 }{ page 1 }{ button 10 130 512 514 1 0 5 }"
                             "{ page 2 }{ button 100 130 512 514 0 1 0 }");
    ASSERT_NE(gump, nullptr);
    EXPECT_STREQ(gump->gumpName, "generic gump");
    EXPECT_EQ(gump->x, 50);
    EXPECT_EQ(gump->y, 40);
    EXPECT_EQ(gump->currentPage, 1);
    EXPECT_TRUE(gump->HitTest(1, 1));      // the picture, on every page
    EXPECT_TRUE(gump->HitTest(12, 132));   // the first button
    EXPECT_FALSE(gump->HitTest(102, 132)); // the page-2 button is not visible
    // A click where a button of another page lies must do nothing, so hidden elements are out of
    // reach as well as out of sight.
    Click(gump, 102, 132);
    EXPECT_TRUE(TakeSent().empty());
    Click(gump, 12, 132);
    EXPECT_EQ(TakeSent(), Reply(0x01020304, 0x0A0B0C0D, 5, {}, {}));
    // The reply button deleted the gump, so the list is asked and the old pointer is left alone.
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(GenericGumpTest, PageButtonsTurnTheGumpsOrTheirGroupsPage) {
    GenericGump* gump = Open("{page 1}{button 0 0 512 514 0 2 0}{page 2}{gumppic 0 40 768}");
    ASSERT_NE(gump, nullptr);
    EXPECT_FALSE(gump->HitTest(2, 42));
    // The press only changes the button's look and the page turns on the release, which is why the
    // two halves are sent separately here.
    gump->HandleLButtonDown(2, 2);
    EXPECT_EQ(Find(gump, kGenericButton)->state, 1); // the pressed look
    gump->HandleLButtonUp(2, 2);
    EXPECT_EQ(gump->currentPage, 2);
    // The button goes back to its unpressed look even though it is hidden by now, so it will not
    // appear pressed when page 1 returns.
    EXPECT_EQ(Find(gump, kGenericButton)->state, 0);
    EXPECT_TRUE(gump->HitTest(2, 42));
    EXPECT_FALSE(gump->HitTest(2, 2));
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(GenericGumpTest, RadioButtonsInAGroupAreExclusiveAndTheReplyListsTheOnesThatAreOn) {
    GenericGump* gump = Open("{group 1}{radio 0 0 770 771 1 11}{radio 20 0 770 771 0 12}{group 0}"
                             "{checkbox 0 30 768 769 0 21}{checkbox 20 30 768 769 1 22}"
                             "{button 0 60 512 514 1 0 9}");
    ASSERT_NE(gump, nullptr);
    // Elements after a group keyword hang below the group's node, and "group 0" leads back to the
    // root. The two radios therefore count here only through their group.
    ASSERT_EQ(gump->root.size(), 4u); // the group node, the two check boxes and the button
    GenericElement* first = Find(gump, kGenericRadio, 0);
    GenericElement* second = Find(gump, kGenericRadio, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->parent, gump->root[0].get());
    // Turning one radio on turns off the others of its group. The check boxes are independent and
    // each click just flips one.
    Click(gump, 22, 2);
    EXPECT_EQ(first->state, 0);
    EXPECT_EQ(second->state, 1);
    Click(gump, 2, 32);  // box 21 on
    Click(gump, 22, 32); // box 22 off
    Click(gump, 2, 62);
    // The reply lists the ids in layout order and carries only those that are on now. 11 and 22
    // were on when the gump opened but have been turned off since.
    EXPECT_EQ(TakeSent(), Reply(0x01020304, 0x0A0B0C0D, 9, {12, 21}, {}));
}

TEST_F(GenericGumpTest, TextEntriesTakeKeysUpToTheirLimit) {
    GenericGump* gump = Open("{textentry 0 0 200 20 0 7 0}", {u"ab"});
    ASSERT_NE(gump, nullptr);
    GenericElement* entry = Find(gump, kGenericTextEntry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, u"ab");
    gump->HandleKey(u'c'); // no entry has the focus yet
    EXPECT_EQ(entry->text, u"ab");
    Click(gump, 5, 5);
    // The focus has two levels: the manager knows which gump gets the keys, and the gump knows
    // which of its entries does. Both have to be set for typing to arrive.
    EXPECT_EQ(gump->focusedEntry, entry);
    EXPECT_EQ(CGumpManager::pFocus, gump);
    // The two letters and 300 more go past the limit. Keys beyond it are dropped and the text
    // stays at exactly the limit.
    for (int i = 0; i < 300; ++i) {
        gump->HandleKey(u'x');
    }
    EXPECT_EQ(entry->text.size(), kGenericEntryLimit);
    gump->HandleKey(8);
    EXPECT_EQ(entry->text.size(), kGenericEntryLimit - 1);
    gump->HandleKey(0xE02E);
    gump->HandleKey(0xE025); // arrows do nothing
    gump->HandleKey(9);
    // The three keys before this take off one character between them, so the text goes from one
    // below the limit to two below it. The tab is not typed into the text.
    EXPECT_EQ(entry->text.size(), kGenericEntryLimit - 2);
    // Enter gives the focus up on both levels and leaves the text as it is.
    gump->HandleKey(13);
    EXPECT_EQ(CGumpManager::pFocus, nullptr);
    EXPECT_EQ(gump->focusedEntry, nullptr);
}

TEST_F(GenericGumpTest, PressButtonTypeTextToggleABoxGivesTheExpectedReplyBytes) {
    GenericGump* gump = Open("{resizepic 0 0 256 220 120}{group 4}{checkbox 10 10 768 769 0 100}"
                             "{textentry 10 40 150 20 0 7 1}{group 0}{textentry 10 70 150 20 0 300 0}"
                             "{button 160 80 512 514 1 0 42}",
                             {u"", u"Hi"}, 0x40000001, 77);
    ASSERT_NE(gump, nullptr);
    Click(gump, 12, 12); // check box 100 on
    Click(gump, 20, 75); // the root entry (id 300)
    // The last letter lies outside ASCII, so the reply must carry whole 16-bit units.
    for (char16_t c : std::u16string(u"Ann\u00e9")) {
        gump->HandleKey(c);
    }
    Click(gump, 162, 82);
    // Post-order through the tree: the group's children, then the root entries in order.
    EXPECT_EQ(TakeSent(), Reply(0x40000001, 77, 42, {100}, {{7, u"Hi"}, {300, u"Ann\u00e9"}}));
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(GenericGumpTest, RightClickClosesUnlessNoclose) {
    GenericGump* gump = Open("{noclose}{nodispose}{gumppic 0 0 17}");
    ASSERT_NE(gump, nullptr);
    EXPECT_FALSE(gump->IsDisposable());
    gump->HandleRButtonUp(2, 2);
    // A gump marked noclose stays open on a right click and sends no reply either, because the
    // server would take one as the end of the gump.
    EXPECT_EQ(Current(), gump);
    EXPECT_TRUE(TakeSent().empty());
    // The first gump does not close by a right click, so the reset takes it away and the next one
    // starts with an empty list.
    CGumpManager::ResetForTests();

    gump = Open("{gumppic 0 0 17}{checkbox 0 0 768 769 1 3}");
    ASSERT_NE(gump, nullptr);
    gump->HandleRButtonUp(2, 2);
    EXPECT_EQ(Current(), nullptr);
    // Closing with the right button answers with button 0. Box 3 was on from the start and is
    // listed although the user never clicked it.
    EXPECT_EQ(TakeSent(), Reply(0x01020304, 0x0A0B0C0D, 0, {3}, {}));
}

TEST_F(GenericGumpTest, NoReplyWithoutSerialOrConnectionButTheGumpStillCloses) {
    GenericGump* gump = Open("{button 0 0 512 514 1 0 5}", {}, 0);
    ASSERT_NE(gump, nullptr);
    // A serial of 0 means there is nothing to answer, so the button closes the gump without
    // sending anything.
    Click(gump, 2, 2);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_TRUE(TakeSent().empty());
    gump = Open("{button 0 0 512 514 1 0 5}");
    // With another id the call returns false and leaves the gump open, which the next call needs.
    // With the right id it closes and replies with the button the server gave, here 6.
    EXPECT_FALSE(gump->CloseByServer(1, 6));
    EXPECT_TRUE(gump->CloseByServer(0x0A0B0C0D, 6));
    EXPECT_EQ(TakeSent(), Reply(0x01020304, 0x0A0B0C0D, 6, {}, {}));
}

TEST_F(GenericGumpTest, TheServerClosesEveryGumpOfAnIdWithItsButton) {
    Open("{button 0 0 512 514 1 0 5}", {}, 1, 0x77);
    GenericGump* other = Open("{button 0 0 512 514 1 0 5}", {}, 2, 0x88);
    Open("{button 0 0 512 514 1 0 5}", {}, 3, 0x77);
    // A gump of another kind in the same list must be passed over, since it has no id to compare.
    auto* plain = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
    CGumpManager::AddGump(plain, nullptr);
    // Closing deletes gumps out of the list while the manager walks it. The two that match are not
    // neighbours, so the walk has to go on correctly after the first deletion.
    CGumpManager::CloseGenericGumps(0x77, 6);
    std::vector<CGump*> left;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        left.push_back(g);
    }
    EXPECT_EQ(left, (std::vector<CGump*>{plain, other}));
    // The gump with serial 3 was opened last and stands nearer the front, so its reply is sent
    // before that of serial 1.
    std::vector<uint8_t> both = Reply(3, 0x77, 6, {}, {});
    const std::vector<uint8_t> first = Reply(1, 0x77, 6, {}, {});
    both.insert(both.end(), first.begin(), first.end());
    EXPECT_EQ(TakeSent(), both); // front to back
}

TEST_F(GenericGumpTest, DraggingMovesAMovableGumpOnly) {
    GenericGump* gump = Open("{gumppic 0 0 17}");
    gump->HandleLButtonDown(10, 10);
    // The gump moves by the distance from the press: 20 right and 15 down take it from 50, 40 to
    // 70, 55.
    gump->HandleMouseDrag(30, 25);
    EXPECT_EQ(gump->x, 70);
    EXPECT_EQ(gump->y, 55);
    CGumpManager::ResetForTests();
    gump = Open("{nomove}{gumppic 0 0 17}");
    gump->HandleLButtonDown(10, 10);
    gump->HandleMouseDrag(30, 25);
    EXPECT_EQ(gump->x, 50);
}

TEST_F(GenericGumpTest, LayoutReadingRules) {
    // Keywords in any case, unknown keywords ignored, missing numbers 0 (and so are the numbers
    // after one that does not read), a line index beyond the packet's lines gives no text.
    GenericGump* gump = Open("{ GumpPic 5 6 17 }{ sparkle 1 2 3 }{ text 1 2 }{ text 0 0 0 9 }{ text 0 x 0 0 }"
                             "{ checkbox 0 0 768 769 0 1 }",
                             {u"only"});
    ASSERT_NE(gump, nullptr);
    GenericElement* pic = Find(gump, kGenericGumpPic);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->x, 5);
    EXPECT_EQ(pic->y, 6);
    EXPECT_EQ(pic->width, 200);
    // The text has only two numbers, so its line index is missing and reads as 0, the first line.
    EXPECT_EQ(Find(gump, kGenericText, 0)->text, u"only"); // line 0
    EXPECT_TRUE(Find(gump, kGenericText, 1)->text.empty());
    EXPECT_EQ(Find(gump, kGenericText, 2)->text, u"only");
    // The picture, three texts and the check box make five. The unknown keyword leaves no element
    // behind, not even an empty one.
    EXPECT_EQ(gump->root.size(), 5u);
    CGumpManager::ResetForTests();

    // Successive groups nest; "group 0" returns to the root.
    gump = Open("{group 1}{group 2}{gumppic 0 0 17}{group 0}{gumppic 0 0 17}");
    // The second group lies inside the first, and the second picture stands beside the first group
    // because "group 0" leaves all levels at once, not just one.
    ASSERT_EQ(gump->root.size(), 2u);
    ASSERT_EQ(gump->root[0]->children.size(), 1u);
    EXPECT_EQ(gump->root[0]->children[0]->groupId, 2);
    EXPECT_EQ(gump->root[0]->children[0]->children.size(), 1u);
}

TEST_F(GenericGumpTest, DeepGroupNestingAndHugeSizesAreCapped) {
    std::string layout;
    for (int i = 1; i <= 500; ++i) {
        layout += "{group " + std::to_string(i) + "}";
    }
    // "group 0" leads out of the nest, so the huge background is an element of the root. Its
    // negative position and enormous size must not make the gump's picture larger than the client
    // area.
    layout += "{gumppic 0 0 17}{group 0}{resizepic -100000 -5 256 999999 999999}";
    GenericGump* gump = Open(layout);
    ASSERT_NE(gump, nullptr);
    int depth = 0;
    // Follows the first child down from the outermost group and counts the levels. It ends at the
    // first element without children, such as the picture at the bottom.
    for (GenericElement* e = gump->root[0].get(); e && !e->children.empty(); e = e->children[0].get()) {
        ++depth;
    }
    EXPECT_LE(depth, kGenericMaxGroupDepth);
    EXPECT_TRUE(Reported("GenericGump::ParseLayout: groups nest deeper than"));
    EXPECT_LE(gump->width, 640);
    EXPECT_LE(gump->height, 480);
    ASSERT_NE(gump->Frame(0), nullptr);
    EXPECT_EQ(gump->Frame(0)->width, gump->width);
}

TEST_F(GenericGumpTest, HtmlAreasOwnABoxShownOnTheirPage) {
    GenericGump* gump =
        Open("{page 1}{htmlgump 10 10 150 60 0 1 0}{page 2}{xmfhtmlgump 10 10 150 60 1000 0 1}",
             {u"<B>Hello</B> <A HREF=\"http://k.example/\">there</A>"});
    ASSERT_NE(gump, nullptr);
    auto* html = static_cast<GenericHtmlElement*>(Find(gump, kGenericHtml, 0));
    auto* other = static_cast<GenericHtmlElement*>(Find(gump, kGenericHtml, 1));
    ASSERT_TRUE(html && html->box && other && other->box);
    // The element holds the box, but the box has the gump as its parent.
    EXPECT_EQ(html->box->pParent, gump);
    EXPECT_EQ(html->box->flags, 8194u | kHtmlBoxNoScrollBar);
    EXPECT_EQ(other->box->flags, 8322u);
    // Page 1 is shown at first, so only the box of that page is visible, although both boxes are
    // made when the layout is read.
    EXPECT_EQ(html->box->visible, 1);
    EXPECT_EQ(other->box->visible, 0);
    ASSERT_NE(html->box->document, nullptr);
    // The three runs are the bold word, the space after it and the link.
    EXPECT_EQ(html->box->document->runs.size(), 3u);
    // Setting the page alone changes nothing on the boxes. Their visible flags follow in Render,
    // so that has to be called before they are read.
    gump->currentPage = 2;
    gump->Render();
    EXPECT_EQ(html->box->visible, 0);
    EXPECT_EQ(other->box->visible, 1);
}

TEST_F(GenericGumpTest, HtmlBoxesArePicturedWithinTheLayoutsBudget) {
    // Each box's picture is the client area at most (640 x 480 here): only as many as the budget
    // holds are made, and one line says the rest were left out.
    std::string layout;
    for (int i = 0; i < 100; ++i) {
        layout += "{htmlgump 0 0 2048 2048 0 1 0}";
    }
    layout += "{button 10 10 512 514 1 0 5}";
    GenericGump* gump = Open(layout, {u"Hello"});
    ASSERT_NE(gump, nullptr);
    int64_t pictured = 0;
    int boxes = 0;
    // The number of boxes found so far is also the index of the next one to look for, so the loop
    // ends at the first index without a box.
    for (GenericElement* e = Find(gump, kGenericHtml, 0); e; e = Find(gump, kGenericHtml, boxes)) {
        auto* html = static_cast<GenericHtmlElement*>(e);
        ASSERT_NE(html->box, nullptr);
        pictured += static_cast<int64_t>(html->box->Frame(0)->width) * html->box->Frame(0)->height;
        ++boxes;
    }
    // A box of 2048 x 2048 is cut to 640 x 480, which is 307200 pixels. The whole division gives
    // the number of boxes that fit, and one that would only fit in part is not made.
    EXPECT_EQ(boxes, kGenericHtmlPixels / (640 * 480));
    EXPECT_LE(pictured, kGenericHtmlPixels);
    EXPECT_EQ(reports.Count("GenericGump::ParseLayout: " + std::to_string(100 - boxes) +
                            " elements go past the layout's budget"),
              1);
    // A small element after them still fits and works.
    ASSERT_NE(Find(gump, kGenericButton), nullptr);
    // The button comes after the boxes in the layout and lies on top of them, so it gets the
    // click.
    Click(gump, 12, 12);
    EXPECT_EQ(TakeSent(), Reply(0x01020304, 0x0A0B0C0D, 5, {}, {}));

    // Tiny boxes: each still holds a box and its scroll bar, so their number is capped too.
    layout.clear();
    // A box of one pixel hardly uses the pixel budget, so 1000 of them reach the limit on the
    // number of areas instead.
    for (int i = 0; i < 1000; ++i) {
        layout += "{htmlgump 0 0 1 1 0 0 1}";
    }
    gump = Open(layout, {u"Hello"});
    ASSERT_NE(gump, nullptr);
    EXPECT_EQ(gump->root.size(), kGenericHtmlAreas);
}

TEST_F(GenericGumpTest, ALongLineNamedOverAndOverIsCopiedOnlyWithinTheBudget) {
    const std::u16string longLine(30000, u'x');
    std::string layout;
    for (int i = 0; i < 1000; ++i) {
        // Every element names the same line of 30000 characters and would hold its own copy. Texts
        // and HTML areas take turns because both have to draw on the same budget of characters.
        layout += i % 2 ? "{text 0 0 0 0}" : "{htmlgump 0 0 10 10 0 0 0}";
    }
    GenericGump* gump = Open(layout + "{textentry 0 30 100 20 0 1 1}", {longLine, u"name"});
    ASSERT_NE(gump, nullptr);
    size_t held = 0;
    size_t elements = 0;
    for (const auto& e : gump->root) {
        held += e->text.size();
        ++elements;
    }
    EXPECT_LE(held, kGenericLayoutTextChars);
    // The whole division gives the long copies that fit, and the 1 is the text entry at the end.
    // An element that does not fit is left out without ending the reading of the layout.
    EXPECT_EQ(elements, kGenericLayoutTextChars / longLine.size() + 1);
    EXPECT_EQ(Find(gump, kGenericTextEntry)->text, u"name"); // a short text still fits
    EXPECT_TRUE(Reported("elements go past the layout's budget"));
}

TEST_F(GenericGumpTest, ALayoutDrawsNoMoreThanItsBudgetAtOnce) {
    // Large backgrounds over and over: only as many as the pixels allow are drawn (each covers
    // the 640 x 480 picture), the small entry after them still is, and one line says so however
    // often the gump is drawn.
    std::string layout;
    for (int i = 0; i < 2240; ++i) {
        // Only the part inside the 640 x 480 picture counts, so each background costs 307200
        // pixels and not 2048 x 2048.
        layout += "{resizepic 0 0 3500 2048 2048}";
    }
    GenericGump* gump = Open(layout + "{textentry 10 10 100 20 0 1 0}");
    ASSERT_NE(gump, nullptr);
    const size_t fit = static_cast<size_t>(kGenericLayoutPixels / (640 * 480));
    EXPECT_LE(gump->drawnPixels, kGenericLayoutPixels);
    // The one beyond the backgrounds is the text entry. It is small enough for what is left of the
    // budget, so drawing goes on past the elements that were too large.
    EXPECT_EQ(gump->drawnElements, fit + 1);
    EXPECT_TRUE(Find(gump, kGenericTextEntry)->drawn);
    // Drawing a second time leaves out the same elements again, but the report must still have
    // been made only once.
    gump->Render();
    EXPECT_EQ(
        reports.Count("GenericGump::Render: " + std::to_string(2240 - fit) + " elements go past the budget"),
        1);
    CGumpManager::ResetForTests();

    // Many small pictures: the count of elements drawn at once.
    layout.clear();
    for (int i = 0; i < 3000; ++i) {
        // The remainder keeps each picture's left side inside the 640 pixels of width. They are
        // small, so the number of elements is the limit that stops them.
        layout += "{gumppic " + std::to_string(i % 600) + " 0 768}";
    }
    gump = Open(layout);
    ASSERT_NE(gump, nullptr);
    EXPECT_EQ(gump->drawnElements, kGenericDrawnElements);
    CGumpManager::ResetForTests();

    // A layout of many pages, each within the budget though all of them together are not: every
    // page is drawn whole.
    reports.Clear();
    layout.clear();
    for (int page = 1; page <= 20; ++page) {
        layout += "{page " + std::to_string(page) + "}{resizepic 0 0 3500 640 480}{gumppic 10 10 768}";
    }
    gump = Open(layout);
    ASSERT_NE(gump, nullptr);
    for (int page = 1; page <= 20; ++page) {
        gump->currentPage = page;
        gump->Render();
        // The budget counts from nothing at each render and only for the page shown. Each page
        // draws its background and its picture, however many pages there are.
        EXPECT_EQ(gump->drawnElements, 2u) << page;
    }
    EXPECT_FALSE(Reported("go past the budget"));
}

TEST_F(GenericGumpTest, AKeyOrAClickRedrawsOnlyTheElementsUnderIt) {
    // A background under everything, a row of pictures away from the controls, and controls.
    std::string layout = "{resizepic 0 0 3500 400 300}";
    for (int i = 0; i < 40; ++i) {
        layout += "{gumppic " + std::to_string(i * 9) + " 200 768}";
    }
    layout += "{textentry 10 10 150 20 0 7 0}{textentry 10 40 150 20 0 8 0}{checkbox 200 10 768 769 0 1}"
              "{group 1}{radio 200 40 770 771 1 2}{radio 240 40 770 771 0 3}{group 0}"
              "{button 300 10 512 514 0 0 0}";
    // As the shell wires it: a gump that loses the keyboard focus hides its caret.
    GetGumpHooks().drawWithoutFocus = [](CGump* old) {
        // The hook gets gumps of every kind, so the kind is checked before the cast.
        if (old->IsGenericGump()) {
            static_cast<GenericGump*>(old)->LoseFocus();
        }
    };
    GenericGump* gump = Open(layout, {u"ab"});
    ASSERT_NE(gump, nullptr);
    // One background, 40 pictures, two entries, one check box, two radios and one button make 47.
    // The group's node draws nothing itself and is not counted.
    ASSERT_EQ(gump->drawnElements, 47u);
    // The steps build on each other, so their order matters: typing needs the focus from the step
    // before, and the backspace takes off the letter just typed. The button turns pages instead of
    // replying, so the gump is still there after its release.
    const struct {
        const char* what;
        std::function<void()> act;
        size_t drawn; // the background and the element changed
    } steps[] = {
        {"focus an entry", [&] { Click(gump, 20, 15); }, 2},
        {"type", [&] { gump->HandleKey(u'x'); }, 2},
        {"backspace", [&] { gump->HandleKey(8); }, 2},
        {"focus the other entry", [&] { Click(gump, 20, 45); }, 2},
        {"drop the focus", [&] { gump->HandleKey(13); }, 2},
        {"toggle the box", [&] { Click(gump, 202, 12); }, 2},
        {"switch the radio", [&] { Click(gump, 242, 42); }, 2},
        {"press the button", [&] { gump->HandleLButtonDown(302, 12); }, 2},
        {"release it", [&] { gump->HandleLButtonUp(302, 12); }, 2},
    };
    for (const auto& step : steps) {
        step.act();
        // The count has to be read before the full render below, which sets it anew for all
        // elements.
        EXPECT_EQ(gump->drawnElements, step.drawn) << step.what;
        // The picture is the one a whole render makes.
        const std::vector<uint16_t> partial = gump->Frame(0)->pixels;
        gump->Render();
        EXPECT_EQ(partial, gump->Frame(0)->pixels) << step.what;
    }
    EXPECT_EQ(Find(gump, kGenericTextEntry, 0)->text, u"ab");
    EXPECT_EQ(Find(gump, kGenericRadio, 1)->state, 1);
}

// The install's own Unicode fonts, not mapped yet: the gump arrives before any speech or other
// Unicode text has been drawn.
class GenericGumpFirstTextTest : public GenericGumpTest {
protected:
    void SetUp() override {
        GenericGumpTest::SetUp();
        // Forgets the fonts that the base class's setup may have put in use. It comes after that
        // setup, and before the new path is set and the file manager started with it.
        UnicodeResetForTests();
        ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "korvane").string()));
        FileManager::startup();
    }
    void TearDown() override {
        // The gumps go first, while the files their fonts may be mapped from are still managed.
        GenericGumpTest::TearDown();
        FileManager::ResetForTests();
    }

    // As a member it is made before SetUp runs and destroyed after TearDown, so it surrounds all
    // use of the registry in these tests.
    testsupport::ScopedUserFolders folders;
};

TEST_F(GenericGumpFirstTextTest, AnHtmlAreaShowsItsTextBeforeAnyOtherTextWasDrawn) {
    // The test would prove nothing if the fonts were in use already, so this state is checked
    // before the gump is opened.
    ASSERT_FALSE(UnicodeFontsLoaded());
    GenericGump* gump = Open("{htmlgump 10 10 150 40 0 0 0}", {u"Hello <B>there</B>"});
    ASSERT_NE(gump, nullptr);
    auto* html = static_cast<GenericHtmlElement*>(Find(gump, kGenericHtml));
    ASSERT_TRUE(html && html->box);
    // The pixels are copied, because the box draws into the same picture again below and the first
    // result would be lost.
    const std::vector<uint16_t> first = html->box->Frame(0)->pixels;
    // The unframed box fills with background 0, so every lit pixel is a glyph's.
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](uint16_t p) { return p != 0; }), 40);
    // The same picture as once the fonts are in use.
    html->box->Render();
    EXPECT_EQ(first, html->box->Frame(0)->pixels);
}

TEST_F(GenericGumpTest, AGumpWithButtonsATextEntryAndACheckBox) {
    // The three lines go to the label, the caption of the check box and the text entry, in that
    // order. The layout mixes most kinds of element in one gump, so one picture covers how they
    // are placed and overlap.
    GenericGump* gump = Open("{resizepic 0 0 3500 240 110}{text 15 8 0 0}{checkbox 15 34 768 769 1 1}"
                             "{text 35 32 0 1}{textentry 15 58 140 20 0 2 2}"
                             "{button 160 70 512 514 1 0 1}{radio 110 34 770 771 0 3}",
                             {u"Your name", u"Remember", u"Ann"});
    ASSERT_NE(gump, nullptr);
    ExpectGolden("server_gump.txt", *gump->Frame(0));
}

} // namespace
