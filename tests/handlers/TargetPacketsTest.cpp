// The target requests: what each one arms, the answer a click in the world view sends for it,
// the refused packets, and the placement preview following the mouse.
#include "handlers/TargetPackets.h"

#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/CMapGump.h"
#include "gump/ControlHooks.h"
#include "gump/MouseManager.h"
#include "net/BuilderHooks.h"
#include "net/ClientSock.h"
#include "net/TargetBuilders.h"
#include "render/DrawManager.h"
#include "tests/support/ReportLog.h"
#include "tests/world/DemoScene.h"
#include "tests/world/WalkFixture.h"
#include "world/CMultiPreview.h"
#include "world/ObjectLists.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The player stands on this tile and the view is centred on it. The tests place things by small
// offsets from it.
constexpr int kX = 1000;
constexpr int kY = 1000;
constexpr uint32_t kItemSerial = 0x40000500;
// SetUp replaces this graphic's tile data, so the tests do not depend on what was loaded for it.
constexpr uint16_t kItemGraphic = 0x2010;
constexpr int kHut = 0;     // the forge's hut: 32 records
constexpr int kMissing = 1; // no multi data
constexpr uint16_t kChest = 0x40;
constexpr uint16_t kSign = 0xA0;
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

// A packet in wire order, type byte first; a variable packet's length is filled in by Done.
struct Packet {
    Bytes b;
    // Reserves the two length bytes. Done must get the same flag, or the length stays 0 or is
    // written over the first payload bytes.
    explicit Packet(uint8_t type, bool variable = false) {
        b.push_back(type);
        if (variable) {
            b.push_back(0);
            b.push_back(0);
        }
    }
    Packet& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // The high byte goes first and U8 cuts the rest off, so 0xFFFE is appended as FF FE.
    Packet& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Packet& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    // Fills stretches of a packet whose contents do not matter to these tests but whose size does,
    // because the handlers check the total length.
    Packet& Zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes Done(bool variable = false) {
        if (variable) {
            const uint16_t n = static_cast<uint16_t>(b.size());
            std::memcpy(&b[1], &n, 2); // host order, as the dispatch hands it over
        }
        return b;
    }
};

Bytes TargetRequest(uint8_t type, uint32_t cursor, uint8_t flags) {
    // 1 + 1 + 4 + 1 + 12 = 19 bytes, the same size as the answer the client sends back.
    return Packet(0x6C).U8(type).U32(cursor).U8(flags).Zeros(12).Done();
}

Bytes MultiPlacement(uint8_t type, uint32_t cursor, uint16_t multi, uint16_t x, uint16_t y, uint16_t z) {
    // 1 + 1 + 4 + 12 + 4 * 2 = 26 bytes. There is no parameter for target flags here, which is why
    // a placement is expected to keep the ones already stored.
    return Packet(0x99).U8(type).U32(cursor).Zeros(12).U16(multi).U16(x).U16(y).U16(z).Done();
}

// Ten bytes on the wire. The z is held unsigned but read as signed: 0xFFFE stands for -2.
struct ListRecord {
    uint16_t graphic, extra, x, y, z;
};

Bytes ObjectList(uint8_t type, uint32_t cursor, uint16_t x0, uint16_t y0, uint16_t z0,
                 const std::vector<ListRecord>& records, int claimed = -1) {
    // The part before the records takes 1 + 2 + 1 + 4 + 6 + 2 = 16 bytes, and each record adds 10.
    Packet p(0xB4, true);
    p.U8(type).U32(cursor).U16(x0).U16(y0).U16(z0);
    // A negative claimed writes the true number of records. Any other value goes in as given, so a
    // test can announce more records than it sends.
    p.U16(claimed < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(claimed));
    for (const ListRecord& r : records) {
        p.U16(r.graphic).U16(r.extra).U16(r.x).U16(r.y).U16(r.z);
    }
    return p.Done(true);
}

void Dispatch(void (*handler)(PacketSpan), Bytes bytes) {
    handler(PacketSpan(bytes.data(), bytes.size()));
}

