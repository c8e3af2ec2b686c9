// The dye window 0x95: a whole packet opens the registered hue picker with its serial, value and
// graphic; a packet of any other length, or no picker, opens nothing. The dye form it opens picks
// a hue and answers with the dye reply however it closes; a picture of it.
#include "handlers/DyePackets.h"
#include "handlers/TradePackets.h"

#include "net/ClientSock.h"
#include "render/HueManager.h"
#include "screens/CHueGump.h"
#include "tests/support/ReportLog.h"
#include "tests/windows/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Opened {
    uint32_t serial;
    uint16_t value;
    uint16_t graphic;
};

TEST(DyePacketsTest, AWholePacketOpensThePickerAndOthersAreDropped) {
    std::vector<Opened> opened;
    SetDyeWindowOpener([&](uint32_t s, uint16_t v, uint16_t g) { opened.push_back({s, v, g}); });
    const struct {
        const char* what;
        std::vector<uint8_t> packet;
        bool opens;
    } cases[] = {
        {"whole", {0x95, 0x40, 0, 0, 0x09, 0x0F, 0xAB, 0x0F, 0xAB}, true},
        {"short", {0x95, 0x40, 0, 0, 0x09, 0x0F, 0xAB, 0x0F}, false},
        {"long", {0x95, 0x40, 0, 0, 0x09, 0x0F, 0xAB, 0x0F, 0xAB, 0}, false},
    };
    for (auto c : cases) {
        opened.clear();
        testsupport::ReportLog log;
        HandleDyeWindowPacket(PacketSpan(c.packet.data(), c.packet.size()));
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u) << c.what;
        EXPECT_EQ(log.Empty(), c.opens) << c.what << ": a dropped packet is logged";
        if (c.opens) {
            EXPECT_EQ(opened[0].serial, 0x40000009u);
            EXPECT_EQ(opened[0].value, 0x0FAB);
            EXPECT_EQ(opened[0].graphic, 0x0FAB);
        }
    }
    SetDyeWindowOpener(nullptr);
    testsupport::ReportLog log;
    std::vector<uint8_t> whole{0x95, 0x40, 0, 0, 0x09, 0x0F, 0xAB, 0x0F, 0xAB};
    HandleDyeWindowPacket(PacketSpan(whole.data(), whole.size()));
    EXPECT_FALSE(log.Empty()) << "no picker: the packet is dropped with a log line";
}

} // namespace

// ---- The dye form the packet opens ----

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTubSerial = 0x40000009;
constexpr uint16_t kValue = 0x0FAB;
constexpr uint16_t kDyeTub = 0x00C3;

Bytes DyePacket(uint32_t serial, uint16_t value, uint16_t graphic) {
    return {0x95,
            static_cast<uint8_t>(serial >> 24),
            static_cast<uint8_t>(serial >> 16),
            static_cast<uint8_t>(serial >> 8),
            static_cast<uint8_t>(serial),
            static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value),
            static_cast<uint8_t>(graphic >> 8),
            static_cast<uint8_t>(graphic)};
}

// The reply has the request's layout with the hue in place of the graphic.
Bytes Reply(uint32_t serial, uint16_t value, uint16_t hue) {
    return DyePacket(serial, value, hue);
}

class DyeFormTest : public containertest::ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        const auto hues = testsupport::ReadFileBytes(testsupport::FixtureDir() / "hues.mul");
        HueManager::Load(hues.data(), hues.size());
        // As the shell wires it.
        SetDyeWindowOpener([](uint32_t serial, uint16_t value, uint16_t graphic) {
            CGumpManager::AddGump(new CHueGump(serial, value, graphic), nullptr);
        });
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        SetDyeWindowOpener(nullptr);
        ContainerTest::TearDown();
    }
    static CHueGump* Form() {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (g->IsHueGump()) {
                return static_cast<CHueGump*>(g);
            }
        }
        return nullptr;
    }
    static CHueGump* Open(uint16_t graphic = kDyeTub) {
        Bytes p = DyePacket(kTubSerial, kValue, graphic);
        HandleDyeWindowPacket(PacketSpan(p.data(), p.size()));
        return Form();
    }
    static Bytes Sent() { return Bytes(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen); }
};

TEST_F(DyeFormTest, TheFormOpensCentredPicksAHueAndAnswersWithItHoweverItCloses) {
    CHueGump* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->forDye);
    EXPECT_EQ(form->hue, 3);
    EXPECT_EQ(form->brightness, 1);
    EXPECT_EQ(form->x, (GraphicManager::GetClientWidth() - form->width) / 2);
    EXPECT_EQ(form->y, (GraphicManager::GetClientHeight() - form->height) / 2);
    // The right button does not close a dye form: the server waits for its answer.
    form->HandleRButtonUp(5, 5);
    ASSERT_EQ(Form(), form);
    EXPECT_TRUE(Sent().empty());
    // Row 2, column 4 at brightness 1, then one step brighter.
    form->HandleLButtonDown(CHueGump::kSwatchLeft + 8 * 4 + 3, CHueGump::kSwatchTop + 8 * 2 + 3);
    form->HandleLButtonUp(0, 0);
    EXPECT_EQ(form->hue, 200 + 20 + 1 + 2);
    form->BrightnessUp();
    EXPECT_EQ(form->hue, 224);
    CloseWindowCallback(form); // the OK button
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(Sent(), Reply(kTubSerial, kValue, 224));

    // Closed with every other window, the untouched form answers hue 3.
    const struct {
        const char* what;
        void (*close)();
    } closings[] = {
        {"every window closes", [] { CGumpManager::CloseAllGumps(); }},
        {"the game's windows close", [] { CGumpManager::CloseGameGumps(); }},
    };
    for (const auto& c : closings) {
        pClientSock->sendLen = 0;
        ASSERT_NE(Open(), nullptr) << c.what;
        c.close();
        EXPECT_EQ(Form(), nullptr) << c.what;
        EXPECT_EQ(Sent(), Reply(kTubSerial, kValue, 3)) << c.what;
    }
}

TEST_F(DyeFormTest, AnItemWithoutArtOpensAFormWithoutAPreviewThatStillAnswers) {
    for (uint16_t graphic : {uint16_t{0xFFFF}, uint16_t{0x3FFF}, uint16_t{0}}) {
        pClientSock->sendLen = 0;
        CHueGump* form = Open(graphic);
        ASSERT_NE(form, nullptr);
        delete form;
        EXPECT_EQ(Sent(), Reply(kTubSerial, kValue, 3));
    }
}

TEST_F(DyeFormTest, GoldenDyeFormWithTheTubInItsHue) {
    CHueGump* form = Open();
    ASSERT_NE(form, nullptr);
    form->HandleLButtonDown(CHueGump::kSwatchLeft + 8 * 7 + 3, CHueGump::kSwatchTop + 8 * 1 + 3);
    form->HandleLButtonUp(0, 0);
    gumptest::ExpectGolden("dye_picker.txt", *form->Frame(0));
}

} // namespace
