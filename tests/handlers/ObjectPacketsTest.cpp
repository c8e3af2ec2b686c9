/*
 * Feeds hand-built packets to the object packet handlers and checks the world they leave behind.
 * Bytes chains the fields in wire order, and Dispatch calls a handler directly without going
 * through the table of packet types. Results are read from the object manager, the player and the
 * walk queue. Outgoing traffic is recorded in two places: out takes what the object handlers send,
 * sent holds the walk requests. A case starts with the player at the middle of a small flat area.
 */
#include "handlers/ObjectPackets.h"
#include "app/Settings.h"
#include "tests/support/ReportLog.h"
#include "tests/world/WalkFixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kPlayerSerial = 1;
constexpr uint32_t kMobileSerial = 0x00000200;
// Item serials here carry the 0x40000000 bit, while the player and the mobiles have low numbers.
constexpr uint32_t kItemSerial = 0x40000200;

// A packet in wire order, type byte first; a variable packet's length field is filled in.
struct Bytes {
    std::vector<uint8_t> b;
    // A variable packet reserves its two length bytes here, and Done fills them in. Pass the same
    // flag to both: Done(true) on a packet made without it would overwrite the first two payload
    // bytes.
    explicit Bytes(uint8_t type, bool variable = false) {
        b.push_back(type);
        if (variable) {
            b.push_back(0);
            b.push_back(0);
        }
    }
    // Keeps the low byte of whatever it gets, which lets the wider writers pass shifted values
    // without masking them.
    Bytes& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // High byte first: 1001 is 0x03E9 and is written as 03, E9.
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    std::vector<uint8_t> Done(bool variable = false) {
        if (variable) {
            // The length counts the whole packet with its type byte, so Done has to be the last
            // call in the chain.
            const uint16_t n = static_cast<uint16_t>(b.size());
            std::memcpy(&b[1], &n, 2); // host order, as the dispatch hands it over
        }
        return b;
    }
};

// Takes its own copy of the bytes, so the handler gets a buffer it may write to and which lasts
// for the whole call.
void Dispatch(void (*handler)(PacketSpan), std::vector<uint8_t> bytes) {
    handler(PacketSpan(bytes.data(), bytes.size()));
}

class ObjectPacketsTest : public worldtest::WalkTest {
protected:
    void SetUp() override {
        WalkTest::SetUp();
        // Copies each packet, because the span is good only for the duration of the call.
        SetObjectPacketSenderForTests([this](ConstPacketSpan p) { out.emplace_back(p.begin(), p.end()); });
        CenterAt(kX, kY, 0);
        // Nine by nine tiles at height 0, so the short walks and placements below stay on level
        // ground.
        Flat(kX - 4, kY - 4, kX + 4, kY + 4, 0);
        player = MakePlayer(kX, kY, 0);
        player->direction = 0;
    }
    void TearDown() override {
        // The sender captures this fixture and must be gone before the fixture is.
        SetObjectPacketSenderForTests(nullptr);
        WalkTest::TearDown();
    }

    // The fixed part of a mobile's appearance, 19 bytes, ending in notoriety 1. No equipment rows
    // follow, not even the zero serial that closes them.
    static std::vector<uint8_t> MobileAppear(uint32_t serial, int x, int y, uint8_t flags = 0) {
        return Bytes(0x78, true)
            .U32(serial)
            .U16(400)
            .U16(x)
            .U16(y)
            .U8(0)
            .U8(2)
            .U16(0)
            .U8(flags)
            .U8(1)
            .Done(true);
    }

    CPlayerMobile* player = nullptr;
    std::vector<std::vector<uint8_t>> out;
};

// The length is 3 + 4 + 2 + 2 + 2 + 1 = 14: header, serial, graphic, x, y and z. Without the
// serial's top bit no amount is sent, and the item counts as 1.
TEST_F(ObjectPacketsTest, AWorldItemWithoutFlagBitsIsFourteenBytes) {
    Dispatch(
        HandleWorldItemPacket,
        Bytes(0x1A, true).U32(kItemSerial).U16(worldtest::kFloor).U16(kX + 1).U16(kY + 2).U8(5).Done(true));
    CDynamicObj* o = CObjectManager::FindObject(kItemSerial);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->x, kX + 1);
    EXPECT_EQ(o->y, kY + 2);
    EXPECT_EQ(o->z, 5);
    EXPECT_EQ(o->amount, 1);
    EXPECT_EQ(o->graphic, worldtest::kFloor);
}