// Picks the handler by the type byte, so the packet must not be empty. Every type other than 0x6C
// and 0x99 goes to the object list handler.
void Dispatch(Bytes bytes) {
    switch (bytes[0]) {
    case 0x6C:
        return Dispatch(HandleTargetRequestPacket, std::move(bytes));
    case 0x99:
        return Dispatch(HandleMultiPlacementPacket, std::move(bytes));
    default:
        return Dispatch(HandleTargetObjectListPacket, std::move(bytes));
    }
}

// The 19-byte answer 0x6C.
Bytes Answer(uint8_t type, uint32_t cursor, uint8_t flags, uint32_t serial, uint16_t x, uint16_t y, int16_t z,
             uint16_t graphic) {
    // The sign of z survives the cast as two's complement, so -1 would go out as FF FF. A cancel
    // is written with serial 0, both coordinates 0xFFFF, and z and graphic 0.
    return Packet(0x6C)
        .U8(type)
        .U32(cursor)
        .U8(flags)
        .U32(serial)
        .U16(x)
        .U16(y)
        .U16(static_cast<uint16_t>(z))
        .U16(graphic)
        .Done();
}

// Runs the real world view, target state and send buffer together. Only the picker and the shell's
// targeting hooks are replaced, so a test can go from a request through a click to the bytes of
// the answer.
class TargetPacketsTest : public worldtest::WalkTest {
protected:
    // The shared managers and the target state are reset before anything is built on them, because
    // they are global and would otherwise carry over from an earlier test.
    void SetUp() override {
        WalkTest::SetUp();
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        ResetTargetPacketHooksForTests();
        ResetBuilderHooksForTests();
        ResetTargetStateForTests();
        DrawManager::ResetForTests();
        inGameFlag = true;
        // The entry is emptied first and then gets its weight, so no flag or other property of the
        // graphic can influence a test.
        TileData::MutableItem(kItemGraphic) = ItemTileData{};
        TileData::MutableItem(kItemGraphic).weight = 1;
        PlayerOnFlat(kX, kY);
        // Puts the player's tile at the middle of the screen, at 400, 300. TileCentre relies on
        // the scroll values this sets.
        demoscene::CenterView(kX, kY, 0, kScreenW / 2, kScreenH / 2);
        pMultiPreview = new CMultiPreview();
        pClientSock = new CClientSock();
        // The shell's targeting flag and cursor kind, as BeginTargeting and EndTargeting set them.
        GetTargetPacketHooks().beginTargeting = [this] {
            // Does what the shell would do and counts the call as well, so a test can tell a
            // request that armed the cursor from one that was dropped.
            ++begun;
            targeting = true;
            MouseManager::SetCursorKind(MouseManager::kKindTarget);
        };
        GetBuilderHooks().endTargeting = [this] {
            ++ended;
            targeting = false;
            MouseManager::SetCursorKind(MouseManager::kKindPointer);
        };
        // The view asks this hook whether a target is wanted. It reads the same flag the two hooks
        // above set, so a request and its answer switch the view's behaviour.
        GetControlHooks().isTargeting = [this] { return targeting; };
        view = new CMapGump();
        // The picker: whatever the test put at a screen point, land left out when asked.
        CMapGump::SetPicker([this](int x, int y, bool objectsOnly) -> CDrawItem* {
            // The lookup needs the exact point. A click one pixel beside a registered one finds
            // nothing, just like a click on an empty place.
            const auto found = under.find({x, y});
            if (found == under.end() || (objectsOnly && found->second->IsLand())) {
                return nullptr;
            }
            return found->second;
        });
    }
    // Undoes SetUp and removes the global pointers as well as the objects, so that nothing later
    // can reach a deleted one.
    void TearDown() override {
        // The picker captures this fixture, so it is taken out before anything else goes.
        CMapGump::SetPicker(nullptr);
        ResetControlHooks();
        delete view;
        delete pClientSock;
        pClientSock = nullptr;
        // Hidden before it is deleted, because the pieces on show are linked into the global list
        // at pPreviewHead.
        pMultiPreview->Hide();
        delete pMultiPreview;
        pMultiPreview = nullptr;
        ResetTargetPacketHooksForTests();
        ResetBuilderHooksForTests();
        ResetTargetStateForTests();
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        DrawManager::ResetForTests();
        GraphicManager::projection = GraphicManager::Projection{};
        inGameFlag = false;
        WalkTest::TearDown();
    }

