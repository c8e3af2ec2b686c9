// The amount picker: opening from the pick-up of a pile (under the mouse, following it), the
// typed amount and the slider as a table of cases with their limits, what goes out on OK and
// Enter, the right-click and pile-gone closings, the caret with the focus, and golden pictures.
#include "WindowsTestSupport.h"
#include "tests/world/WorldFixture.h"

#include "app/CDHDCache.h"
#include "gump/CButtonGump.h"
#include "gump/CThumbGump.h"
#include "net/ActionBuilders.h"
#include "windows/CStackGump.h"
#include "world/CObjectManager.h"
#include "world/MapManager.h"
#include "world/TileData.h"
#include "world/WorldActionHooks.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint16_t kPileGraphic = 0x2004; // made stackable by the fixture
constexpr uint32_t kPileSerial = 0x40000100;
constexpr int kMouseX = 200;
constexpr int kMouseY = 150;
// The forged picker art is 166 x 66; the window rounds the width up to 168.
constexpr int kWindowWidth = 168;
constexpr int kWindowHeight = 66;
// The forged thumb is 12 wide: from x 28 it moves up to 136 - 12.
constexpr int kThumbMin = 28;
constexpr int kThumbMax = 124;
// 124 - 28 = 96 pixels of travel. The table of cases below reports slider positions from 0 to this
// value.
constexpr int kSliderRange = kThumbMax - kThumbMin;
constexpr uint16_t kWorld = 0x0C63;

using PickUpPacket = std::array<uint8_t, 7>;

