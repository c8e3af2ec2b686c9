// The container and item-handling packets, from their bytes to the world and the windows.
#include "handlers/ContainerPackets.h"

#include "tests/support/ReportLog.h"
#include "tests/windows/ContainerTestSupport.h"
#include "windows/CBarkGump.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using containertest::ContainerTest;
using containertest::kChest;
using containertest::kChestArt;
using containertest::kChestSerial;
using containertest::kGold;
using containertest::kHat;

// Feeds hand-built packets to the container and item handlers and checks the objects, windows, log
// lines and drag state that result. Bytes writes the fields, Dispatch passes them on as a span,
// and the checks read CObjectManager, CGumpManager and globals such as dragging and
// containerBatchAdd. Spellbook and drag effect requests are caught through hooks whose lambdas
// refer to test locals, so the fixture resets them after each test. Loops that make a new chest
// for each case call Fresh at the end, so that nothing carries over into the next.
constexpr uint32_t kOtherChestSerial = 0x40000101;
constexpr uint32_t kGoldSerial = 0x40000201;
constexpr uint32_t kSecondSerial = 0x40000202;
constexpr uint32_t kMobileSerial = 0x00000300;
constexpr uint32_t kUnknownSerial = 0x40000FFF;
// The sum of the fields Row writes: 4 + 2 + 1 + 2 + 2 + 2 + 4 + 2 = 19.
constexpr size_t kRowLength = 19;

// A packet in wire order, type byte first; a variable packet's length field is filled in.
struct Bytes {
    std::vector<uint8_t> b;
    // A variable packet reserves bytes 1 and 2 for its length. Pass the same flag to Done: true
    // only there would overwrite the first field, and true only here would leave the length at
    // zero.
    explicit Bytes(uint8_t type, bool variable = false) {
        b.push_back(type);
        if (variable) {
            b.push_back(0);
            b.push_back(0);
        }
    }
    // Keeps only the low byte of v, which lets U16 and U32 pass shifted values without masking
    // them: U16(0x1234) appends 0x12, then 0x34.
    Bytes& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    // One item as the contents packet lists it. The zero byte after the graphic is part of the
    // layout, and leaving it out would shift the fields behind it.
    Bytes& Row(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y, uint32_t container,
               uint16_t hue) {
        return U32(serial).U16(graphic).U8(0).U16(amount).U16(x).U16(y).U32(container).U16(hue);
    }
    std::vector<uint8_t> Done(bool variable = false) {
        if (variable) {
            const uint16_t n = static_cast<uint16_t>(b.size());
            std::memcpy(&b[1], &n, 2); // host order, as the dispatch hands it over
        }
        return b;
    }
};

// Owns the bytes for the length of the call, since the span only points at them; a handler must
// not keep the span.
void Dispatch(void (*handler)(PacketSpan), std::vector<uint8_t> bytes) {
    handler(PacketSpan(bytes.data(), bytes.size()));
}

std::vector<uint8_t> OpenPacket(uint32_t serial, uint16_t kind) {
    return Bytes(0x24).U32(serial).U16(kind).Done();
}

// Writes the same fields in the same order as Row, but straight after the type byte, with no
// length or count: 20 bytes in all.
std::vector<uint8_t> AddOne(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y,
                            uint32_t container, uint16_t hue) {
    Bytes b(0x25);
    b.U32(serial).U16(graphic).U8(0).U16(amount).U16(x).U16(y).U32(container).U16(hue);
    return b.Done();
}

// Searches the whole window list for a bark whose text matches exactly. The type is checked before
// the cast, because the list mixes window kinds.
bool SystemMessageShown(const std::string& text) {
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        if (g->IsBarkGump() && static_cast<CBarkGump*>(g)->text == text) {
            return true;
        }
    }
    return false;
}

// Counts the items directly inside the box by following worldNext; what lies inside those items is
// not counted.
int ContentsCount(const CContainerObj* box) {
    int n = 0;
    for (const CObj* o = box->pContents; o; o = o->worldNext) {
        ++n;
    }
    return n;
}

class ContainerPacketsTest : public ContainerTest {
protected:
    // The hooks go first, so that the base teardown cannot call a lambda whose captured locals
    // ended with the test body.
    void TearDown() override {
        ResetContainerPacketHooks();
        ContainerTest::TearDown();
    }
    // Loops over several cases clear this log before each packet, or a line from an earlier case
    // could satisfy a later check.
    testsupport::ReportLog log;
};