    // What was queued to the server since the last call.
    Bytes Sent() {
        Bytes out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        // Emptying the buffer here lets each row of a table be compared with its own answer alone.
        pClientSock->sendLen = 0;
        return out;
    }
    // Press and release happen at the same point with no movement between them, so the view sees a
    // click and not a drag.
    void Click(int x, int y) {
        view->HandleLButtonDown(x, y);
        view->HandleLButtonUp(x, y);
    }
    // The tile of each preview piece, in list order.
    static std::vector<std::pair<int, int>> PieceTiles() {
        std::vector<std::pair<int, int>> tiles;
        for (CPreviewObj* p = pPreviewHead; p; p = p->previewNext) {
            tiles.emplace_back(p->x, p->y);
        }
        // Sorted by x and then y, so the expected lists do not depend on the order in which the
        // pieces were linked.
        std::sort(tiles.begin(), tiles.end());
        return tiles;
    }
    // The screen point over the middle of a land tile's diamond.
    static void TileCentre(int x, int y, int& sx, int& sy) {
        // Turns a world position into a screen position by taking off the scroll. The 22 moves
        // down from the top of the diamond to its middle, and the height is taken as 0.
        sx = demoscene::WorldX(x, y) - GraphicManager::projection.viewScrollX;
        sy = demoscene::WorldY(x, y, 0) + 22 - GraphicManager::projection.viewScrollY;
    }

    CMapGump* view = nullptr;
    // What the picker finds, keyed by screen point. The map does not own the objects, and the
    // points need not match where the objects would be drawn.
    std::map<std::pair<int, int>, CDrawItem*> under;
    int begun = 0;
    int ended = 0;
    bool targeting = false;
};

