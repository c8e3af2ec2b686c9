// Secure trade: 0x6F opens the window over two trade containers (or, for an ignored partner,
// declines at once), sets its boxes and closes it; the own box asks the server instead of
// changing; only the own pane takes and gives items; a right click asks to cancel; the close-all
// commands leave the trade open; a partner or a container that vanishes leaves nothing dangling.
// A picture of a trade with items on both sides.
#include "handlers/TradePackets.h"

#include "app/WordLists.h"
#include "gump/CToggleControlGump.h"
#include "net/ClientSock.h"
#include "render/GumpArt.h"
#include "tests/windows/ContainerTestSupport.h"
#include "windows/CContainerGump.h"
#include "windows/CTradeGump.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using containertest::kChest;
using containertest::kGold;
using containertest::kPlayerSerial;

constexpr uint32_t kPartnerSerial = 0x00002000;
constexpr uint32_t kOwnBox = 0x40000601;
constexpr uint32_t kTheirBox = 0x40000602;
constexpr uint32_t kTheirGold = 0x40000603;
constexpr uint32_t kOwnGold = 0x40000604;

Bytes Word(Bytes b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(static_cast<uint8_t>(v >> shift));
    }
    return b;
}

// A server 0x6F (its length word in the host order a received packet has; the handler reads none).
Bytes Trade(uint8_t action, uint32_t serial, uint32_t v1, uint32_t v2, const char* name = nullptr) {
    Bytes b{0x6F, 0, 0, action};
    b = Word(Word(Word(b, serial), v1), v2);
    b.push_back(name ? 1 : 0);
    if (name) {
        b.insert(b.end(), name, name + std::strlen(name) + 1);
    }
    return b;
}

// What the client sends: 17 bytes, big-endian length.
Bytes ClientTrade(uint8_t action, uint32_t serial, uint32_t v1) {
    Bytes b{0x6F, 0, 17, action};
    b = Word(Word(Word(b, serial), v1), 0);
    b.push_back(0);
    return b;
}

void Handle(Bytes b) {
    HandleSecureTradePacket(PacketSpan(b.data(), b.size()));
}

class TradePacketsTest : public containertest::ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        ignoreList.clear();
        settings.PlayerName = "Alden";
        pClientSock = new CClientSock();
        RegisterTradeWindow();
        partner = new CMobile(kPartnerSerial, 400, 0);
        ownBox = new CContainerObj(kOwnBox, kChest, 0);
        ownBox->Equip(pPlayerObject, 0);
        theirBox = new CContainerObj(kTheirBox, kChest, 0);
        theirBox->Equip(partner, 0);
        CObjectManager::AddToContainer(kTheirGold, kGold, 0, 50, 30, 20, kTheirBox, 0);
    }
    void TearDown() override {
        CGumpManager::ResetForTests(); // closes the windows while the socket still exists
        delete pClientSock;
        pClientSock = nullptr;
        ignoreList.clear();
        ContainerTest::TearDown();
    }
    static Bytes TakeSent() {
        Bytes out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return out;
    }
    static CTradeGump* OpenTrade() {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (g->IsTradeGump()) {
                return static_cast<CTradeGump*>(g);
            }
        }
        return nullptr;
    }
    CTradeGump* Open() {
        Handle(Trade(0, kPartnerSerial, kOwnBox, kTheirBox, "Greeter"));
        return OpenTrade();
    }
    // The own box clicked as the mouse does it.
    static void ClickBox(CToggleControlGump* box) {
        box->HandleLButtonDown(2, 2);
        box->HandleLButtonUp(2, 2);
    }

    CMobile* partner = nullptr;
    CContainerObj* ownBox = nullptr;
    CContainerObj* theirBox = nullptr;
};

TEST_F(TradePacketsTest, AnOfferOpensTheWindowWithBothPanesAndAnIgnoredPartnerIsDeclinedAtOnce) {
    Handle(Trade(0, 0x00009999, kOwnBox, kTheirBox, "Nobody"));
    EXPECT_EQ(OpenTrade(), nullptr) << "an unknown partner";
    Handle(Trade(0, kTheirBox, kOwnBox, kTheirBox, "Box"));
    EXPECT_EQ(OpenTrade(), nullptr) << "a partner that is not a mobile";
    Bytes cut = Trade(0, kPartnerSerial, kOwnBox, kTheirBox);
    cut.pop_back();
    Handle(cut);
    EXPECT_EQ(OpenTrade(), nullptr) << "a short packet";

    CTradeGump* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pOwner, partner);
    EXPECT_EQ(window->partnerName, "Greeter");
    EXPECT_EQ(window->OwnContainer(), ownBox);
    EXPECT_EQ(window->PartnerContainer(), theirBox);
    EXPECT_EQ(ownBox->pContainerGump, window->ownPane);
    EXPECT_EQ(window->ownPane->tradeGump, window);
    EXPECT_EQ(window->width, GumpArtWidth(CTradeGump::kArt));
    EXPECT_TRUE(TakeSent().empty());
    Handle(Trade(0, kPartnerSerial, kOwnBox, kTheirBox, "Greeter"));
    int windows = 0;
    for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
        windows += g->IsTradeGump();
    }
    EXPECT_EQ(windows, 1) << "a second offer over the same containers opens no second window";
    delete window;

    ASSERT_TRUE(AddIgnoredPlayer("Greeter", kPartnerSerial));
    Handle(Trade(0, kPartnerSerial, 0x40000700, 0x40000701, "Greeter"));
    EXPECT_EQ(OpenTrade(), nullptr);
    EXPECT_EQ(TakeSent(), ClientTrade(1, 0x40000700, 0)) << "exactly one decline for the first container";
}