TEST_F(ContainerPacketsTest, OpenPacketsOpenTheWindowTheirKindNames) {
    enum Expect { Nothing, ContainerWindow, PlainWindow, OwnerlessOpen, RadarClosed, Spellbook };
    // A null logged means that the log is not checked for that row; why labels the row in a
    // failure trace.
    const struct {
        uint32_t serial;
        uint16_t kind;
        Expect expect;
        const char* logged;
        const char* why;
    } cases[] = {
        {kChestSerial, kChestArt, ContainerWindow, nullptr, "a known container"},
        {kUnknownSerial, kChestArt, Nothing, "is no known container", "an unknown serial"},
        {kGoldSerial, kChestArt, Nothing, "is no known container", "an item that is no container"},
        {0xFFFFFFFF, 0x0010, PlainWindow, nullptr, "no object: a plain window of the art"},
        {kUnknownSerial, 500, OwnerlessOpen, nullptr, "kind 500 opens without an owner"},
        {0, 5010, RadarClosed, nullptr, "radar kind with serial 0 closes the radar"},
        {kChestSerial, 0xFFFF, Spellbook, nullptr, "a spellbook"},
        {kUnknownSerial, 10, Nothing, "no object", "a paperdoll of nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CContainerObj* box = Chest();
        // With the gold in the chest each row has its target: kChestSerial is a container,
        // kGoldSerial an item that is none, and kUnknownSerial names nothing.
        Put(kGoldSerial, kGold, 40, 100, box);
        CGump* radar = nullptr;
        // The radar is made for its own case only, since the Nothing rows expect an empty window
        // list.
        if (c.expect == RadarClosed) {
            radar = new CGump(0, 0, nullptr, nullptr, 0, 10, 10);
            CGumpManager::AddGump(radar, nullptr);
            CGumpManager::pRadarGump = radar;
        }
        CObj* bookAsked = nullptr;
        // Records which object was asked for and returns null, so no book window is made. It is
        // set anew in each round because bookAsked belongs to the round.
        GetContainerPacketHooks().openSpellbook = [&](CObj* book) -> CGump* {
            bookAsked = book;
            return nullptr;
        };
        // Only the difference from this starting value is tested, so opens counted in earlier
        // rounds do not matter.
        const int opened = CGumpManager::GetCounters().openGump;
        log.Clear();
        Dispatch(HandleOpenContainerPacket, OpenPacket(c.serial, c.kind));
        const int calls = CGumpManager::GetCounters().openGump - opened;
        switch (c.expect) {
        case Nothing:
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(CGumpManager::pHead, nullptr);
            break;
        case ContainerWindow:
            ASSERT_NE(CGumpManager::pHead, nullptr);
            EXPECT_TRUE(CGumpManager::pHead->IsContainerGump());
            EXPECT_EQ(box->pContainerGump, CGumpManager::pHead);
            break;
        case PlainWindow:
            ASSERT_NE(CGumpManager::pHead, nullptr);
            EXPECT_FALSE(CGumpManager::pHead->IsContainerGump());
            EXPECT_EQ(CGumpManager::pHead->pOwner, nullptr);
            break;
        case OwnerlessOpen:
            // Judged by the counters alone: one open was asked for, with kind 500. Whether a
            // window came of it is not part of this case.
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(CGumpManager::GetCounters().lastOpenedKind, 500);
            break;
        case RadarClosed:
            EXPECT_FALSE(IsLiveGump(radar));
            EXPECT_EQ(CGumpManager::pRadarGump, nullptr);
            EXPECT_EQ(calls, 0);
            break;
        case Spellbook:
            // The chest itself stands in for the book: the hook receives the object with the
            // packet's serial, and the ordinary window opening is not used.
            EXPECT_EQ(bookAsked, box);
            EXPECT_EQ(calls, 0);
            break;
        }
        if (c.logged) {
            EXPECT_TRUE(log.Reported(c.logged)) << log.LastFull();
        }
        Fresh();
    }
}

TEST_F(ContainerPacketsTest, AFloodOfContainerWindowsClosesTheOldest) {
    const auto openWindows = [] {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsContainerGump() ? 1 : 0;
        }
        return n;
    };
    std::vector<CContainerObj*> boxes;
    for (uint32_t i = 0; i < 1000; ++i) {
        // The serials rise by one from 0x40010000, so a box's index tells its age in the opening
        // order and the log line can be matched to the first box.
        boxes.push_back(Chest(0x40010000 + i));
    }
    for (CContainerObj* box : boxes) {
        Dispatch(HandleOpenContainerPacket, OpenPacket(box->serial, kChestArt));
    }
    // The limit is measured, not written down, so it can be tuned within the bounds below without
    // breaking the later checks.
    const int held = openWindows();
    EXPECT_GT(held, 30);  // a player sorting a house
    EXPECT_LT(held, 500); // and a bounded number
    // Each window opened beyond the limit closes exactly one and logs it, so the lines and the
    // windows still open add up to 1000.
    EXPECT_EQ(log.Count("container windows are open; the one at the back"), 1000 - held);
    EXPECT_TRUE(log.Reported("the one at the back (0x40010000) is closed"));
    // The newest are open, the oldest closed.
    EXPECT_EQ(boxes.back()->pContainerGump, CGumpManager::pHead);
    EXPECT_EQ(boxes.front()->pContainerGump, nullptr);
    // The oldest window still open. If 100 were held, boxes 900 to 999 would be open and this
    // would be index 900.
    EXPECT_NE(boxes[1000 - static_cast<size_t>(held)]->pContainerGump, nullptr);
    // Opening one that is open again raises it and closes nothing.
    log.Clear();
    // Box 990 is one of the last ten opened, so its window is still open under the limit checked
    // above, though no longer in front.
    CContainerObj* again = boxes[990];
    Dispatch(HandleOpenContainerPacket, OpenPacket(again->serial, kChestArt));
    EXPECT_EQ(openWindows(), held);
    EXPECT_EQ(CGumpManager::pHead, again->pContainerGump);
    EXPECT_FALSE(log.Reported("container windows are open"));
}