// High bits announce the optional fields: the serial's top bit an amount, the graphic's an
// increment byte, x's a direction, and the two top bits of y a hue and the status flags. A field
// read out of turn would shift all that come after it.
TEST_F(ObjectPacketsTest, AWorldItemWithEveryFlagBitReadsItsOptionalFieldsInOrder) {
    Dispatch(HandleWorldItemPacket, Bytes(0x1A, true)
                                        .U32(kItemSerial | 0x80000000u)
                                        .U16(worldtest::kPile | 0x8000)
                                        .U8(2)  // increment
                                        .U16(7) // amount
                                        .U16((kX + 1) | 0x8000)
                                        .U16((kY + 1) | 0xC000)
                                        .U8(3)     // direction
                                        .U8(0xFB)  // z -5
                                        .U16(0x21) // hue
                                        .U8(0x20)  // status flags
                                        .Done(true));
    // Found under the plain serial, so the flag bit was taken off before the item was stored.
    CDynamicObj* o = CObjectManager::FindObject(kItemSerial);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->graphicInc, 2);
    EXPECT_EQ(o->amount, 7);
    EXPECT_EQ(o->direction, 3);
    EXPECT_EQ(o->y, kY + 1);
    // The byte 0xFB is 251 unsigned and -5 as a signed height.
    EXPECT_EQ(o->z, -5);
    EXPECT_EQ(o->statusFlags, 0x20);
}

// The packet carries another graphic and a place three tiles away, and neither may reach the
// player.
TEST_F(ObjectPacketsTest, AWorldItemWithThePlayersSerialIsIgnored) {
    Dispatch(
        HandleWorldItemPacket,
        Bytes(0x1A, true).U32(kPlayerSerial).U16(worldtest::kFloor).U16(kX + 3).U16(kY).U8(0).Done(true));
    EXPECT_EQ(player->x, kX);
    EXPECT_EQ(player->graphic, 400);
}

TEST_F(ObjectPacketsTest, ShortAndTruncatedPacketsAreDroppedWithALogLine) {
    struct Case {
        const char* what;
        void (*handler)(PacketSpan);
        std::vector<uint8_t> bytes;
    };
    // The second case has the full 14 bytes of a plain item, but the top bit of its serial calls
    // for a 2-byte amount as well. A check of the minimum length alone would let it through and
    // read past the end.
    const std::vector<Case> cases = {
        {"0x1A short", HandleWorldItemPacket, Bytes(0x1A, true).U32(kItemSerial).Done(true)},
        {"0x1A flags promise more", HandleWorldItemPacket,
         Bytes(0x1A, true)
             .U32(kItemSerial | 0x80000000u)
             .U16(worldtest::kFloor)
             .U16(kX)
             .U16(kY)
             .U8(0)
             .Done(true)},
        {"0x78 short", HandleMobileAppearPacket, Bytes(0x78, true).U32(kMobileSerial).Done(true)},
        {"0x77 short", HandleMobileMovedPacket, Bytes(0x77).U32(kMobileSerial).Done()},
        {"0x20 short", HandleUpdatePlayerPacket, Bytes(0x20).U32(kPlayerSerial).Done()},
        {"0x1D short", HandleDeleteObjectPacket, Bytes(0x1D).U16(1).Done()},
        {"0x21 short", HandleMoveRejectPacket, Bytes(0x21).U8(1).Done()},
        {"0x22 short", HandleMoveAckPacket, Bytes(0x22).U8(1).Done()},
        {"0x97 short", HandleMovePlayerPacket, Bytes(0x97).Done()},
        {"0x38 short", HandlePathfindPacket, Bytes(0x38).U16(1).Done()},
        {"0x2E short", HandleEquipItemPacket, Bytes(0x2E).U32(kItemSerial).Done()},
        {"0x89 short", HandleCorpseEquipmentPacket, Bytes(0x89, true).U16(1).Done(true)},
        {"0xC4 short", HandleHighlightPacket, Bytes(0xC4).U32(1).Done()},
        {"0x6E short", HandleAnimationPacket, Bytes(0x6E).U32(kPlayerSerial).Done()},
        {"0xAF short", HandleDeathAnimationPacket, Bytes(0xAF).U32(kPlayerSerial).Done()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each case, so a report from one packet cannot satisfy the check of the
        // next.
        testsupport::ReportLog log;
        Dispatch(c.handler, c.bytes);
        EXPECT_FALSE(log.Empty());
    }
    // A dropped packet must leave nothing half made: no item, no mobile, an unmoved player and no
    // walk request.
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kMobileSerial), nullptr);
    EXPECT_EQ(player->x, kX);
    EXPECT_TRUE(sent.empty());
}

