// The paperdoll: the figure drawn from the forged art in layer order with hues, the layers that
// hide others, hit tests on the pictures' pixels, taking a worn item off and putting it on again
// through the drag window, clicks, buttons and closing.
#include "tests/windows/ContainerTestSupport.h"

#include "gump/CButtonGump.h"
#include "gump/CDragGump.h"
#include "net/ClientSock.h"
#include "render/GumpArt.h"
#include "render/HueManager.h"
#include "windows/CPaperdollGump.h"

#include <string>
#include <vector>

namespace {

using containertest::ContainerTest;
using containertest::kHat;
using containertest::kPlayerSerial;

// A second wearable with its own picture. SetUp gives it layer 20 and the partial-hue flag, so the
// dressed figure covers partial hueing as well as whole pictures.
constexpr uint16_t kCape = 0x00B1;
// Test clothes, their tile data set here: pictures of the forged hat (410) and cape (420).
constexpr uint16_t kShirt = 0x00C0;
// Robe and shroud get the same layer (22) and the same picture in SetUp, so a difference in what
// they hide can come from the graphic number alone.
constexpr uint16_t kRobe = 0x00C1;
constexpr uint16_t kShroud = 8270;
// Its picture is set to 0xFFF7: 50000 + 65527 = 115527, which no longer fits in 16 bits.
constexpr uint16_t kOddPicture = 0x00C2;
// Added to 50000 for the male picture and to 60000 for the female one, so the hat is gump 50410 or
// 60410.
constexpr uint16_t kHatPicture = 410;
constexpr uint16_t kCapePicture = 420;
constexpr int kHatLayer = 6;
constexpr int kCapeLayer = 20;
constexpr uint32_t kHatSerial = 0x40000501;
constexpr uint32_t kCapeSerial = 0x40000502;
// Shared by all mobiles that Other() makes, so a test keeps one of them at a time.
constexpr uint32_t kOtherSerial = 0x00000777;
constexpr uint32_t kWearable = 0x400000;

// A point on the hat's picture (the crown) and one on the cape's only (the left shoulder), in
// window coordinates: the pictures are drawn at (8, 19).
constexpr int kHatX = 8 + 90;
// Window row 27 is row 8 of the picture. Checks against GetGumpArtPixel subtract 8 and 19 again to
// get back to picture coordinates.
constexpr int kHatY = 19 + 8;
// Window column 54, which is column 46 of the picture.
constexpr int kCapeX = 8 + 90 - 44;
constexpr int kCapeY = 19 + 60;

// Dresses a mobile, opens its paperdoll and then checks drawn pixels, hit layers and outgoing
// packets. Input goes straight to the window's handlers in window coordinates, and time moves when
// a test calls Tick().
class PaperdollTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        ResetPaperdollsForTests();
        ResetDragGumpHooks();
        RegisterPaperdollWindow();
        const auto hues = testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
        // Packets the paperdoll sends through its hook are collected here, one vector per packet.
        // What goes through the client socket is read with ClientBytes() instead.
        GetPaperdollHooks().send = [this](ConstPacketSpan p) { sent.emplace_back(p.begin(), p.end()); };
        // Taking an item off needs a real drag window, because the tests look it up through
        // CDragGump::Current() and release it over the paperdoll.
        GetWorldActionHooks().CreateDragGump = []() -> CGump* { return new CDragGump(); };
        // The tile data is written again for each test because some tests redefine kShirt with
        // another layer or picture.
        Define(kHat, kWearable, kHatLayer, kHatPicture);
        Define(kCape, kWearable | TileFlags::PartialHue, kCapeLayer, kCapePicture);
        Define(kShirt, kWearable, 5, kHatPicture);
        Define(kRobe, kWearable, 22, kCapePicture);
        Define(kShroud, kWearable, 22, kCapePicture);
        Define(kOddPicture, kWearable, 7, 0xFFF7);
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        // The windows go first, while the socket, the hooks and the hue tables set up for them
        // still exist.
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        ResetPaperdollsForTests();
        ResetDragGumpHooks();
        HueManager::ResetForTests();
        ContainerTest::TearDown();
    }
    // Changes the shared tile table, so it affects every item with this graphic, including those
    // already worn. The layer goes into quality and the picture number into animId.
    static void Define(uint16_t graphic, uint32_t flags, uint8_t layer, uint16_t picture) {
        ItemTileData& t = TileData::MutableItem(graphic);
        t.flags = flags;
        t.quality = layer;
        t.animId = picture;
        t.weight = 1;
    }
    // The layer is the one passed in, whatever the tile data says. The covering cases rely on this
    // to put kShirt on layers 3 to 19 and kRobe on layer 24.
    static CDynamicObj* Wear(CMobile* mobile, uint32_t serial, uint16_t graphic, int layer,
                             uint16_t hue = 0) {
        CDynamicObj* item = NewDynamicObj(serial, graphic, 0);
        item->hue = hue;
        item->Equip(mobile, layer);
        return item;
    }
    // Body 400 is drawn with the male pictures. Tests pass 401 for the female ones and 200 for a
    // body that is not human.
    static CMobile* Other(uint16_t body = 400) {
        auto* m = new CMobile(kOtherSerial, body, 0);
        m->x = 1001;
        m->y = 1000;
        return m;
    }
    // Redraws at once because the tests read Frame(0) directly, without a drawing pass. A null
    // window is handed back so that the caller's ASSERT_NE reports it.
    static CPaperdollGump* Open(CMobile* mobile, const char* name = "Lord Blackthorn") {
        CPaperdollGump* doll = OpenPaperdoll(mobile, name, 0);
        if (doll) {
            doll->Redraw();
        }
        return doll;
    }
    std::vector<uint8_t> ClientBytes() const {
        return std::vector<uint8_t>(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
    }
    // The clock moves before the tick, since a single click is resolved by the first tick after
    // the double-click time has run out.
    void Tick(uint32_t ms, CGump* window) {
        clock.Advance(ms);
        window->HandleMouseTick();
    }
};