TEST_F(ContainerPacketsTest, ShortPacketsAreDroppedWithALine) {
    const struct {
        void (*handler)(PacketSpan);
        std::vector<uint8_t> bytes;
        // The name the log line must start with. It is joined with the byte count, as in
        // "HandlePickUpRejectPacket: packet of 1 bytes is too short."
        const char* method;
    } cases[] = {
        {HandleOpenContainerPacket, {0x24, 0x40, 0, 1}, "HandleOpenContainerPacket"},
        {HandleAddToContainerPacket, {0x25, 0x40, 0, 2, 1, 0x00, 0x70}, "HandleAddToContainerPacket"},
        {HandleContainerContentsPacket, {0x3C, 0, 0, 0}, "HandleContainerContentsPacket"},
        {HandleDragAnimationPacket, {0x23, 0, 0x70, 0}, "HandleDragAnimationPacket"},
        {HandlePickUpRejectPacket, {0x27}, "HandlePickUpRejectPacket"},
    };
    // An empty chest gives a handler that read on regardless somewhere to put an item, which the
    // check after the loop would find.
    CContainerObj* box = Chest();
    for (const auto& c : cases) {
        log.Clear();
        Dispatch(c.handler, c.bytes);
        EXPECT_TRUE(log.Reported(std::string(c.method) + ": packet of " + std::to_string(c.bytes.size()) +
                                 " bytes is too short."))
            << c.method;
    }
    EXPECT_EQ(box->pContents, nullptr);
    EXPECT_EQ(CGumpManager::pHead, nullptr);
}

TEST_F(ContainerPacketsTest, OneItemGoesIntoItsContainerWithEveryField) {
    CContainerObj* box = Chest();
    // Set beforehand, so that the 0 expected afterwards shows that the handler itself clears the
    // flag.
    containerBatchAdd = 1;
    Dispatch(HandleAddToContainerPacket, AddOne(kGoldSerial, kGold, 12, 44, 120, kChestSerial, 0x0021));
    EXPECT_EQ(containerBatchAdd, 0);
    CDynamicObj* gold = CObjectManager::FindObject(kGoldSerial);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->pContainer, box);
    EXPECT_EQ(gold->graphic, kGold);
    EXPECT_EQ(gold->amount, 12);
    EXPECT_EQ(gold->x, 44);
    EXPECT_EQ(gold->y, 120);
    EXPECT_EQ(gold->hue, 0x0021);
    // The item is not created at all in this case, neither loose in the world nor without a
    // holder.
    Dispatch(HandleAddToContainerPacket, AddOne(kSecondSerial, kGold, 1, 1, 1, kUnknownSerial, 0));
    EXPECT_EQ(CObjectManager::FindObject(kSecondSerial), nullptr) << "an unknown container takes nothing";
}

