// Packet 0xC3 and the GM page tools: the page's text in the page box, the jump to the customer,
// the menu's speech and text commands, and the malformed pages dropped.
#include "tests/chat/ChatTestSupport.h"

#include "chat/GMPage.h"
#include "gump/HTMLBox.h"
#include "handlers/GMPagePackets.h"
#include "world/MobileDrawing.h"

#include <cstring>
#include <string>

namespace {

using namespace chattest;

class GMPagePacketsTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        ResetGMPageForTests();
        ResetHTMLBoxSharedForTests();
    }
    void TearDown() override {
        ResetGMPageForTests();
        ChatTest::TearDown();
    }
    // The texts of the sent speech (0x03) and text command (0x12) packets, with their types.
    std::vector<std::string> SentTexts() {
        std::vector<std::string> out;
        for (const Bytes& p : TakeSent()) {
            // The text starts after the header: 8 bytes for speech and 4 for a text command. For
            // another type the start is the packet's end, so it still appears in the result, but
            // with empty text.
            const size_t start = p[0] == 0x03 ? 8 : p[0] == 0x12 ? 4 : p.size();
            std::string text(p.begin() + static_cast<std::ptrdiff_t>(std::min(start, p.size())), p.end());
            // Cuts at the first zero byte. When there is none, find returns the largest possible
            // size and the text keeps its full length.
            text.resize(std::min(text.size(), text.find('\0')));
            // The prefix is the byte at offset 3 of a text command, or 0 for other packets, so
            // "219:7" is a text command of type 219 with the text 7.
            out.push_back(std::to_string(p[0] == 0x12 ? p[3] : 0) + ":" + text);
        }
        return out;
    }
};

void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) {
        b.push_back(static_cast<uint8_t>(v >> s));
    }
}

// The defaults describe an online customer on the first map, and a test changes just the fields it
// needs. A cutAt of -1 keeps the whole packet.
struct PageFields {
    uint32_t callId = 77;
    uint32_t serial = 0x1234;
    std::string name = "Brea";
    std::string location = "Velm";
    uint32_t seconds = 3725;
    uint16_t facet = 0;
    int32_t z = -5;
    uint32_t type = 0;
    uint8_t noJump = 0;
    std::u16string message = u"I am stuck";
    int cutAt = -1;
};

Bytes Page(const PageFields& f) {
    // The type, two bytes for the length and four zero bytes come before the call id, which starts
    // at offset 7.
    Bytes b{0xC3, 0, 0, 0, 0, 0, 0};
    Put32(b, f.callId);
    Put32(b, 11);
    Put32(b, 22);
    Put32(b, f.serial);
    b.push_back(static_cast<uint8_t>(f.name.size()));
    b.insert(b.end(), f.name.begin(), f.name.end());
    b.insert(b.end(), {0, 0});
    b.push_back(static_cast<uint8_t>(f.location.size()));
    b.insert(b.end(), f.location.begin(), f.location.end());
    Put32(b, f.seconds);
    b.push_back(static_cast<uint8_t>(f.facet >> 8));
    b.push_back(static_cast<uint8_t>(f.facet));
    Put32(b, 1000);
    Put32(b, 2000);
    // The negative height is sent in two's complement, so -5 becomes 0xFFFFFFFB and must be read
    // back as signed.
    Put32(b, static_cast<uint32_t>(f.z));
    Put32(b, 3);
    Put32(b, 4);
    Put32(b, 0);
    Put32(b, f.type);
    b.push_back(f.noJump);
    b.insert(b.end(), {'e', 'n', 'u'});
    b.push_back(static_cast<uint8_t>(f.message.size() >> 8));
    b.push_back(static_cast<uint8_t>(f.message.size()));
    for (char16_t c : f.message) {
        // The message units are written low byte first, unlike the numbers and the unit count
        // before them.
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (f.cutAt >= 0) {
        // The cut is made before the length is written, so a shortened page states its real size
        // and the reader has to notice the missing fields. cutAt must be at least 3, as the length
        // is copied into bytes 1 and 2.
        b.resize(static_cast<size_t>(f.cutAt));
    }
    const uint16_t length = static_cast<uint16_t>(b.size());
    std::memcpy(&b[1], &length, 2);
    return b;
}

void Handle(Bytes b) {
    HandleGMPagePacket(PacketSpan(b));
}

TEST_F(GMPagePacketsTest, APageIsShownInTheBoxAndTheGMJumpsToTheCustomer) {
    Handle(Page({}));
    HTMLBox* box = GMPageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->x, 10);
    EXPECT_EQ(box->width, 300);
    EXPECT_EQ(GMPageText(CurrentGMPage()),
              u"Customer: Brea 22 (11) <BR>Coords: Velm (1000,2000,-5) map Noctra<BR>"
              u"ID: 77  Rank: 4  Volume: 3<BR>Type: STUCK<BR>Call Time: 1h 2m 5s<BR>"
              u"<BR>[enu] I am stuck");
    EXPECT_EQ(gmPagePlayerSerial, 0x1234u);
    // The serial is written in decimal, and 0x1234 is 4660. The 3725 seconds of the call are 3600
    // + 120 + 5, shown as 1h 2m 5s.
    EXPECT_EQ(SentTexts(), std::vector<std::string>{"0:=go #4660"});
    // The next page reuses the box.
    PageFields offline;
    // This serial marks a customer who is offline. With noJump set as well, the page must be shown
    // without any speech being sent.
    offline.serial = 0xFFFFFFFF;
    offline.facet = 1;
    offline.type = 9;
    offline.seconds = 59;
    offline.noJump = 1;
    // Angle brackets from the customer become round ones, so the box does not take the name or the
    // message for its own markup.
    offline.name = "<a href=x>Evil</a>";
    offline.message = u"<b>help</b>";
    Handle(Page(offline));
    EXPECT_EQ(GMPageBox(), box);
    EXPECT_EQ(GMPageText(CurrentGMPage()),
              u"Customer: (a href=x)Evil(/a) 22 (11) Offline<BR>Coords: Velm (1000,2000,-5) map Lumeth<BR>"
              u"ID: 77  Rank: 4  Volume: 3<BR>Type: UNKNOWN<BR>Call Time: 59s<BR><BR>[enu] (b)help(/b)");
    EXPECT_TRUE(SentTexts().empty());
}