TEST_F(PaperdollTest, TheOwnFigureIsDrawnInLayerOrderWithItsHues) {
    pPlayerObject->hue = 0x21;
    Wear(pPlayerObject, kCapeSerial, kCape, kCapeLayer, 0x30);
    Wear(pPlayerObject, kHatSerial, kHat, kHatLayer);
    CPaperdollGump* doll = Open(pPlayerObject);
    ASSERT_NE(doll, nullptr);
    EXPECT_TRUE(doll->isOwnPaperdoll);
    EXPECT_EQ(pPlayerObject->pGump, doll);
    // The golden picture covers three cases at once: a hued body (0x21), a partially hued cape
    // (0x30) and a hat with hue 0.
    gumptest::ExpectGolden("paperdoll_own_dressed.txt", *doll->Frame(0));
    // The cape (layer 20) comes first in the order, the hat (6) later, so the hat is on top.
    EXPECT_EQ(doll->Frame(0)->Row(kHatY)[kHatX], GetGumpArtPixel(50000 + kHatPicture, kHatX - 8, kHatY - 19));
}

// Either picture is enough by itself: 538 on layer 13 is tried and released before 528 goes on
// layer 19. The order is asked for without a redraw, so it has to follow the worn items directly,
// and the comparison is between table addresses.
TEST_F(PaperdollTest, TheAlternateOrderComesWithTwoPicturesOnLayers13And19) {
    CPaperdollGump* doll = Open(pPlayerObject);
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->LayerOrder(), CPaperdollGump::kDefaultOrder);
    Define(kShirt, kWearable, 13, 538);
    CDynamicObj* tunic = Wear(pPlayerObject, kHatSerial, kShirt, 13);
    EXPECT_EQ(doll->LayerOrder(), CPaperdollGump::kAlternateOrder);
    tunic->Release();
    Define(kShirt, kWearable, 19, 528);
    Wear(pPlayerObject, kHatSerial, kShirt, 19);
    EXPECT_EQ(doll->LayerOrder(), CPaperdollGump::kAlternateOrder);
    // Layer 19 moves behind 15 and nothing else changes.
    std::vector<int> a(CPaperdollGump::kDefaultOrder, CPaperdollGump::kDefaultOrder + 25);
    std::vector<int> b(CPaperdollGump::kAlternateOrder, CPaperdollGump::kAlternateOrder + 25);
    // The moved entry stands at index 5 in the default order and at index 11 in the alternate one.
    // With it taken out, the remaining 24 entries must agree.
    a.erase(a.begin() + 5);
    b.erase(b.begin() + 11);
    EXPECT_EQ(a, b);
}

