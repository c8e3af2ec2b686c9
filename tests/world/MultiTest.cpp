/*
 * Exercises objects built from several pieces: loading their records onto a dynamic object,
 * placing and moving the pieces with it, releasing them, changing the byte order of raw records,
 * and showing previews. The checks mostly walk the program's global linked lists, one for the
 * pieces, one for the world and one for preview objects, so a leftover from an earlier step would
 * upset the counts. Loading makes the pieces, placing puts them in the world around their owner,
 * and releasing either takes them along or leaves them to the caller. The constants pick entries
 * of the test data that the fixture provides.
 */
#include "tests/world/WorldFixture.h"
#include "world/MrizeDonager.h"
#include "world/ObjectBehaviour.h"

#include <vector>

namespace {

using worldtest::WorldTest;

constexpr int kHut = 0;       // 30 visible pieces, one hidden sign
constexpr int kMissing = 1;   // no data
constexpr int kAllHidden = 3; // every piece hidden
// The owner takes its own graphic from the loaded data: the wall post for the hut, the sign for
// the multi whose pieces are all hidden.
constexpr uint16_t kWallPost = 0x13;
constexpr uint16_t kSign = 0xA0;
constexpr uint16_t kChest = 0x40; // height 6

// Walks the list of pieces whether or not they have been placed, so it shows what was loaded.
// PiecesInWorld walks the world list instead and shows what was placed.
int CountPieces() {
    int n = 0;
    for (CObj* o = pMultiCompHead; o; o = o->multiNext) {
        ++n;
    }
    return n;
}

int PiecesInWorld() {
    int n = 0;
    for (CObj* o = pWorldHead; o; o = o->worldNext) {
        // The result is added as 0 or 1. The owning item is in the same list but is not a
        // component, so it does not raise the count.
        n += o->IsMultiComponent();
    }
    return n;
}

TEST_F(WorldTest, AMultiLoadsItsVisiblePiecesAndItsExtent) {
    CDynamicObj* house = NewDynamicObj(0x40001000, 1, 0);
    ASSERT_TRUE(MrizeDonager::LoadMulti(kHut, house));
    EXPECT_EQ(house->graphic, kWallPost);
    ASSERT_NE(house->pMultiComps, nullptr);
    EXPECT_EQ(house->pMultiComps->multiNumber, kHut);
    EXPECT_EQ(house->pMultiComps->extent, 2);
    // Loading alone places nothing; that is left to PlaceMulti.
    EXPECT_EQ(house->pMultiComps->placed, 0);
    EXPECT_EQ(CountPieces(), 30);
    for (MultiPiece* p = house->pMultiComps->pHead; p; p = p->pNext) {
        EXPECT_NE(p->pPiece->graphic, kSign);
        EXPECT_TRUE(p->pPiece->IsMultiComponent());
    }
}

TEST_F(WorldTest, PlacingAndMovingAMultiPlacesItsPiecesAroundIt) {
    CDynamicObj* house = NewDynamicObj(0x40001001, 1, 0);
    MrizeDonager::PlaceMulti(house, {100, 100, 5}, kHut);
    EXPECT_TRUE(house->IsInWorld());
    EXPECT_EQ(PiecesInWorld(), 30);
    MultiPiece* first = house->pMultiComps->pHead;
    // A piece stands at the owner's position plus its own offset, so its z is 5 + dz here.
    EXPECT_EQ(first->pPiece->x, 100 + first->dx);
    EXPECT_EQ(first->pPiece->z, 5 + first->dz);

    // The same position changes nothing.
    CObj* piece = first->pPiece;
    // The same list tail and the same first piece show that nothing was loaded again or linked
    // anew.
    CObj* worldTail = pWorldTail;
    MrizeDonager::PlaceMulti(house, {100, 100, 5}, kHut);
    EXPECT_EQ(pWorldTail, worldTail);
    EXPECT_EQ(first->pPiece, piece);

    // The move keeps the loaded pieces and shifts them. A count that is still 30 shows that none
    // was added to the world twice or lost.
    MrizeDonager::PlaceMulti(house, {120, 90, 0}, kHut);
    EXPECT_EQ(house->x, 120);
    EXPECT_EQ(first->pPiece->x, 120 + first->dx);
    EXPECT_EQ(first->pPiece->y, 90 + first->dy);
    EXPECT_EQ(PiecesInWorld(), 30);

    // A new multi number releases the old pieces and loads the new ones.
    MrizeDonager::PlaceMulti(house, {120, 90, 0}, kAllHidden);
    // With no visible piece the record is still there, with extent 0, and the item itself stays in
    // the world.
    EXPECT_EQ(CountPieces(), 0);
    EXPECT_EQ(house->pMultiComps->extent, 0);
    EXPECT_EQ(house->graphic, kSign);
    EXPECT_TRUE(house->IsInWorld());

    // Releasing the multi item releases its pieces.
    MrizeDonager::PlaceMulti(house, {120, 90, 0}, kHut);
    EXPECT_EQ(CountPieces(), 30);
    house->Release();
    EXPECT_EQ(CountPieces(), 0);
    EXPECT_EQ(pWorldHead, nullptr);
}

TEST_F(WorldTest, AMultiWithoutDataIsPlacedAlone) {
    CDynamicObj* item = NewDynamicObj(0x40001002, 1, 0);
    // Missing data does not stop the placing. The item simply has no component record, so code
    // that reads pMultiComps must allow for null.
    MrizeDonager::PlaceMulti(item, {10, 10, 0}, kMissing);
    EXPECT_EQ(item->pMultiComps, nullptr);
    EXPECT_TRUE(item->IsInWorld());
    EXPECT_EQ(item->x, 10);
}

TEST_F(WorldTest, KeptPiecesAreNotReleasedWithTheirRecord) {
    CDynamicObj* house = NewDynamicObj(0x40001003, 1, 0);
    MrizeDonager::LoadMulti(kHut, house);
    house->pMultiComps->keepPieces = 1;
    // The pointers are copied first because releasing the components empties the list they are
    // read from.
    std::vector<CObj*> pieces;
    for (MultiPiece* p = house->pMultiComps->pHead; p; p = p->pNext) {
        pieces.push_back(p->pPiece);
    }
    MrizeDonager::ReleaseComponents(house->pMultiComps);
    // The record itself outlives the call, empty and with multi number -1.
    EXPECT_EQ(house->pMultiComps->pHead, nullptr);
    EXPECT_EQ(house->pMultiComps->multiNumber, -1);
    for (CObj* p : pieces) {
        EXPECT_TRUE(CValidatedObject::IsLive(p));
        // With keepPieces set, the pieces belong to the caller from here on.
        p->Release();
    }
}

TEST(MultiRecordsTest, NetworkOrderRecordsAreTurnedIntoFileOrder) {
    // One 12-byte record and a stray byte: 0x1234 is the graphic, 0xFFFE is -2 as a signed 16-bit
    // number, then 3, then 0x14 = 20, then four bytes of flags. The 0xAA does not fill a record
    // and is dropped, so 13 bytes give 12.
    const uint8_t be[] = {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x03, 0x00, 0x14, 0x00, 0x00, 0x00, 0x01, 0xAA};
    const std::vector<uint8_t> le = SwapMultiRecords(be, sizeof be);
    ASSERT_EQ(le.size(), 12u);
    const std::vector<MultiRecord> r = MrizeDonager::ParseRecords(le.data(), le.size());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].graphic, 0x1234);
    EXPECT_EQ(r[0].dx, -2);
    EXPECT_EQ(r[0].dy, 3);
    EXPECT_EQ(r[0].dz, 20);
    EXPECT_EQ(r[0].flags, 1u);
    // Eleven bytes are one short of a record and give nothing. A null pointer gives nothing even
    // with a length of two records.
    EXPECT_TRUE(SwapMultiRecords(be, 11).empty());
    EXPECT_TRUE(SwapMultiRecords(nullptr, 24).empty());
}