// Runs the picker with the real object, gump and mouse managers, but puts its own functions into
// the world hooks: opening wires the window to the mouse, while outgoing pick-ups and requests for
// a drag picture are just recorded in sent and dragGumps for the tests to check.
class AmountPickerTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        settings.UseVerData = false;
        settings.HdUsage = KVSettings::HD_USAGE_MAX_HD;
        CDHDCache::setFolders(testsupport::FixtureDir().string(), "");
        CDHDCache::startup();
        CDHDCache::Init();
        MapManager::ResetForTests();
        ResetWorldActionHooks();
        CObjectManager::ResetForTests();
        ItemTileData& tile = TileData::MutableItem(kPileGraphic);
        // Start from a blank record, so that no flag from earlier tile data affects the pile;
        // TearDown blanks it again.
        tile = ItemTileData{};
        tile.flags = TileFlags::Stackable;
        tile.height = 1;
        MapManager::SetCenter(kX, kY, 0, 0); // before the player stands there: no map file is read
        pPlayerObject = new CPlayerMobile(1, 400, 0);
        pPlayerObject->AddToWorld(kX, kY, 0);

        RegisterStackGump();
        GetGumpHooks().drawWithoutFocus = [](CGump* oldFocus) { DrawStackGumpWithoutFocus(oldFocus); };
        // As the shell wires the pick-up: the picker follows the mouse from its middle.
        WorldActionHooks& actions = GetWorldActionHooks();
        actions.OpenAmountGump = [](CDynamicObj* pile) -> CGump* {
            CGump* picker = CGumpManager::OpenGump(pile, CStackGump::kKind, nullptr, false);
            // The opening may fail, for example without the window's art, and then null goes back
            // to the caller with no capture taken.
            if (picker) {
                static_cast<CStackGump*>(picker)->dragging = 1;
                picker->grabX = picker->width / 2;
                picker->grabY = picker->height / 2;
                // The capture is what makes MouseManager::Update move the window; dragging and the
                // grab point say how. The release of the left button ends both.
                MouseManager::SetCapture(picker);
            }
            return picker;
        };
        // This hook and the next capture the fixture, so TearDown must reset the hooks before the
        // fixture is destroyed.
        actions.SendPickUpRequest = [this](uint32_t serial, uint16_t amount) {
            PickUpPacket packet{};
            // The built bytes are kept instead of the two arguments, so a test can compare the
            // complete packet with PacketFor.
            BuildPickUpPacket(packet, serial, amount);
            sent.push_back(packet);
        };
        // With null returned there is no drag picture in these tests; the counter shows how often
        // one was asked for.
        actions.CreateDragGump = [this]() -> CGump* {
            ++dragGumps;
            return nullptr;
        };
        MouseManager::SetMousePos(kMouseX, kMouseY);
    }
    void TearDown() override {
        // The objects go first: a pile that goes takes its open picker with it.
        worldtest::ReleaseEverything();
        ResetWorldActionHooks();
        CObjectManager::ResetForTests();
        TileData::MutableItem(kPileGraphic) = ItemTileData{};
        MapManager::ResetForTests();
        CDHDCache::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }

    // Puts a pile one tile beside the player and looks it up by its serial. The amount is cut to
    // 16 bits, so 65535 is the largest that arrives unchanged. Tests that need several piles pass
    // different serials.
    static CDynamicObj* PileOf(int amount, uint32_t serial = kPileSerial) {
        CObjectManager::HandleMove(serial, kPileGraphic, 0, static_cast<uint16_t>(amount), kX + 1, kY, 0, 0,
                                   0, 0);
        return CObjectManager::FindObject(serial);
    }
    // Picks the pile up without an amount; the picker it opened.
    static CStackGump* OpenPicker(CDynamicObj* pile) {
        CObjectManager::GetObject(pile, 0);
        // Reads the link the pile holds to its window, which is null when no picker opened.
        // Callers assert on it before they use the picker.
        return pile && pile->amountPicker ? static_cast<CStackGump*>(pile->amountPicker) : nullptr;
    }
    static void Type(CStackGump* picker, const std::string& keys) {
        for (char c : keys) {
            // The cast keeps a char above 127 from reaching HandleKey as a negative key.
            picker->HandleKey(static_cast<unsigned char>(c));
        }
    }
    static int CountStackGumps() {
        int n = 0;
        // Walks the whole window list, so a second picker opened by mistake or one left behind
        // shows up in the count.
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsStackGump() ? 1 : 0;
        }
        return n;
    }
    // Lays the packet out without BuildPickUpPacket, so that a comparison tests the builder too.
    // Serial and amount go high byte first: serial 0x40000101 with amount 3 gives 07 40 00 01 01
    // 00 03.
    static PickUpPacket PacketFor(uint32_t serial, uint16_t amount) {
        return PickUpPacket{0x07,
                            static_cast<uint8_t>(serial >> 24),
                            static_cast<uint8_t>(serial >> 16),
                            static_cast<uint8_t>(serial >> 8),
                            static_cast<uint8_t>(serial),
                            static_cast<uint8_t>(amount >> 8),
                            static_cast<uint8_t>(amount)};
    }
    // Presses and releases at the middle of the button through MouseManager, so finding the
    // control under the mouse is part of the test. The picker may be gone when this returns;
    // callers must not read through the pointer afterwards.
    static void ClickOk(CStackGump* picker) {
        const Rect r = picker->pOkButton->ScreenRect();
        const int x = (r.left + r.right) / 2;
        const int y = (r.top + r.bottom) / 2;
        MouseManager::OnLButtonDown(x, y);
        MouseManager::OnLButtonUp(x, y);
    }

    std::vector<PickUpPacket> sent;
    int dragGumps = 0;
};

TEST_F(AmountPickerTest, PickingUpAPileOpensThePickerUnderTheMouseFollowingItAtTheFullAmount) {
    CDynamicObj* pile = PileOf(10);
    ASSERT_NE(pile, nullptr);
    CStackGump* picker = OpenPicker(pile);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->pOwner, pile);
    EXPECT_STREQ(picker->gumpName, "stack gump");
    // The window opens with its corner at 200 - 50 = 150 and 150 - 37 = 113. That is not yet the
    // grab point in its middle, which takes effect at the next mouse update.
    EXPECT_EQ(picker->x, kMouseX - 50);
    EXPECT_EQ(picker->y, kMouseY - 37);
    EXPECT_EQ(picker->width, kWindowWidth);
    EXPECT_EQ(picker->pitch, kWindowWidth);
    EXPECT_EQ(picker->height, kWindowHeight);
    EXPECT_EQ(picker->amount, 10);
    EXPECT_EQ(picker->maxAmount, 10);
    EXPECT_EQ(picker->amountText, "10");
    EXPECT_EQ(picker->pSlider->x, kThumbMax); // the full end
    EXPECT_EQ(CGumpManager::pFocus, picker);
    EXPECT_EQ(MouseManager::GetCapture(), picker);
    // Opening the picker must neither send a request nor start a drag; both wait for OK or Enter.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(dragging, 0);

    // It follows the mouse from its middle until the button comes up.
    MouseManager::SetMousePos(300, 200);
    MouseManager::Update();
    // The grab point is half the size, 84 and 33, so the corner lands at 300 - 84 = 216 and 200 -
    // 33 = 167.
    EXPECT_EQ(picker->x, 300 - kWindowWidth / 2);
    EXPECT_EQ(picker->y, 200 - kWindowHeight / 2);
    MouseManager::OnLButtonUp(300, 200);
    EXPECT_EQ(picker->dragging, 0);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    MouseManager::SetMousePos(400, 300);
    MouseManager::Update();
    // The mouse is at 400 by now, but x stays 216 because the release gave up the capture.
    EXPECT_EQ(picker->x, 300 - kWindowWidth / 2);

    // Asking again for the same pile raises the same picker.
    EXPECT_EQ(OpenPicker(pile), picker);
    EXPECT_EQ(CountStackGumps(), 1);
}