TEST_F(TradePacketsTest, TheOwnBoxAsksTheServerAndShowsOnlyWhatTheServerSays) {
    CTradeGump* window = Open();
    ASSERT_NE(window, nullptr);
    ClickBox(window->ownCheckBox);
    EXPECT_EQ(TakeSent(), ClientTrade(2, kOwnBox, 1));
    EXPECT_EQ(window->ownCheckBox->state, 0) << "unchanged until the server answers";
    ClickBox(window->partnerCheckBox);
    EXPECT_TRUE(TakeSent().empty()) << "the partner's box is not the player's to click";
    EXPECT_EQ(window->partnerCheckBox->state, 0);
    Handle(Trade(2, kOwnBox, 1, 1));
    EXPECT_EQ(window->ownCheckBox->state, 1);
    EXPECT_EQ(window->partnerCheckBox->state, 1);
    ClickBox(window->ownCheckBox);
    EXPECT_EQ(TakeSent(), ClientTrade(2, kOwnBox, 0)) << "unchecking asks with state 0";
    Handle(Trade(2, kTheirBox, 0, 1));
    EXPECT_EQ(window->ownCheckBox->state, 0) << "either container names the trade";
    EXPECT_EQ(window->partnerCheckBox->state, 1);
}

TEST_F(TradePacketsTest, OnlyTheOwnPaneTakesDropsAndGivesItems) {
    CTradeGump* window = Open();
    ASSERT_NE(window, nullptr);
    dragged = DraggedItem{};
    dragged.dragSerial = kOwnGold;
    dragged.dragGraphic = kGold;
    dragged.dragAmount = 5;
    dragging = 1;
    EXPECT_EQ(window->PartnerPane()->DropDraggedItem(40, 30), 0);
    EXPECT_TRUE(sent.empty()) << "nothing goes into the partner's container";
    EXPECT_EQ(window->OwnPane()->DropDraggedItem(40, 30), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], 0x08);
    EXPECT_EQ(Word({}, kOwnBox), Bytes(sent[0].begin() + 10, sent[0].begin() + 14))
        << "into the own container";
    dragging = 0;
    dragged = DraggedItem{};
    // The partner's gold stays where it is, however long the press.
    CContainerGump* theirs = window->PartnerPane();
    theirs->HandleLButtonDown(34, 24);
    theirs->HandleMouseDrag(60, 60);
    EXPECT_TRUE(picked.empty());
    theirs->HandleLButtonUp(60, 60);
}

TEST_F(TradePacketsTest, ARightClickAsksToCancelAndTheServersCloseReleasesTheContainers) {
    CTradeGump* window = Open();
    ASSERT_NE(window, nullptr);
    CGumpManager::CloseAllGumps();
    EXPECT_EQ(OpenTrade(), window) << "close-all leaves a trade open";
    window->PartnerPane()->HandleRButtonUp(5, 5);
    EXPECT_EQ(TakeSent(), ClientTrade(1, kOwnBox, 0)) << "a right click on a pane reaches the trade window";
    EXPECT_EQ(OpenTrade(), window) << "the server closes it";
    Handle(Trade(1, 0x40000999, 0, 0));
    EXPECT_EQ(OpenTrade(), window) << "a close for another container";
    Handle(Trade(1, kOwnBox, 0, 0));
    EXPECT_EQ(OpenTrade(), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kOwnBox), nullptr) << "the trade containers go with the window";
    EXPECT_EQ(CObjectManager::FindObject(kTheirBox), nullptr);
    EXPECT_EQ(CObjectManager::FindObject(kTheirGold), nullptr);
    EXPECT_EQ(partner->layers[0], nullptr);
}

TEST_F(TradePacketsTest, APartnerOrContainerThatVanishesLeavesNothingDangling) {
    CTradeGump* window = Open();
    ASSERT_NE(window, nullptr);
    // The partner's container goes: its pane with it; the states still reach the window.
    theirBox->Release();
    EXPECT_EQ(window->PartnerPane(), nullptr);
    Handle(Trade(2, kOwnBox, 1, 0));
    EXPECT_EQ(window->ownCheckBox->state, 1);
    // The partner goes: the window has no owner but still cancels through its own container.
    partner->Release();
    EXPECT_EQ(window->pOwner, nullptr);
    window->HandleRButtonUp(5, 5);
    EXPECT_EQ(TakeSent(), ClientTrade(1, kOwnBox, 0));
    // The own container goes: nothing is left to cancel, so a right click closes the window.
    ownBox->Release();
    EXPECT_EQ(window->OwnPane(), nullptr);
    ClickBox(window->ownCheckBox);
    EXPECT_TRUE(TakeSent().empty());
    window->HandleRButtonUp(5, 5);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(OpenTrade(), nullptr);
}

TEST_F(TradePacketsTest, GoldenTradeWithItemsOnBothSides) {
    CObjectManager::AddToContainer(kOwnGold, kGold, 0, 7, 40, 30, kOwnBox, 0);
    CObjectManager::AddToContainer(0x40000605, 0x00A1, 0, 1, 70, 20, kTheirBox, 0);
    CTradeGump* window = Open();
    ASSERT_NE(window, nullptr);
    Handle(Trade(2, kOwnBox, 0, 1));
    std::fill(BackBuffer::Pixels(), BackBuffer::Pixels() + BackBuffer::Size(), uint16_t{0x0C63});
    CGumpManager::DrawAllGumps(Rect{0, 0, 640, 480}, 0);
    gumptest::ExpectGoldenScreen("trade_window.txt", Rect{0, 0, window->width, window->height});
}

} // namespace