// Runs the three kinds of request through one table, since all of them end in the same pending
// target and differ in the flags and the preview.
TEST_F(TargetPacketsTest, EachRequestArmsTheCursorAndStoresWhatItsAnswerCarries) {
    struct Row {
        const char* what;
        Bytes packet;
        uint32_t cursor;
        uint8_t type;
        uint8_t flags; // the flags byte before is 0x22
        // Null means that no preview may be set. An object list without records is different: it
        // sets a preview with a count of 0.
        const char* previewKind;
        int previewCount;
    };
    const Row rows[] = {
        {"target request", TargetRequest(1, 0x11223344, 2), 0x11223344, 1, 2, nullptr, 0},
        {"multi placement keeps the flags", MultiPlacement(1, 0x55667788, kHut, 0, 0, 0), 0x55667788, 1, 0x22,
         "multi", 32},
        {"multi without data only targets", MultiPlacement(0, 9, kMissing, 0, 0, 0), 9, 0, 0x22, nullptr, 0},
        {"object list",
         ObjectList(1, 0x0A0B0C0D, 10, 10, 0, {{kChest, 7, 12, 10, 3}, {kSign, 0, 10, 11, 0xFFFE}}),
         0x0A0B0C0D, 1, 0x22, "objlist", 2},
        {"empty object list", ObjectList(1, 5, 0, 0, 0, {}), 5, 1, 0x22, "objlist", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResetTargetStateForTests();
        // Without this a preview left by the row before could pass for one set by this row.
        pMultiPreview->Clear();
        pMultiPreview->SetActive(false);
        // Set after the reset, which would clear it. A row that expects 0x22 shows that its
        // handler leaves the flags alone, and the target request shows the opposite with its 2.
        pendingTarget.flags = 0x22;
        begun = 0;
        Dispatch(row.packet);
        EXPECT_EQ(begun, 1);
        EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindTarget);
        EXPECT_EQ(pendingTarget.cursorId, row.cursor);
        EXPECT_EQ(pendingTarget.type, row.type);
        EXPECT_EQ(pendingTarget.flags, row.flags);
        // Both request types get the same answer function; the type is stored beside it.
        EXPECT_EQ(pendingTarget.answer, &SendTargetObject);
        if (!row.previewKind) {
            EXPECT_EQ(pMultiPreview->Set(), nullptr);
            continue;
        }
        ASSERT_NE(pMultiPreview->Set(), nullptr);
        EXPECT_TRUE(pMultiPreview->IsActive());
        EXPECT_EQ(pMultiPreview->Set()->kind, row.previewKind);
        EXPECT_EQ(pMultiPreview->Set()->count, row.previewCount);
    }
    // The object list's records keep their offsets from the packet's origin, z signed.
    Dispatch(ObjectList(1, 5, 10, 10, 2, {{kChest, 7, 12, 10, 3}, {kSign, 0, 10, 11, 0xFFFE}}));
    const PreviewSet* set = pMultiPreview->Set();
    ASSERT_NE(set, nullptr);
    // The size is asserted before the elements are read by index.
    ASSERT_EQ(set->pComponents.size(), 2u);
    EXPECT_EQ(set->pComponents[0].dx, 2);
    EXPECT_EQ(set->pComponents[0].dy, 0);
    // The record's z of 3 less the origin's 2.
    EXPECT_EQ(set->pComponents[0].dz, 1);
    EXPECT_EQ(set->pComponents[0].graphic, kChest);
    EXPECT_EQ(set->pComponents[0].extra, 7);
    EXPECT_EQ(set->pComponents[1].dy, 1);
    // 0xFFFE is read as -2, and taking off the origin's 2 gives -4. Read without the sign it would
    // come out as 65532.
    EXPECT_EQ(set->pComponents[1].dz, -4);
}

// Only one request can be pending. The first gets no answer of its own, and no trace of its cursor
// id or flags may remain in the one that is sent.
TEST_F(TargetPacketsTest, ARequestWhileOneIsPendingReplacesItAndTheAnswerCarriesTheNewOne) {
    Dispatch(TargetRequest(0, 0x01010101, 1));
    Dispatch(TargetRequest(1, 0x02020202, 2));
    EXPECT_EQ(pendingTarget.cursorId, 0x02020202u);
    EXPECT_EQ(pendingTarget.type, 1);
    EXPECT_EQ(pendingTarget.flags, 2);
    SendTargetCancel();
    // The type goes out as 0 although the pending request had type 1: a cancel keeps the cursor id
    // and the flags but not the type.
    EXPECT_EQ(Sent(), Answer(0, 0x02020202, 2, 0, 0xFFFF, 0xFFFF, 0, 0));
}