TEST_F(AmountPickerTest, KeysAndTheSliderSetTheAmountWithinThePile) {
    struct Step {
        char kind; // 'k' a key, 's' a slider report at a position of the full range
        int value;
    };
    auto keys = [](const std::string& text) {
        std::vector<Step> steps;
        for (char c : text) {
            steps.push_back({'k', static_cast<unsigned char>(c)});
        }
        return steps;
    };
    // Takes the first list by value and extends that copy, so the shared lists such as toLeftEnd
    // can be used in several cases.
    auto then = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Step> toLeftEnd{{'s', 0}};
    const std::vector<Step> toRightEnd{{'s', kSliderRange}};
    const std::vector<Step> toMiddle{{'s', kSliderRange / 2}};
    // Each case starts with a new picker showing the full pile. The first digit replaces the shown
    // amount and later digits append. A digit that would take the number past the pile is dropped:
    // typing 9999 for 250 gives 9, then 99, and 999 is refused. If the very first digit is too
    // large, as 3 for a pile of 2, the field has already been emptied and stays empty.
    const struct {
        const char* name;
        int pile;
        // Inputs in the order they are given. A slider value of -1 stands for a report from a
        // slider whose range is 0.
        std::vector<Step> steps;
        // The text can differ from the plain number. After a typed 2 the slider's left end sets
        // "0", and a following 4 appends to it, as typing has already begun: the field shows "04"
        // while the amount is 4.
        const char* text;
        // An empty field counts as 0. The slider gives pile * position / range, so its middle is
        // 250 * 48 / 96 = 125.
        int amount;
    } cases[] = {
        {"nothing typed", 250, {}, "250", 250},
        {"the first digit replaces the amount", 250, keys("7"), "7", 7},
        {"a first 0 is ignored", 250, keys("0"), "", 0},
        {"0 after a digit counts", 250, keys("10"), "10", 10},
        {"leading zeros are ignored", 250, keys("007"), "7", 7},
        {"the pile's amount itself", 250, keys("250"), "250", 250},
        {"one more than the pile keeps the previous digits", 250, keys("251"), "25", 25},
        {"a number far beyond the pile keeps the previous digits", 250, keys("9999"), "99", 99},
        {"one", 250, keys("1"), "1", 1},
        {"Backspace first empties the field", 250, keys("\b"), "", 0},
        {"Backspace removes the last digit", 250, keys("12\b"), "1", 1},
        {"Backspace on an empty field", 250, keys("1\b\b"), "", 0},
        {"other keys change nothing and do not start typing", 250, then(keys("x\t"), keys("5")), "5", 5},
        {"extended keys change nothing", 250, {{'k', 0xE025}, {'k', 0xE02E}}, "250", 250},
        {"the slider's left end is 0", 250, toLeftEnd, "0", 0},
        {"the slider's right end is the whole pile", 250, then(toLeftEnd, toRightEnd), "250", 250},
        {"the slider's middle", 250, toMiddle, "125", 250 * (kSliderRange / 2) / kSliderRange},
        {"a digit after the slider still starts the field anew", 250, then(toMiddle, keys("3")), "3", 3},
        {"a digit after typing and the slider appends", 250, then(then(keys("2"), toLeftEnd), keys("4")),
         "04", 4},
        {"the slider after typing sets the text", 250, then(keys("12"), toRightEnd), "250", 250},
        {"the smallest pile", 2, keys("3"), "", 0},
        {"the smallest pile takes 2", 2, keys("2"), "2", 2},
        {"the largest pile", 65535, keys("65535"), "65535", 65535},
        {"beyond the largest pile", 65535, keys("65536"), "6553", 6553},
        {"a slider without room to move changes nothing", 250, {{'s', -1}}, "250", 250},
    };
    uint32_t serial = kPileSerial;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new serial for each case gives a new object, so no typing state carries over from the
        // case before.
        CDynamicObj* pile = PileOf(c.pile, ++serial);
        CStackGump* picker = OpenPicker(pile);
        ASSERT_NE(picker, nullptr);
        for (const Step& s : c.steps) {
            if (s.kind == 'k') {
                picker->HandleKey(s.value);
            } else if (s.value < 0) {
                // With a range of 0 no share of the pile can be worked out, so the picker must
                // leave the amount as it is.
                picker->HandleScroll(0, 0, picker->pSlider);
            } else {
                picker->HandleScroll(s.value, kSliderRange, picker->pSlider);
            }
        }
        EXPECT_EQ(picker->amountText, c.text);
        EXPECT_EQ(picker->amount, c.amount);
        // Checked just for cases that end with a key: slider reports are handed in directly here,
        // without a drag of the thumb.
        if (!c.steps.empty() && c.steps.back().kind == 'k') {
            // Typing moves the slider to the amount's place.
            const int at = std::min(kThumbMin + c.amount * (kSliderRange + 1) / c.pile, kThumbMax);
            EXPECT_EQ(picker->pSlider->x, at);
        }
        EXPECT_TRUE(sent.empty());
        // Releasing the pile closes its picker as well, so the next case starts with none open.
        pile->Release();
        EXPECT_EQ(CountStackGumps(), 0);
    }
}