// A row is a serial, a graphic and a layer, with a hue only when the graphic has its 0x8000 bit.
// The first row has a hue, the second has none, and the third stops after its serial. The complete
// rows must be worn and the cut one dropped without creating an item.
TEST_F(ObjectPacketsTest, EquipmentRowsEndAtThePacketsEndWithoutTheirTerminator) {
    std::vector<uint8_t> p = Bytes(0x78, true)
                                 .U32(kMobileSerial)
                                 .U16(400)
                                 .U16(kX + 1)
                                 .U16(kY)
                                 .U8(0)
                                 .U8(2)
                                 .U16(0)
                                 .U8(0)
                                 .U8(3)
                                 .U32(kItemSerial + 1)
                                 .U16(0x1517 | 0x8000)
                                 .U8(5)
                                 .U16(0x22)
                                 .U32(kItemSerial + 2)
                                 .U16(0x1518)
                                 .U8(6)
                                 .U32(kItemSerial + 3) // cut short: no graphic, no layer
                                 .Done(true);
    testsupport::ReportLog log;
    Dispatch(HandleMobileAppearPacket, p);
    CDynamicObj* m = CObjectManager::FindObject(kMobileSerial);
    ASSERT_TRUE(m && m->IsMobile());
    CMobile* mobile = static_cast<CMobile*>(m);
    ASSERT_NE(mobile->layers[5], nullptr);
    EXPECT_EQ(mobile->layers[5]->hue, 0x22);
    ASSERT_NE(mobile->layers[6], nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial + 3), nullptr);
    // The fixed part before the rows is applied as well, although the packet ends early.
    EXPECT_EQ(mobile->notoriety, 3);
    EXPECT_TRUE(mobile->IsInWorld());
}

TEST_F(ObjectPacketsTest, EquipmentThatIsAMobileOrTheWearerIsRefused) {
    // Makes the second mobile first, so that its serial in the rows below names an object that
    // already exists as a mobile.
    Dispatch(HandleMobileAppearPacket, MobileAppear(kMobileSerial + 1, kX + 2, kY));
    std::vector<uint8_t> p = Bytes(0x78, true)
                                 .U32(kMobileSerial)
                                 .U16(400)
                                 .U16(kX + 1)
                                 .U16(kY)
                                 .U8(0)
                                 .U8(2)
                                 .U16(0)
                                 .U8(0)
                                 .U8(3)
                                 .U32(kMobileSerial) // itself
                                 .U16(0x1517)
                                 .U8(5)
                                 .U32(kMobileSerial + 1) // another mobile
                                 .U16(0x1517)
                                 .U8(6)
                                 .U32(kItemSerial)
                                 .U16(0x1517)
                                 .U8(200) // no such layer
                                 .U32(0)
                                 .Done(true);
    testsupport::ReportLog log;
    Dispatch(HandleMobileAppearPacket, p);
    CMobile* m = static_cast<CMobile*>(CObjectManager::FindObject(kMobileSerial));
    ASSERT_NE(m, nullptr);
    // No layer may hold anything: a mobile worn by itself or by another would tie the object lists
    // into a knot.
    for (CObj* worn : m->layers) {
        EXPECT_EQ(worn, nullptr);
    }
    // The refused mobile must also keep its own place in the world.
    EXPECT_TRUE(CObjectManager::FindObject(kMobileSerial + 1)->IsInWorld());
    // One report for each refused row: the wearer itself, the other mobile and layer 200. The zero
    // serial ends the rows without a report.
    EXPECT_EQ(log.Count("skipped"), 3);
}

TEST_F(ObjectPacketsTest, ANewMobileAsksForItsNameOnce) {
    // Names are requested only with this setting on, so the test turns it on itself.
    settings.ShowIncomingNames = true;
    Dispatch(HandleMobileAppearPacket, MobileAppear(kMobileSerial, kX + 1, kY));
    Dispatch(HandleMobileAppearPacket, MobileAppear(kMobileSerial, kX + 1, kY));
    // The second appearance finds the mobile already known and sends nothing more.
    ASSERT_EQ(out.size(), 1u);
    // The request is type 0x09 and the serial, high byte first: 0x200 is 0, 0, 2, 0.
    EXPECT_EQ(out[0], (std::vector<uint8_t>{0x09, 0, 0, 0x02, 0}));
    // Not for a mobile whose flags ask for no name, nor for the player.
    Dispatch(HandleMobileAppearPacket, MobileAppear(kMobileSerial + 1, kX + 2, kY, 0x80));
    Dispatch(HandleMobileAppearPacket, MobileAppear(kPlayerSerial, kX + 2, kY));
    EXPECT_EQ(out.size(), 1u);
}