TEST_F(WorldTest, ThePreviewShowsEveryRecordOnTheTopOfItsCell) {
    // Without a player every object counts as hidden; this one stays out of the world list.
    pPlayerObject = new CPlayerMobile(1, 400, 0);
    CMultiPreview preview;
    ASSERT_TRUE(preview.LoadMulti(kHut, 0, 0, 0));
    EXPECT_TRUE(preview.IsActive());
    ASSERT_NE(preview.Set(), nullptr);
    EXPECT_EQ(preview.Set()->kind, "multi");
    // The preview counts 32 where loading the hut into the world made 30 pieces; the hidden sign
    // is among those shown here.
    EXPECT_EQ(preview.Set()->count, 32);
    // A chest stands where the hidden sign's piece goes.
    CObj* chest = NewStaticObj(kChest);
    chest->AddToWorld(210, 213, 0);
    preview.Show(210, 210);
    int pieces = 0;
    CPreviewObj* signPiece = nullptr;
    for (CPreviewObj* p = pPreviewHead; p; p = p->previewNext) {
        ++pieces;
        if (p->graphic == kSign) {
            signPiece = p;
        }
    }
    EXPECT_EQ(pieces, 32);
    ASSERT_NE(signPiece, nullptr);
    // The sign's offset is 0, 3, so it lands on the chest's cell. The chest stands at z 0 and is 6
    // high, which lifts the sign to z 6.
    EXPECT_EQ(signPiece->x, 210);
    EXPECT_EQ(signPiece->y, 213);
    EXPECT_EQ(signPiece->z, 6);
    preview.Hide();
    EXPECT_EQ(pPreviewHead, nullptr);
    // The chest alone is left in the world list, so showing and hiding left no preview object
    // there.
    EXPECT_EQ(pWorldHead, chest);
    EXPECT_EQ(chest->worldNext, nullptr);
    preview.Clear();
    EXPECT_EQ(preview.Set(), nullptr);
    EXPECT_FALSE(preview.LoadMulti(kMissing, 0, 0, 0));
}

TEST_F(WorldTest, AnObjectListPreviewKeepsItsOffsetsFromTheOrigin) {
    CMultiPreview preview;
    // Offsets are positions less the origin 10, 10, 0: the first record at 12, 10, 3 gives dx 2
    // and dz 3, the second at 10, 11, 0 gives dy 1.
    const PreviewObjRecord records[] = {{kChest, 7, 12, 10, 3}, {kSign, 0, 10, 11, 0}};
    preview.LoadObjList(2, records, 10, 10, 0);
    ASSERT_NE(preview.Set(), nullptr);
    EXPECT_EQ(preview.Set()->kind, "objlist");
    ASSERT_EQ(preview.Set()->count, 2);
    EXPECT_EQ(preview.Set()->pComponents[0].dx, 2);
    EXPECT_EQ(preview.Set()->pComponents[0].dz, 3);
    EXPECT_EQ(preview.Set()->pComponents[0].extra, 7);
    EXPECT_EQ(preview.Set()->pComponents[1].dy, 1);
}

} // namespace