TEST_F(AmountPickerTest, DraggingTheThumbToItsEndsGivesNothingOrTheWholePile) {
    CStackGump* picker = OpenPicker(PileOf(40));
    ASSERT_NE(picker, nullptr);
    MouseManager::OnLButtonUp(kMouseX, kMouseY); // the pick-up's own press ends
    CThumbGump* thumb = picker->pSlider;
    Rect r = thumb->ScreenRect();
    const int y = (r.top + r.bottom) / 2;
    // A press inside the thumb, 2 pixels from its left edge, must give the thumb the capture,
    // since the moves below go far outside it.
    MouseManager::OnLButtonDown(r.left + 2, y);
    ASSERT_EQ(MouseManager::GetCapture(), thumb);
    MouseManager::SetMousePos(0, y); // far to the left
    MouseManager::Update();
    // The mouse is far beyond the track, yet the thumb stops at the track's end and the amount at
    // 0 instead of going negative.
    EXPECT_EQ(thumb->x, kThumbMin);
    EXPECT_EQ(picker->amount, 0);
    // A 0 set by the slider is shown as a digit, unlike the field emptied with Backspace, which
    // shows nothing.
    EXPECT_EQ(picker->amountText, "0");
    MouseManager::SetMousePos(639, y); // far to the right
    MouseManager::Update();
    EXPECT_EQ(thumb->x, kThumbMax);
    EXPECT_EQ(picker->amount, 40);
    MouseManager::OnLButtonUp(639, y);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

TEST_F(AmountPickerTest, OkAndEnterPickTheChosenAmountUpAndCloseThePicker) {
    const struct {
        const char* name;
        bool enter; // else the OK button
        std::string typed;
        int pile;
        // Also tells the loop which half of the checks applies: 0 expects the pile untouched,
        // other values expect one packet and a drag.
        int picked; // 0: nothing goes out
    } cases[] = {
        {"OK with a typed amount", false, "3", 10, 3},
        {"Enter with a typed amount", true, "3", 10, 3},
        {"OK with the whole pile", false, "", 10, 10},
        {"Enter with the whole pile", true, "", 10, 10},
        {"one", false, "1", 10, 1},
        {"an empty field picks nothing up", false, "\b", 10, 0},
        {"Enter on an empty field picks nothing up", true, "\b", 10, 0},
        {"the largest pile", true, "", 65535, 65535},
    };
    uint32_t serial = kPileSerial;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The records and the manager are shared by the cases, so they are reset each time. The
        // cases with an empty field expect no drag although the case before them started one.
        sent.clear();
        dragGumps = 0;
        CObjectManager::ResetForTests();
        ++serial;
        CDynamicObj* pile = PileOf(c.pile, serial);
        CStackGump* picker = OpenPicker(pile);
        ASSERT_NE(picker, nullptr);
        MouseManager::OnLButtonUp(kMouseX, kMouseY); // the pick-up's own press ends
        Type(picker, c.typed);
        if (c.enter) {
            picker->HandleKey(13);
        } else {
            ClickOk(picker);
        }
        EXPECT_EQ(CountStackGumps(), 0);
        // The picker has closed itself, so from here its address may be looked up but not read
        // through.
        EXPECT_FALSE(IsLiveGump(picker));
        EXPECT_EQ(CGumpManager::pFocus, nullptr);
        if (c.picked == 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(dragGumps, 0);
            EXPECT_EQ(dragging, 0);
            // The same object must still be there, and its link to the window must be cleared, or
            // a later pick-up would find a picker that no longer exists.
            ASSERT_EQ(CObjectManager::FindObject(serial), pile); // the pile stays where it was
            EXPECT_EQ(pile->amountPicker, nullptr);
            pile->Release();
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        // The packet carries the typed amount, not the pile's: with 3 typed for a pile of 10 the
        // last two bytes are 00 03.
        EXPECT_EQ(sent[0], PacketFor(serial, static_cast<uint16_t>(c.picked)));
        EXPECT_EQ(dragging, 1);
        EXPECT_EQ(dragged.dragSerial, serial);
        EXPECT_EQ(dragged.dragAmount, c.picked);
        EXPECT_EQ(dragGumps, 1); // the drag picture follows the mouse from here
        // The pile leaves the object manager as soon as the request is sent; its serial and the
        // amount live on in dragged.
        EXPECT_EQ(CObjectManager::FindObject(serial), nullptr);
    }
}

TEST_F(AmountPickerTest, ARightClickClosesThePickerWithoutPickingAnythingUp) {
    // On the window itself, on the slider's thumb or on the OK button: the controls hand the
    // right button to the window.
    for (int on = 0; on < 3; ++on) {
        SCOPED_TRACE(on);
        CDynamicObj* pile = PileOf(10);
        CStackGump* picker = OpenPicker(pile);
        ASSERT_NE(picker, nullptr);
        MouseManager::OnLButtonUp(kMouseX, kMouseY);
        // Gives the picker a choice to throw away, so the checks below show that closing does not
        // send it.
        Type(picker, "4");
        // Read after the typing, because the 4 has moved the thumb to 28 + 4 * 97 / 10 = 66.
        const Rect r = on == 0   ? picker->ScreenRect()
                       : on == 1 ? picker->pSlider->ScreenRect()
                                 : picker->pOkButton->ScreenRect();
        // For the window itself the point is 4 pixels in from the lower left corner, left of the
        // thumb's track, which begins at 28. The two controls are hit in their middle.
        const int x = on == 0 ? r.left + 4 : (r.left + r.right) / 2;
        const int y = on == 0 ? r.bottom - 4 : (r.top + r.bottom) / 2;
        MouseManager::OnRButtonDown(x, y);
        MouseManager::OnRButtonUp(x, y);
        EXPECT_EQ(CountStackGumps(), 0);
        EXPECT_EQ(pile->amountPicker, nullptr);
        EXPECT_EQ(MouseManager::GetCapture(), nullptr);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(dragging, 0);
        EXPECT_EQ(CObjectManager::FindObject(kPileSerial), pile);
        pile->Release();
    }
}

TEST_F(AmountPickerTest, APileThatGoesTakesItsPickerWithIt) {
    CDynamicObj* pile = PileOf(10);
    CStackGump* picker = OpenPicker(pile);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(MouseManager::GetCapture(), picker);
    pile->Release(); // the server deleted it, or someone else took it
    // The window went while it held both the mouse capture and the focus. Both must be cleared, or
    // the next mouse move or key would go to a deleted window.
    EXPECT_FALSE(IsLiveGump(picker));
    EXPECT_EQ(CountStackGumps(), 0);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_EQ(CGumpManager::pFocus, nullptr);
    // A second pile's picker stays when the first pile goes.
    CDynamicObj* kept = PileOf(5, kPileSerial + 1);
    CDynamicObj* going = PileOf(6, kPileSerial + 2);
    CStackGump* keptPicker = OpenPicker(kept);
    ASSERT_NE(OpenPicker(going), nullptr);
    EXPECT_EQ(CountStackGumps(), 2);
    going->Release();
    EXPECT_EQ(CountStackGumps(), 1);
    EXPECT_TRUE(IsLiveGump(keptPicker));
    // Enter without typing takes the full amount of 5, which shows that the remaining picker is
    // still tied to its own pile.
    keptPicker->HandleKey(13);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], PacketFor(kPileSerial + 1, 5));
}