TEST_F(ContainerPacketsTest, ContentsReplaceTheFirstContainersItemsAndRedrawTheWindowOnce) {
    CContainerObj* box = Chest();
    CContainerObj* other = Chest(kOtherChestSerial);
    // Both containers start with one item, so the test can tell which of them the packet emptied.
    Put(0x40000500, kGold, 30, 90, box);
    Put(0x40000501, kGold, 30, 90, other);
    CContainerGump* window = Open(box);
    ASSERT_NE(window, nullptr);
    // A copy from before the packet. The window must differ from it later, otherwise the
    // comparison with a full redraw would also pass for a window that was not updated.
    const Bitmap16 before = *window->Frame(0);
    Dispatch(HandleContainerContentsPacket, Bytes(0x3C, true)
                                                .U16(3)
                                                .Row(kGoldSerial, kGold, 1, 40, 100, kChestSerial, 0)
                                                .Row(kSecondSerial, kGold, 4, 60, 120, kChestSerial, 0x21)
                                                .Row(0x40000203, kGold, 1, 10, 10, kOtherChestSerial, 0)
                                                .Done(true));
    EXPECT_EQ(containerBatchAdd, 0);
    EXPECT_EQ(CObjectManager::FindObject(0x40000500), nullptr) << "the first row's container was emptied";
    EXPECT_NE(CObjectManager::FindObject(0x40000501), nullptr) << "the other container was not";
    // The old item went and two rows came in, which makes 2; the other chest kept its one and
    // gained one, also 2.
    EXPECT_EQ(ContentsCount(box), 2);
    EXPECT_EQ(ContentsCount(other), 2);
    // The window shows exactly what a full redraw shows.
    const Bitmap16 shown = *window->Frame(0);
    EXPECT_NE(shown.pixels, before.pixels);
    window->RedrawAll();
    EXPECT_EQ(window->Frame(0)->pixels, shown.pixels);
}