// The packet places the player three tiles off on both axes, but only the flags are taken. The
// player's position comes from the walk and update packets instead.
TEST_F(ObjectPacketsTest, TheplayersOwnAppearanceChangesOnlyItsFlags) {
    Dispatch(HandleMobileAppearPacket, MobileAppear(kPlayerSerial, kX + 3, kY + 3, 0x40));
    EXPECT_EQ(player->x, kX);
    EXPECT_EQ(player->y, kY);
    EXPECT_EQ(player->statusFlags, 0x40);
}

// A move for a serial not yet seen creates nothing. Once the mobile has appeared at kX + 1, a move
// to kX + 2 is one tile away and goes into its step queue, while the notoriety changes from 1 to 4
// at once.
TEST_F(ObjectPacketsTest, AMovedMobileQueuesAStepAndAnUnknownOneIsIgnored) {
    Dispatch(HandleMobileMovedPacket,
             Bytes(0x77).U32(kMobileSerial).U16(400).U16(kX).U16(kY).U8(0).U8(2).U16(0).U8(0).U8(1).Done());
    EXPECT_EQ(CObjectManager::FindObject(kMobileSerial), nullptr);
    Dispatch(HandleMobileAppearPacket, MobileAppear(kMobileSerial, kX + 1, kY));
    Dispatch(
        HandleMobileMovedPacket,
        Bytes(0x77).U32(kMobileSerial).U16(400).U16(kX + 2).U16(kY).U8(0).U8(2).U16(0).U8(0).U8(4).Done());
    CMobile* m = static_cast<CMobile*>(CObjectManager::FindObject(kMobileSerial));
    EXPECT_EQ(m->stepCount, 1);
    EXPECT_EQ(m->notoriety, 4);
}

TEST_F(ObjectPacketsTest, WalkAnswersReachTheWalkQueue) {
    ASSERT_TRUE(RequestWalk(1, 0, 1));
    // The first request has sequence 0, and that is the number this answer names.
    Dispatch(HandleMoveAckPacket, Bytes(0x22).U8(0).U8(1).Done());
    EXPECT_EQ(walk.walkQueue[0].acked, 1);
    EXPECT_EQ(MapManager::CenterY(), kY - 1);

    ASSERT_TRUE(RequestWalk(1, 0, 1));
    // Refuses the second request, sequence 1, and gives the place and direction the player must
    // return to. The queue is emptied, since steps planned from the refused one no longer hold.
    Dispatch(HandleMoveRejectPacket, Bytes(0x21).U8(1).U16(kX + 1).U16(kY + 1).U8(4).U8(0).Done());
    EXPECT_EQ(walk.walkCount, 0);
    EXPECT_EQ(player->x, kX + 1);
    EXPECT_EQ(player->direction, 4);

    const size_t before = sent.size();
    // The server orders this step itself, so it is queued for walking but not reported back.
    Dispatch(HandleMovePlayerPacket, Bytes(0x97).U8(4).Done());
    EXPECT_EQ(sent.size(), before); // a forced step sends no walk request
    EXPECT_EQ(walk.walkCount, 1);
}

TEST_F(ObjectPacketsTest, ThePlayerUpdateMovesTheViewAndResetsTheWalk) {
    // Leaves a step waiting and the walk blocked, so the checks below can tell that the update
    // cleared both.
    RequestWalk(1, 0, 1);
    walk.walkBlocked = true;
    Dispatch(HandleUpdatePlayerPacket, Bytes(0x20)
                                           .U32(kPlayerSerial)
                                           .U16(401 | 0xC000)
                                           .U8(0)
                                           .U16(0x33)
                                           .U8(0)
                                           .U16(kX + 2)
                                           .U16(kY + 1)
                                           .U16(0)
                                           .U8(6)
                                           .U8(0)
                                           .Done());
    EXPECT_EQ(player->x, kX + 2);
    // The two top bits of the graphic sent as 401 | 0xC000 are not part of its number and must be
    // masked off.
    EXPECT_EQ(player->graphic, 401);
    EXPECT_EQ(MapManager::CenterX(), kX + 2);
    EXPECT_EQ(walk.walkCount, 0);
    EXPECT_FALSE(walk.walkBlocked);
    ASSERT_TRUE(RequestWalk(1, 0, 1));
    // The sequence starts over at 0 after the update, although a request had already been sent
    // before it.
    EXPECT_EQ(sent.back().sequence, 0);
}