TEST_F(AmountPickerTest, WithoutItsArtNoPickerOpensAndThePickUpSaysSo) {
    // A source without records stands in for missing art. The gump code is given a pointer to this
    // local, so the usual source has to be put back before the test ends.
    MemoryRecordSource empty;
    SetGumpArtRecordSource(&empty);
    CDynamicObj* pile = PileOf(10);
    CObjectManager::GetObject(pile, 0);
    // The failure must leave no half-made link on the pile and send nothing; it is reported in the
    // log instead.
    EXPECT_EQ(pile->amountPicker, nullptr);
    EXPECT_EQ(CountStackGumps(), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(Reported("CObjectManager::GetObject: Prevented client crash"));
    SetGumpArtRecordSource(&gumps);
}

TEST_F(AmountPickerTest, TheCaretShowsOnlyWhileThePickerHasTheKeyboardFocus) {
    CStackGump* picker = OpenPicker(PileOf(250));
    ASSERT_NE(picker, nullptr);
    MouseManager::OnLButtonUp(kMouseX, kMouseY);
    Type(picker, "25");
    // A copy of the pixels, since the later pictures come from the same window. Comparing copies
    // shows whether the caret was drawn, without naming its place or colour.
    const std::vector<uint16_t> focused = picker->Frame(0)->pixels;
    CGumpManager::ClearFocus();
    const std::vector<uint16_t> unfocused = picker->Frame(0)->pixels;
    EXPECT_NE(focused, unfocused);
    // A press on the window takes the focus back, and the caret with it.
    const Rect r = picker->ScreenRect();
    MouseManager::OnLButtonDown(r.left + 4, r.bottom - 4);
    EXPECT_EQ(CGumpManager::pFocus, picker);
    // The same press also begins a drag of the window, which the release at the end must stop.
    EXPECT_EQ(picker->dragging, 1);
    EXPECT_EQ(picker->Frame(0)->pixels, focused);
    MouseManager::OnLButtonUp(r.left + 4, r.bottom - 4);
    EXPECT_EQ(picker->dragging, 0);
}

TEST_F(AmountPickerTest, GoldenPickerWithATypedAmountAndItsCaret) {
    // A plain background makes the picture repeatable where the picker does not cover its
    // rectangle.
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), kWorld);
    CStackGump* picker = OpenPicker(PileOf(250));
    ASSERT_NE(picker, nullptr);
    MouseManager::OnLButtonUp(kMouseX, kMouseY);
    Type(picker, "25");
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("amount_picker_typed.txt", picker->ScreenRect());
}

TEST_F(AmountPickerTest, GoldenPickerWithoutTheFocusAndTheOkButtonUnderTheMouse) {
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), kWorld);
    CStackGump* picker = OpenPicker(PileOf(250));
    ASSERT_NE(picker, nullptr);
    MouseManager::OnLButtonUp(kMouseX, kMouseY);
    // Clearing the focus changes the picture as well as the keyboard target, so it has to come
    // before the drawing.
    CGumpManager::ClearFocus();
    // Set directly, so the button's lit picture does not depend on where the mouse is.
    picker->pOkButton->hovered = 1;
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("amount_picker_unfocused.txt", picker->ScreenRect());
}

} // namespace