TEST_F(ContainerPacketsTest, MalformedContentsAreDroppedWhole) {
    // In each packet the count disagrees with the size. One row needs 5 + 19 = 24 bytes: a count
    // of 2 would need 43, and the trailing byte makes 25 where the count of 1 calls for 24.
    const struct {
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {Bytes(0x3C, true).U16(0xFFFF).Row(kGoldSerial, kGold, 1, 40, 100, kChestSerial, 0).Done(true),
         "a huge count over one row"},
        {Bytes(0x3C, true).U16(2).Row(kGoldSerial, kGold, 1, 40, 100, kChestSerial, 0).Done(true),
         "one row short"},
        {Bytes(0x3C, true).U16(1).Row(kGoldSerial, kGold, 1, 40, 100, kChestSerial, 0).U8(0).Done(true),
         "a trailing byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CContainerObj* box = Chest();
        // This item would be gone if the handler emptied the container before it had checked the
        // whole packet.
        Put(0x40000500, kGold, 30, 90, box);
        log.Clear();
        Dispatch(HandleContainerContentsPacket, c.bytes);
        EXPECT_TRUE(log.Reported("HandleContainerContentsPacket: packet of"));
        EXPECT_NE(CObjectManager::FindObject(0x40000500), nullptr) << "nothing was emptied";
        EXPECT_EQ(CObjectManager::FindObject(kGoldSerial), nullptr) << "nothing was added";
        EXPECT_EQ(containerBatchAdd, 0);
        Fresh();
    }
}

TEST_F(ContainerPacketsTest, EmptyContentsClearTheBatchFlagAndChangeNothing) {
    CContainerObj* box = Chest();
    Put(0x40000500, kGold, 30, 90, box);
    containerBatchAdd = 1;
    // The container to empty is taken from the first row. A count of 0 has no row and so names no
    // container, and the item already there stays.
    Dispatch(HandleContainerContentsPacket, Bytes(0x3C, true).U16(0).Done(true));
    EXPECT_EQ(containerBatchAdd, 0);
    EXPECT_EQ(ContentsCount(box), 1);
}

TEST_F(ContainerPacketsTest, ManyRowsFillAContainerWithoutTrouble) {
    CContainerObj* box = Chest();
    // The window is open while the rows arrive, so the drawing has to cope with the load as well
    // as the object list.
    ASSERT_NE(Open(box), nullptr);
    Bytes b(0x3C, true);
    // Keeps the packet within its 16-bit length field: 5 + 3000 * 19 = 57005, below 65535.
    constexpr int kRows = 3000;
    b.U16(kRows);
    for (int i = 0; i < kRows; ++i) {
        // Each row has its own serial, as a repeated one could not add to the count checked at the
        // end. The positions wrap at 150 and 200.
        b.Row(0x40010000u + static_cast<uint32_t>(i), kGold, 1, static_cast<uint16_t>(i % 150),
              static_cast<uint16_t>(i % 200), kChestSerial, 0);
    }
    const std::vector<uint8_t> bytes = b.Done(true);
    // Also ties kRowLength to what Row really writes; a field added to one and not the other fails
    // here.
    ASSERT_EQ(bytes.size(), 5 + kRows * kRowLength);
    Dispatch(HandleContainerContentsPacket, bytes);
    EXPECT_EQ(ContentsCount(box), kRows);
}

TEST_F(ContainerPacketsTest, DragAnimationsPickTheirFormByWhichEndsAreMobiles) {
    // Made only so that its serial is found as a mobile; the test does not use the pointer.
    auto* mobile = new CMobile(kMobileSerial, 400, 0);
    (void)mobile;
    // The first half of each kind describes the source and the second the target: Obj for a
    // mobile, Loc for a place on the map.
    const struct {
        uint32_t source;
        uint32_t target;
        DragEffectKind kind;
    } cases[] = {
        {0, 0, DragEffectKind::LocLoc},
        {kMobileSerial, 0, DragEffectKind::ObjLoc},
        {0, kMobileSerial, DragEffectKind::LocObj},
        {kMobileSerial, containertest::kPlayerSerial, DragEffectKind::ObjObj},
        {kChestSerial, 0, DragEffectKind::LocLoc}, // an item end counts as its place
    };
    Chest();
    for (const auto& c : cases) {
        std::vector<DragEffectRequest> started;
        // The list belongs to one round, so the hook is set again each time; the old lambda would
        // refer to a list that has ended.
        GetContainerPacketHooks().startDragEffect = [&](const DragEffectRequest& e) { started.push_back(e); };
        Dispatch(HandleDragAnimationPacket, Bytes(0x23)
                                                .U16(kGold)
                                                .U8(2)
                                                .U16(5)
                                                .U16(0)
                                                .U32(c.source)
                                                .U16(1001)
                                                .U16(1002)
                                                .U8(0xFB)
                                                .U32(c.target)
                                                .U16(1003)
                                                .U16(1004)
                                                .U8(7)
                                                .Done());
        // Has to stop the test on failure, because the next statement reads the first element.
        ASSERT_EQ(started.size(), 1u);
        const DragEffectRequest& e = started[0];
        EXPECT_EQ(e.kind, c.kind);
        // The byte after the graphic is added to it as an offset: 2 in the packet gives kGold + 2.
        EXPECT_EQ(e.art, kGold + 2);
        EXPECT_EQ(e.sourceX, 1001);
        EXPECT_EQ(e.sourceY, 1002);
        // Heights are signed bytes: 0xFB is 251 unsigned, which reads as 251 - 256 = -5.
        EXPECT_EQ(e.sourceZ, -5);
        EXPECT_EQ(e.targetX, 1003);
        EXPECT_EQ(e.targetY, 1004);
        EXPECT_EQ(e.targetZ, 7);
        EXPECT_EQ(e.speed, 5);
        EXPECT_EQ(e.fixed, 1);
    }
}

TEST_F(ContainerPacketsTest, ARefusedPickUpPutsTheItemBackAndSaysWhy) {
    // The world's messages reach the system line as the shell wires them.
    GetWorldActionHooks().SystemMessage = [](const char* text, int hue, int font) {
        TextManager::SystemMessage(hue, font, text);
    };
    enum From { Container, Wearer, World, ContainerGone };
    // A null message means that the refusal must show nothing.
    const struct {
        From from;
        uint8_t reason;
        const char* message;
    } cases[] = {
        {Container, 1, "That is too far away."},
        {Wearer, 0, "You can not pick that up."},
        {World, 3, "That item does not belong to you.  You'll have to steal it."},
        {ContainerGone, 4, "You are already holding an item."},
        {Container, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        CContainerObj* box = Chest();
        // Starts from an empty record, so a container or wearer from the round before cannot be
        // taken for the source. The World case depends on this, as it sets neither.
        dragged = DraggedItem{};
        dragged.dragSerial = kGoldSerial;
        dragged.dragGraphic = c.from == Wearer ? kHat : kGold;
        dragged.dragAmount = 7;
        dragged.dragHue = 0x21;
        dragged.dragX = 44;
        dragged.dragY = 120;
        dragged.dragZ = 3;
        if (c.from == Container || c.from == ContainerGone) {
            dragged.pDragFromContainer = box;
        } else if (c.from == Wearer) {
            dragged.pDragFromMobile = pPlayerObject;
            dragged.dragFromLayer = 6;
        }
        if (c.from == ContainerGone) {
            // The chest goes away after the drag has recorded it, as when a container is removed
            // while one of its items is on the cursor. The local pointer is cleared because it no
            // longer refers to a live object.
            box->Release();
            box = nullptr;
        }
        dragging = 1;
        // The picture under the cursor is known in two places, the window list and pDragGump, and
        // the refusal has to clear both.
        auto* picture = new CGump(0, 0, nullptr, nullptr, 0, 20, 20);
        CGumpManager::AddGump(picture, nullptr);
        pDragGump = picture;
        Dispatch(HandlePickUpRejectPacket, Bytes(0x27).U8(c.reason).Done());
        CDynamicObj* item = CObjectManager::FindObject(kGoldSerial);
        if (c.from == ContainerGone) {
            // Its container's place is gone with it: nothing is made up; the server describes
            // the item again with its holder.
            EXPECT_EQ(item, nullptr);
            // Even with nothing to put back, the pick-up must end and the player must be told why.
            EXPECT_EQ(dragging, 0);
            EXPECT_TRUE(SystemMessageShown(c.message));
            Fresh();
            continue;
        }
        // The item is built again from the drag record, so its amount and hue must match what was
        // stored there.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->amount, 7);
        EXPECT_EQ(item->hue, 0x21);
        switch (c.from) {
        case Container:
            EXPECT_EQ(item->pContainer, box);
            EXPECT_EQ(item->x, 44);
            EXPECT_EQ(item->y, 120);
            break;
        case Wearer:
            // The wearer gets the item back on the layer recorded at pick-up, here 6.
            EXPECT_EQ(pPlayerObject->layers[6], item);
            break;
        case World:
        // Listed only to complete the switch; that case has already left the round through the
        // continue above.
        case ContainerGone:
            EXPECT_EQ(item->pContainer, nullptr);
            EXPECT_TRUE(item->IsInWorld());
            EXPECT_EQ(item->z, 3);
            break;
        }
        EXPECT_EQ(dragging, 0);
        EXPECT_FALSE(IsLiveGump(picture));
        EXPECT_EQ(pDragGump, nullptr);
        if (c.message) {
            EXPECT_TRUE(SystemMessageShown(c.message));
        } else {
            // Looks at every window left, since a bark could stand anywhere in the list.
            for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
                EXPECT_FALSE(g->IsBarkGump()) << "reason 5 shows nothing";
            }
        }
        Fresh();
    }
}

TEST_F(ContainerPacketsTest, ARefusalWithNoPickUpPendingIsIgnored) {
    dragging = 0;
    dragged = DraggedItem{};
    // A serial left in the record is not enough to bring an item back: with dragging at 0 the
    // handler creates nothing and logs that it ignored the packet.
    dragged.dragSerial = kGoldSerial;
    Dispatch(HandlePickUpRejectPacket, Bytes(0x27).U8(0).Done());
    EXPECT_EQ(CObjectManager::FindObject(kGoldSerial), nullptr);
    EXPECT_TRUE(log.Reported("HandlePickUpRejectPacket: no pick-up is pending, ignored."));
}

TEST_F(ContainerPacketsTest, DragDonePacketsEndThePendingPickUp) {
    // One handler serves both types, although 0x28 has four bytes after its type and 0x29 has
    // none.
    for (const auto& bytes : {Bytes(0x28).U16(0).U16(0).Done(), Bytes(0x29).Done()}) {
        // Set again in each round, because the packet before has just cleared it.
        dragging = 1;
        Dispatch(HandleDragDonePacket, bytes);
        EXPECT_EQ(dragging, 0);
    }
}

} // namespace
