// The tip packet through to the tips window: which packets make a window of which kind, the
// numbers stored, the line cap, and the tip request its next arrow sends for the stored number.
#include "tests/windows/WindowsTestSupport.h"

#include "app/Config.h"
#include "app/ConfigKeys.h"
#include "handlers/SpeechPackets.h"
#include "net/ClientSock.h"
#include "windows/CTipsGump.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// 0xA6: kind, number, text length, text; bytes 1-2 hold the length in host order.
Bytes TipPacket(uint8_t kind, uint32_t number, const std::string& text) {
    Bytes b{0xA6, 0, 0, kind};
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(static_cast<uint8_t>(number >> shift));
    }
    b.push_back(static_cast<uint8_t>(text.size() >> 8));
    b.push_back(static_cast<uint8_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    b[1] = static_cast<uint8_t>(b.size());
    b[2] = static_cast<uint8_t>(b.size() >> 8);
    return b;
}

class TipPacketWindowTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        ResetConfigForTests();
        ResetSpeechWindowHooks();
        GetSpeechWindowHooks().openTips = [](const std::vector<std::string>& lines, bool tip) {
            OpenTipsWindow(lines, tip);
        };
        inGameFlag = true;
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        ResetSpeechWindowHooks();
        ResetConfigForTests();
        windowstest::WindowsTest::TearDown();
    }
    static void Receive(Bytes packet) { HandleTipWindowPacket(PacketSpan(packet)); }
    static CTipsGump* Top() {
        CGump* g = CGumpManager::pHead;
        return g && std::string(g->gumpName) == "tips gump" ? static_cast<CTipsGump*>(g) : nullptr;
    }
    static std::string Stored(int key) {
        std::string value;
        return getKVCfgDirective(key, value) ? value : std::string("(none)");
    }
};

TEST_F(TipPacketWindowTest, NoticesShowOncePerNumberAndTipsAlways) {
    settings.CurrentVer = 5;
    Receive(TipPacket(1, 5, "old news"));
    EXPECT_EQ(CGumpManager::pHead, nullptr);
    Receive(TipPacket(1, 6, "news\rmore news"));
    CTipsGump* notice = Top();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->isTip, 0);
    EXPECT_EQ(notice->lines, (std::vector<std::string>{"news", "more news"}));
    EXPECT_EQ(settings.CurrentVer, 6);
    EXPECT_EQ(Stored(ConfigKey::CurrentVer), "6");
    delete notice;
    Receive(TipPacket(1, 6, "news"));
    EXPECT_EQ(CGumpManager::pHead, nullptr);
    // A kind that is neither shows as a notice and stores nothing.
    Receive(TipPacket(7, 99, "odd"));
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->isTip, 0);
    EXPECT_EQ(settings.CurrentVer, 6);
    EXPECT_EQ(settings.LastTip, -1);
    delete Top();
    // Tips show whatever their number, and the next arrow asks after the one shown.
    Receive(TipPacket(0, 12, "a tip"));
    Receive(TipPacket(0, 3, "an older tip"));
    CTipsGump* tip = Top();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->isTip, 1);
    EXPECT_EQ(settings.LastTip, 3);
    EXPECT_EQ(Stored(ConfigKey::LastTip), "3");
    tip->RequestTip(1);
    EXPECT_EQ(Bytes(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen),
              (Bytes{0xA7, 0x00, 0x03, 0x01}));
}

TEST_F(TipPacketWindowTest, ALongTipShowsItsFirstHundredLines) {
    std::string text;
    for (int i = 0; i < 130; ++i) {
        text += "line " + std::to_string(i) + "\r";
    }
    Receive(TipPacket(0, 1, text));
    CTipsGump* tip = Top();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->lineCount, 100);
    EXPECT_EQ(tip->lines.back(), "line 99");
}

} // namespace