// Hiding is judged by pixels: the figure is drawn with the cover alone, then with the second item
// added. An unchanged picture means the item was hidden.
TEST_F(PaperdollTest, CoveringLayersHideTheItemsUnderThem) {
    struct Case {
        const char* what;
        int hiddenLayer;
        int coverLayer;
        uint16_t coverGraphic;
        bool hidden;
    };
    const Case cases[] = {
        {"a robe hides layer 13", 13, 22, kRobe, true},   {"a robe hides layer 19", 19, 22, kRobe, true},
        {"a robe leaves layer 11", 11, 22, kRobe, false}, {"a shroud hides layer 11", 11, 22, kShroud, true},
        {"layer 24 hides layer 3", 3, 24, kRobe, true},   {"layer 24 hides layer 4", 4, 24, kRobe, true},
        {"layer 24 leaves layer 5", 5, 24, kRobe, false},
    };
    for (const Case& c : cases) {
        // Starts each case with a new world so that clothes from the one before cannot affect the
        // picture. The window kind is then registered again.
        Fresh();
        RegisterPaperdollWindow();
        Wear(pPlayerObject, kCapeSerial, c.coverGraphic, c.coverLayer);
        CPaperdollGump* doll = Open(pPlayerObject);
        ASSERT_NE(doll, nullptr) << c.what;
        // This must be a copy. A reference to Frame(0) would show the redrawn picture too, and
        // every case would look hidden.
        const Bitmap16 coverOnly = *doll->Frame(0);
        // kShirt uses the hat picture and the covers use the cape picture, which is empty at the
        // crown. An item that is not hidden therefore changes pixels whichever of the two is drawn
        // first.
        Wear(pPlayerObject, kHatSerial, kShirt, c.hiddenLayer);
        doll->Redraw();
        EXPECT_EQ(doll->Frame(0)->pixels == coverOnly.pixels, c.hidden) << c.what;
    }
}

TEST_F(PaperdollTest, HitTestsFollowThePicturesPixelsFromTheTopLayerDown) {
    Wear(pPlayerObject, kCapeSerial, kCape, kCapeLayer);
    Wear(pPlayerObject, kHatSerial, kHat, kHatLayer);
    CPaperdollGump* doll = Open(pPlayerObject);
    ASSERT_NE(doll, nullptr);
    // Both items are worn, and each point must give the layer whose picture has a pixel there.
    EXPECT_EQ(doll->LayerAt(kHatX, kHatY, false), kHatLayer);
    EXPECT_EQ(doll->LayerAt(kCapeX, kCapeY, false), kCapeLayer);
    EXPECT_EQ(doll->LayerAt(2, 2, false), -1) << "left of and above the figure";
    // Row 230 of the picture lies inside its rectangle but has no pixel, so a test against the
    // rectangle alone would wrongly report the hat.
    EXPECT_EQ(doll->LayerAt(kHatX, 19 + 230, false), -1) << "a transparent pixel";
    // The backpack's layer counts only when asked for; layers 11 and 16 never.
    Define(kShirt, kWearable, 21, kHatPicture);
    CObj* hat = pPlayerObject->layers[kHatLayer];
    // The hat has to go first: the item for layer 21 uses the same picture, and layer 6 would
    // otherwise still answer at this point.
    hat->Release();
    Wear(pPlayerObject, 0x40000503, kShirt, 21);
    EXPECT_EQ(doll->LayerAt(kHatX, kHatY, false), -1);
    EXPECT_EQ(doll->LayerAt(kHatX, kHatY, true), 21);
    Wear(pPlayerObject, 0x40000504, kShirt, 11);
    EXPECT_EQ(doll->LayerAt(kHatX, kHatY, false), -1);
    // A picture number past the gump range is never hit; nothing is hit while minimised.
    Wear(pPlayerObject, 0x40000505, kOddPicture, 7);
    // The item on layer 7 must be passed over without stopping the search, so the cape is still
    // found.
    EXPECT_EQ(doll->LayerAt(kCapeX, kCapeY, false), kCapeLayer);
    doll->Minimize();
    EXPECT_EQ(doll->LayerAt(kCapeX, kCapeY, false), -1);
}