TEST_F(GMPagePacketsTest, AnEmptyQueueOrAMalformedPageOpensNothing) {
    PageFields empty;
    // This call id stands for an empty queue, so neither a box nor a jump may follow.
    empty.callId = kGMPageNone;
    Handle(Page(empty));
    EXPECT_EQ(GMPageBox(), nullptr);
    EXPECT_TRUE(SentTexts().empty());
    const size_t full = Page({}).size();
    // The full page has 95 bytes. The cuts fall in the header, just before the location's length
    // byte at offset 30, and in the middle of a message unit.
    for (int cut : {5, 30, static_cast<int>(full) - 3}) {
        PageFields f;
        f.cutAt = cut;
        Handle(Page(f));
    }
    PageFields longName;
    longName.name = std::string(200, 'n');
    Handle(Page(longName));
    // A name that is too long is shortened to the limit, and the page itself is still accepted.
    EXPECT_EQ(CurrentGMPage().customerName.size(), kGMPageNameBytes);
    EXPECT_TRUE(Reported("HandleGMPagePacket"));
}

TEST_F(GMPagePacketsTest, TheMenuSpeaksPlayerCommandsAndADispositionClosesThePage) {
    PageFields f;
    f.facet = 1;
    // Without the jump on arrival, the speech collected below comes from the menu commands alone.
    f.noJump = 1;
    Handle(Page(f));
    RunGMPageCommand(GMPageCommand::FindPlayer);
    RunGMPageCommand(GMPageCommand::GotoScene);
    RunGMPageCommand(GMPageCommand::Transfer);
    RunGMPageCommand(GMPageCommand::Jail);
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"0:=go #4660", "0:=tp (1000 2000 -5) t", "0:=tr #4660",
                                                     "0:=ip #4660"}));
    ASSERT_NE(GMPageBox(), nullptr);

    // Another box's right button does nothing; the page box's opens the menu.
    const auto openMenu = [] {
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            if (auto* menu = dynamic_cast<GMPageMenu*>(g)) {
                return menu;
            }
        }
        // The cast gives both returns the same type, which the lambda needs to deduce its result.
        return static_cast<GMPageMenu*>(nullptr);
    };
    auto* other = new HTMLBox(nullptr, 1, 0, false, true);
    ShowGMPageMenu(other, 0, 0);
    EXPECT_EQ(openMenu(), nullptr);
    delete other;
    ShowGMPageMenu(GMPageBox(), 0, 0);
    GMPageMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    menu->HandleLineSelected(u"Done: Macroer - Done", nullptr);
    // Choosing a disposition sends two text commands, one of type 107 and one of type 219, and
    // then closes the page and forgets the customer.
    EXPECT_EQ(SentTexts(), (std::vector<std::string>{"107:vislist 0", "219:7"}));
    EXPECT_EQ(GMPageBox(), nullptr);
    EXPECT_EQ(gmPagePlayerSerial, kNoGmPagePlayer);

    Handle(Page(f));
    ShowGMPageMenu(GMPageBox(), 0, 0);
    ASSERT_NE(openMenu(), nullptr);
    // Closing from the menu removes the box but sends nothing, unlike a disposition.
    openMenu()->HandleLineSelected(u"Close", nullptr);
    EXPECT_EQ(GMPageBox(), nullptr);
    EXPECT_TRUE(SentTexts().empty());
}

} // namespace