TEST_F(ObjectPacketsTest, DeletingTheHeldItemClearsTheDragAndTextsAreKept) {
    CDynamicObj* held = NewDynamicObj(kItemSerial, 0x1517, 0);
    // Puts the item in the player's layer 0 with the drag flag set, which is how a held item looks
    // to the delete handler.
    held->Equip(player, 0);
    dragging = 1;
    Dispatch(HandleDeleteObjectPacket, Bytes(0x1D).U32(kItemSerial).Done());
    EXPECT_EQ(dragging, 0);
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial), nullptr);
    // Unknown serials and the player are left alone.
    Dispatch(HandleDeleteObjectPacket, Bytes(0x1D).U32(0x40001234).Done());
    Dispatch(HandleDeleteObjectPacket, Bytes(0x1D).U32(kPlayerSerial).Done());
    // The serial of the player was sent for deletion just above, and the global pointer must still
    // name the same object.
    EXPECT_EQ(pPlayerObject, player);
}

// The two handlers store different things: an equip packet puts the item object itself on its
// wearer, while a corpse keeps only serials in a table by layer.
TEST_F(ObjectPacketsTest, EquipAndCorpseRowsGoWhereTheySay) {
    Dispatch(HandleEquipItemPacket,
             Bytes(0x2E).U32(kItemSerial).U16(0x1517).U8(0).U8(5).U32(kPlayerSerial).U16(0x21).Done());
    ASSERT_NE(player->layers[5], nullptr);
    EXPECT_EQ(player->layers[5]->hue, 0x21);
    // An unknown wearer is ignored.
    Dispatch(HandleEquipItemPacket,
             Bytes(0x2E).U32(kItemSerial + 1).U16(0x1517).U8(0).U8(5).U32(0x777).U16(0).Done());
    EXPECT_EQ(CObjectManager::FindObject(kItemSerial + 1), nullptr);

    // The corpse is made straight through the object manager, because the equipment packet fills
    // an existing corpse and needs its serial to be known.
    CObjectManager::HandleMove(kItemSerial + 9, kCorpseGraphic, 0, 1, kX + 1, kY, 0, 0, 0, 0);
    CDynamicObj* corpse = CObjectManager::FindObject(kItemSerial + 9);
    ASSERT_TRUE(corpse && corpse->IsCorpse());
    // A row is a layer byte and a serial. Layer 99 lies outside the table and must not be written,
    // and the last row has 2 of its 4 serial bytes, so layer 4 stays 0.
    Dispatch(HandleCorpseEquipmentPacket, Bytes(0x89, true)
                                              .U32(kItemSerial + 9)
                                              .U8(3)
                                              .U32(0x40000555)
                                              .U8(99) // beyond the table
                                              .U32(0x40000556)
                                              .U8(4) // cut short
                                              .U16(1)
                                              .Done(true));
    EXPECT_EQ(static_cast<CCorpse*>(corpse)->layerSerials[3], 0x40000555u);
    EXPECT_EQ(static_cast<CCorpse*>(corpse)->layerSerials[4], 0u);
}

TEST_F(ObjectPacketsTest, AnimationsGoToMobilesOnly) {
    Dispatch(HandleMobileAppearPacket, MobileAppear(kMobileSerial, kX + 1, kY));
    Dispatch(HandleAnimationPacket,
             Bytes(0x6E).U32(kMobileSerial).U16(9).U16(5).U16(1).U8(0).U8(0).U8(2).Done());
    EXPECT_EQ(static_cast<CMobile*>(CObjectManager::FindObject(kMobileSerial))->animRunning, 1);
    // This serial names no object. No expectation follows this call or the highlight below it: the
    // case passes when both return.
    Dispatch(HandleAnimationPacket,
             Bytes(0x6E).U32(0x40009999).U16(9).U16(5).U16(1).U8(0).U8(0).U8(2).Done());
    Dispatch(HandleHighlightPacket, Bytes(0xC4).U32(0xFFFFFFFF).U8(1).Done());
}

} // namespace