TEST_F(PaperdollTest, AFemaleBodyShowsTheFemalePictureAndHitTestsTheMaleOne) {
    CMobile* lady = Other(401);
    Wear(lady, kHatSerial, kHat, kHatLayer);
    CPaperdollGump* doll = Open(lady);
    ASSERT_NE(doll, nullptr);
    EXPECT_FALSE(doll->isOwnPaperdoll);
    // The female hat sits 4 pixels lower: its top row shows the background where the male one
    // has its crown, and the hit test still reads the male picture.
    const int topRow = 19 + 2;
    // Guards the checks below: if the male picture were transparent here, the hit test on it would
    // prove nothing.
    ASSERT_NE(GetGumpArtPixel(50000 + kHatPicture, kHatX - 8, topRow - 19), 0);
    // Gump 2001 is the window background and starts at the window's corner, so its pixel is read
    // without taking off (8, 19).
    EXPECT_EQ(doll->Frame(0)->Row(topRow)[kHatX], GetGumpArtPixel(2001, kHatX, topRow));
    EXPECT_EQ(doll->Frame(0)->Row(19 + 7)[kHatX], GetGumpArtPixel(60000 + kHatPicture, kHatX - 8, 7));
    EXPECT_EQ(doll->LayerAt(kHatX, topRow, false), kHatLayer);
}

// The two worn items use different pictures, so one point shows that the hat and the body are
// missing and the other that the backpack is drawn.
TEST_F(PaperdollTest, ANonHumanBodyShowsOnlyItsBackpack) {
    CMobile* beast = Other(200);
    Define(kShirt, kWearable, 21, kCapePicture);
    Wear(beast, kHatSerial, kHat, kHatLayer);
    Wear(beast, kCapeSerial, kShirt, 21);
    CPaperdollGump* doll = Open(beast);
    ASSERT_NE(doll, nullptr);
    const int y = kHatY;
    EXPECT_EQ(doll->Frame(0)->Row(y)[kHatX], GetGumpArtPixel(2001, kHatX, y)) << "no hat, no head";
    EXPECT_EQ(doll->Frame(0)->Row(kCapeY)[kCapeX],
              GetGumpArtPixel(50000 + kCapePicture, kCapeX - 8, kCapeY - 19));
}