// The request's type decides what counts as a hit: type 0 wants an object and type 1 also accepts
// a place. When nothing suitable is under the mouse the view sends a cancel, so the server gets an
// answer for each click here.
TEST_F(TargetPacketsTest, AClickInTheWorldViewAnswersWithTheObjectOrPlaceUnderIt) {
    CObjectManager::HandleMove(kItemSerial, kItemGraphic, 0, 1, kX + 1, kY, 0, 0, 0, kStatusMovable);
    CDynamicObj* item = CObjectManager::FindObject(kItemSerial);
    ASSERT_NE(item, nullptr);
    CObj* wall = Static(worldtest::kWall, kX + 2, kY - 1, 0);
    // Given a height of 5 so that the z in the answer can be told from a default 0. The test
    // releases the tile itself at the end.
    CLandTile* land = NewLandTile(worldtest::kLand, kX + 3, kY + 2, 5);
    under[{100, 100}] = item;
    under[{200, 100}] = wall;
    under[{300, 100}] = land;
    struct Row {
        const char* what;
        uint8_t type; // the request's
        int x, y;
        Bytes answer;
    };
    constexpr uint32_t kCursor = 0xCAFE0001;
    // An item answers with its serial and graphic, a static with its graphic and serial 0, and
    // land with neither. For type 0 the picker is asked for objects only, so the land at 300, 100
    // counts as nothing.
    const Row rows[] = {
        {"an item", 0, 100, 100, Answer(0, kCursor, 2, kItemSerial, kX + 1, kY, 0, kItemGraphic)},
        {"a static", 1, 200, 100, Answer(1, kCursor, 2, 0, kX + 2, kY - 1, 0, worldtest::kWall)},
        {"land for a location", 1, 300, 100, Answer(1, kCursor, 2, 0, kX + 3, kY + 2, 5, 0)},
        {"land for an object cancels", 0, 300, 100, Answer(0, kCursor, 2, 0, 0xFFFF, 0xFFFF, 0, 0)},
        {"nothing cancels", 1, 400, 100, Answer(0, kCursor, 2, 0, 0xFFFF, 0xFFFF, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ended = 0;
        // Requested again for each row, because an answer uses the pending target up. The flags of
        // 2 let the check for 0 below show that it was cleared.
        Dispatch(TargetRequest(row.type, kCursor, 2));
        Click(row.x, row.y);
        EXPECT_EQ(Sent(), row.answer);
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(pendingTarget.flags, 0);
        EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindPointer);
    }
    land->Release();
}

// The cursor's picture and the targeting state are kept apart. Losing the picture must not lose
// the target, and the next mouse move has to bring the picture back.
TEST_F(TargetPacketsTest, AnArmedTargetOutlivesThePlainPointerOfTheWindowsActivation) {
    Dispatch(TargetRequest(0, 0x0BADF00D, 0));
    CObjectManager::HandleMove(kItemSerial, kItemGraphic, 0, 1, kX + 1, kY, 0, 0, 0, kStatusMovable);
    under[{100, 100}] = CObjectManager::FindObject(kItemSerial);
    // Changes only the picture, as the activation does. The targeting flag and the pending target
    // stay as the request set them.
    MouseManager::SetCursorKind(MouseManager::kKindPointer);
    view->HandleMouseMove(100, 100);
    EXPECT_EQ(MouseManager::GetCursorKind(), MouseManager::kKindTarget);
    Click(100, 100);
    EXPECT_EQ(Sent(), Answer(0, 0x0BADF00D, 0, kItemSerial, kX + 1, kY, 0, kItemGraphic));
    EXPECT_FALSE(targeting);
}

// A refused packet must leave no half-armed state behind: no cursor, no stored id, no answer
// function and no preview.
TEST_F(TargetPacketsTest, ShortOrMalformedRequestsAreDroppedWithALogLine) {
    struct Row {
        const char* what;
        Bytes packet;
        const char* logged;
    };
    Bytes shortRequest = TargetRequest(1, 1, 1);
    // One byte below the full 19, the nearest size that has to be refused.
    shortRequest.pop_back();
    Bytes shortPlacement = MultiPlacement(1, 1, kHut, 0, 0, 0);
    shortPlacement.pop_back();
    // Built by hand to stop in the middle of the count: 1 + 2 + 1 + 4 + 6 + 1 = 15 bytes, one less
    // than the 16 before the first record.
    Bytes shortList = Packet(0xB4, true).U8(1).U32(1).U16(0).U16(0).U16(0).U8(0).Done(true);
    const Row rows[] = {
        {"18-byte target request", shortRequest,
         "HandleTargetRequestPacket: packet of 18 bytes is too short."},
        {"25-byte multi placement", shortPlacement,
         "HandleMultiPlacementPacket: packet of 25 bytes is too short."},
        {"15-byte object list", shortList, "HandleTargetObjectListPacket: packet of 15 bytes is too short."},
        {"count beyond the records", ObjectList(1, 1, 0, 0, 0, {{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}, 3),
         "HandleTargetObjectListPacket: 3 records claimed, room for 2; dropped."},
        {"hostile count", ObjectList(1, 1, 0, 0, 0, {}, 0xFFFF),
         "HandleTargetObjectListPacket: 65535 records claimed, room for 0; dropped."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::ReportLog log;
        Dispatch(row.packet);
        EXPECT_EQ(log.Count(row.logged), 1);
        // Nothing is reset between the rows, so a packet that got through would make the later
        // rows fail as well.
        EXPECT_EQ(begun, 0);
        EXPECT_EQ(pendingTarget.cursorId, 0u);
        EXPECT_EQ(pendingTarget.answer, nullptr);
        EXPECT_EQ(pMultiPreview->Set(), nullptr);
    }
    // A placement whose multi has no data targets all the same, and says why nothing shows.
    testsupport::ReportLog log;
    Dispatch(MultiPlacement(1, 7, kMissing, 0, 0, 0));
    EXPECT_EQ(log.Count("HandleMultiPlacementPacket: multi 1 has no data; no preview."), 1);
    // The refused rows above left the counter at 0, so this 1 belongs to the placement.
    EXPECT_EQ(begun, 1);
}

// Follows one object list through several frames up to the click. Showing and hiding are separate
// calls, and the test makes them in turn as a frame would.
TEST_F(TargetPacketsTest, ThePlacementPreviewFollowsTheMouseOverTheWorldViewAndTheClickPlacesIt) {
    // Two objects: one at the origin, one a tile south-east of it.
    Dispatch(ObjectList(1, 0x77, 500, 500, 0, {{kChest, 0, 500, 500, 0}, {kSign, 0, 501, 500, 0}}));
    // The preview is drawn only while the mouse is over the world view, so the manager has to be
    // told that it is.
    CGumpManager::mouseonGump = view;
    int sx = 0;
    int sy = 0;
    TileCentre(kX - 2, kY, sx, sy);
    MouseManager::SetMousePos(sx, sy);
    CMapGump::ShowPlacementPreview();
    // The list's origin of 500, 500 plays no part in the position. Only the offsets 0 and 1 count,
    // added to the tile under the mouse.
    EXPECT_EQ(PieceTiles(), (std::vector<std::pair<int, int>>{{kX - 2, kY}, {kX - 1, kY}}));
    // Takes this frame's pieces out of the list again. The object list itself stays set and is
    // used for the next frame.
    pMultiPreview->Hide();
    EXPECT_EQ(pPreviewHead, nullptr);
    // The mouse moves one tile east up the screen: the next frame's pieces follow it.
    TileCentre(kX + 1, kY - 3, sx, sy);
    MouseManager::SetMousePos(sx, sy);
    CMapGump::ShowPlacementPreview();
    EXPECT_EQ(PieceTiles(), (std::vector<std::pair<int, int>>{{kX + 1, kY - 3}, {kX + 2, kY - 3}}));
    pMultiPreview->Hide();
    // Over another gump (or none) nothing is shown.
    CGumpManager::mouseonGump = nullptr;
    CMapGump::ShowPlacementPreview();
    EXPECT_EQ(pPreviewHead, nullptr);
    // The click places it: the answer names the land there, the preview is gone and the next
    // press in the world view is not ignored.
    CLandTile* land = NewLandTile(worldtest::kLand, kX + 1, kY - 3, 0);
    // Registered at the point last computed, because the picker stands in for finding the tile
    // that the preview was shown on.
    under[{sx, sy}] = land;
    Click(sx, sy);
    // The request was of type 1, so land is a valid answer. The flags are 0 because an object list
    // brings none and the state was reset in SetUp.
    EXPECT_EQ(Sent(), Answer(1, 0x77, 0, 0, kX + 1, kY - 3, 0, 0));
    EXPECT_EQ(pMultiPreview->Set(), nullptr);
    view->HandleLButtonDown(sx, sy);
    EXPECT_EQ(view->leftDown, 1);
    // Lets the button go again, so the view is not left with a press pending.
    view->HandleLButtonUp(sx, sy);
    land->Release();
}

} // namespace