TEST_F(PaperdollTest, AWornItemIsTakenOffPreviewedAndPutOnAgainThroughTheDragWindow) {
    Wear(pPlayerObject, kHatSerial, kHat, kHatLayer);
    CPaperdollGump* doll = Open(pPlayerObject);
    ASSERT_NE(doll, nullptr);
    const int startX = doll->x;
    int sx = kHatX;
    int sy = kHatY;
    // Converts the point from window to screen coordinates in place, because the mouse manager
    // works in screen coordinates while the handlers take window ones.
    CGump::GumpToScreenCoords(doll, sx, sy);
    MouseManager::SetMousePos(sx + 6, sy);
    doll->HandleLButtonDown(kHatX, kHatY);
    doll->HandleMouseDrag(kHatX + 6, kHatY);
    EXPECT_EQ(picked, std::vector<uint32_t>{kHatSerial});
    CDragGump* drag = CDragGump::Current();
    ASSERT_NE(drag, nullptr);
    // The drag window marks the paperdoll as its target while it is over it.
    EXPECT_EQ(drag->pHighlight, doll);
    EXPECT_EQ(doll->x, startX) << "a press on an item never moves the window";
    EXPECT_EQ(pPlayerObject->layers[kHatLayer], nullptr);
    // The emptied layer shows the held hat translucently.
    doll->Redraw();
    const uint16_t preview = doll->Frame(0)->Row(kHatY)[kHatX];
    // A blend equals neither source: not the hat at full strength, and not picture 12, the figure
    // underneath.
    EXPECT_NE(preview, GetGumpArtPixel(50000 + kHatPicture, kHatX - 8, kHatY - 19));
    EXPECT_NE(preview, GetGumpArtPixel(12, kHatX - 8, kHatY - 19));
    // Released over the paperdoll: the wear request, and the mark is gone.
    drag->HandleLButtonUp(drag->width / 2, drag->height / 2);
    // The id 0x13, the hat's serial 0x40000501 with the high byte first, layer 6, and the serial
    // of the mobile that is to wear it.
    const std::vector<uint8_t> expected = {0x13, 0x40, 0x00, 0x05, 0x01, kHatLayer, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(ClientBytes(), expected);
    EXPECT_EQ(CDragGump::Current(), nullptr);
    // -1 means that no item is pressed. The dirty flag makes the window redraw, so the preview
    // does not stay on the figure.
    EXPECT_EQ(doll->pressedLayer, -1);
    EXPECT_TRUE(doll->dirty);
}

TEST_F(PaperdollTest, OnlyTheLivingPlayerTakesItemsOffAndSuchAPressDoesNothing) {
    struct Case {
        const char* what;
        bool own;
        bool ghost;
    };
    // The first case fails on ownership with a living player, the second on the ghost body 402
    // although the item is the player's own.
    for (const Case& c :
         {Case{"another mobile's item", false, false}, Case{"a ghost's own item", true, true}}) {
        Fresh();
        RegisterPaperdollWindow();
        if (c.ghost) {
            pPlayerObject->graphic = 402;
        }
        CMobile* wearer = c.own ? static_cast<CMobile*>(pPlayerObject) : Other();
        Wear(wearer, kHatSerial, kHat, kHatLayer);
        CPaperdollGump* doll = Open(wearer);
        ASSERT_NE(doll, nullptr);
        const int startX = doll->x;
        doll->HandleLButtonDown(kHatX, kHatY);
        // A move of 20 by 10 pixels is more than the 6 that take an item off in the test above, so
        // the refusal is not due to too short a drag.
        doll->HandleMouseDrag(kHatX - 20, kHatY + 10);
        doll->HandleLButtonUp(kHatX - 20, kHatY + 10);
        // Waits past the double-click time, when a pending single click would have sent its 0x09
        // request.
        Tick(containertest::kDoubleClickTime + 1, doll);
        EXPECT_TRUE(picked.empty()) << c.what;
        EXPECT_EQ(CDragGump::Current(), nullptr) << c.what;
        EXPECT_EQ(doll->x, startX) << c.what;
        EXPECT_EQ(Count(0x09), 0) << c.what << ": no click either";
        EXPECT_EQ(wearer->layers[kHatLayer]->graphic, kHat) << c.what;
    }
}

// The same point as in the item tests, but without a hat it falls on the bare figure. The window
// follows by exactly the distance dragged, (-3, +2), with no minimum distance.
TEST_F(PaperdollTest, APressOnNoItemMovesTheWindowFromTheFirstDragTick) {
    CPaperdollGump* doll = Open(pPlayerObject);
    ASSERT_NE(doll, nullptr);
    const int startX = doll->x;
    const int startY = doll->y;
    doll->HandleLButtonDown(kHatX, kHatY); // no hat worn
    doll->HandleMouseDrag(kHatX - 3, kHatY + 2);
    EXPECT_EQ(doll->x, startX - 3);
    EXPECT_EQ(doll->y, startY + 2);
}

TEST_F(PaperdollTest, ClicksNameUseOrRefuseTheWornItem) {
    CDynamicObj* hat = Wear(pPlayerObject, kHatSerial, kHat, kHatLayer);
    CPaperdollGump* doll = Open(pPlayerObject);
    ASSERT_NE(doll, nullptr);
    // One click, resolved after the double-click time: the name request.
    doll->HandleLButtonDown(kHatX, kHatY);
    doll->HandleLButtonUp(kHatX, kHatY);
    // This also finishes the first click, so it cannot pair with the next press and turn that into
    // a double click.
    Tick(containertest::kDoubleClickTime + 1, doll);
    EXPECT_EQ(Last(0x09), (std::vector<uint8_t>{0x09, 0x40, 0x00, 0x05, 0x01}));
    // A double click uses it.
    doll->HandleLButtonDown(kHatX, kHatY);
    // The clock stands still between the two clicks, so they are well within the double-click
    // time.
    doll->HandleLButtonUp(kHatX, kHatY);
    doll->HandleLButtonDown(kHatX, kHatY);
    doll->HandleLButtonUp(kHatX, kHatY);
    EXPECT_EQ(used, std::vector<uint32_t>{kHatSerial});
    // A ghost is told it cannot.
    InstallBarkHooks();
    // Body 402 makes the player a ghost. The hat stays on, so the press still finds an item and
    // the refusal comes from the body.
    pPlayerObject->graphic = 402;
    doll->HandleLButtonDown(kHatX, kHatY);
    doll->HandleLButtonUp(kHatX, kHatY);
    doll->HandleLButtonDown(kHatX, kHatY);
    doll->HandleLButtonUp(kHatX, kHatY);
    // Still the one use from the living player's double click; the ghost's added none.
    EXPECT_EQ(used.size(), 1u);
    ASSERT_NE(pPlayerObject->pBarks, nullptr);
    EXPECT_EQ(pPlayerObject->pBarks->text, "I am dead and cannot do that.");
    (void)hat;
}

TEST_F(PaperdollTest, TheOwnPaperdollHasTheButtonColumnAndOthersOnlyTheStatusButton) {
    const auto buttons = [](CGump* g) {
        int n = 0;
        for (CGump* c = g->pFirstChild; c; c = c->pNext) {
            n += c->IsButtonGump();
        }
        return n;
    };
    CPaperdollGump* own = Open(pPlayerObject);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(buttons(own), 9) << "seven buttons, the status button and the minimise spot";
    ASSERT_NE(own->warButton, nullptr);
    EXPECT_EQ(own->warButton->gumpArt, 2021);
    pPlayerObject->warMode = 1;
    // The test sets warMode directly, so the window has to be told to take over the new state
    // before the art is checked.
    own->Update();
    EXPECT_EQ(own->warButton->gumpArt, 2024) << "the war button follows the war mode";
    CMobile* other = Other();
    CPaperdollGump* theirs = Open(other);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(buttons(theirs), 1);
    // The status button asks for the mobile's status.
    CMobile* shown = nullptr;
    GetPaperdollHooks().showStatus = [&](CMobile* m) { shown = m; };
    // The first child can stand for the status button because another mobile's paperdoll has no
    // other button.
    CGump* status = theirs->pFirstChild;
    status->HandleLButtonDown(2, 2);
    status->HandleLButtonUp(2, 2);
    EXPECT_EQ(shown, other);
    // The id 0x34, a fixed pattern of four 0xED bytes, the request type 4 and the serial
    // 0x00000777.
    EXPECT_EQ(Last(0x34), (std::vector<uint8_t>{0x34, 0xED, 0xED, 0xED, 0xED, 4, 0, 0, 0x07, 0x77}));
    // A right click closes the window and the mobile forgets it.
    theirs->HandleRButtonUp(5, 5);
    // Both links must be cut, the lookup by mobile and the mobile's own pointer, or a later
    // opening would find a closed window.
    EXPECT_EQ(FindPaperdoll(other), nullptr);
    EXPECT_EQ(other->pGump, nullptr);
}

TEST_F(PaperdollTest, AMobileThatGoesLeavesItsPaperdollWithoutAnOwner) {
    CMobile* other = Other();
    CPaperdollGump* doll = Open(other);
    ASSERT_NE(doll, nullptr);
    // The window outlives its mobile, so from here on drawing, hit tests and clicks all have to
    // cope with a null Mobile().
    other->Release();
    EXPECT_EQ(doll->Mobile(), nullptr);
    doll->Redraw();
    EXPECT_EQ(doll->LayerAt(kHatX, kHatY, true), -1);
    doll->HandleLButtonDown(kHatX, kHatY);
    doll->HandleLButtonUp(kHatX, kHatY);
    Tick(containertest::kDoubleClickTime + 1, doll);
    EXPECT_EQ(Count(0x09), 0);
}

TEST_F(PaperdollTest, OpenGumpKind10MakesTheMobilesPaperdollOnce) {
    CGump* first = CGumpManager::OpenGump(pPlayerObject, 10, nullptr, false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsPaperdollGump());
    int w = 0;
    int h = 0;
    GetGumpArtSize(10, &w, &h);
    // The window is placed against the right edge of the 640-pixel screen, using the width of gump
    // picture 10.
    EXPECT_EQ(first->x, 640 - w);
    // A second request must return the same window and not put another one on top.
    EXPECT_EQ(CGumpManager::OpenGump(pPlayerObject, 10, nullptr, false), first);
}

} // namespace
