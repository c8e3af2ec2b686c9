// Profiles: the request and update packets byte for byte; 0xB8 from the server opens one window
// per character (a second answer changes nothing) with its texts cut to the window's capacity;
// only the player's own profile is edited, up to 511 units, and closing it sends the text only
// when it changed. A picture of a profile.
#include "handlers/ProfilePackets.h"

#include "net/ClientSock.h"
#include "net/ProfileBuilders.h"
#include "render/UnicodeFont.h"
#include "tests/windows/ContainerTestSupport.h"
#include "windows/CProfileGump.h"

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using containertest::kPlayerSerial;
constexpr uint32_t kOtherSerial = 0x00002000;

// Writes a packet field by field. Each call returns the builder so that calls chain in wire order,
// and Var closes the chain by filling in the length.
struct Builder {
    Bytes b;
    Builder& B(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // High byte first, and L is two of these: 0x00002000 goes out as 00 00 20 00.
    Builder& S(uint16_t v) { return B(static_cast<uint8_t>(v >> 8)).B(static_cast<uint8_t>(v)); }
    Builder& L(uint32_t v) { return S(static_cast<uint16_t>(v >> 16)).S(static_cast<uint16_t>(v)); }
    Builder& Narrow(const std::string& s) {
        for (char c : s) {
            B(static_cast<uint8_t>(c));
        }
        return B(0);
    }
    // Without the terminator the text runs to the end of the packet, as in the update packet,
    // which gives a unit count instead.
    Builder& Wide(const std::u16string& s, bool terminated = true) {
        for (char16_t c : s) {
            S(c);
        }
        return terminated ? S(0) : *this;
    }
    // Writes the final size over bytes 1 and 2, so the chain must have started with the id and
    // S(0) as a placeholder; with fewer than three bytes the writes would fall outside the vector.
    Bytes Var() {
        Bytes out = b;
        out[1] = static_cast<uint8_t>(out.size() >> 8);
        out[2] = static_cast<uint8_t>(out.size());
        return out;
    }
};

Bytes Profile(uint32_t serial, const std::string& title, const std::u16string& fixed,
              const std::u16string& text) {
    return Builder{}.B(0xB8).S(0).L(serial).Narrow(title).Wide(fixed).Wide(text).Var();
}

void Handle(Bytes b) {
    HandleProfilePacket(PacketSpan(b.data(), b.size()));
}

class ProfilePacketsTest : public containertest::ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        LoadUnicodeFont();
        pClientSock = new CClientSock();
    }
    // The windows go while the socket still exists, because closing an edited profile of the
    // player sends a packet through pClientSock.
    void TearDown() override {
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        ContainerTest::TearDown();
    }
    // Copies the bytes waiting in the send buffer and empties it, so that each call shows just
    // what was sent since the one before.
    static Bytes TakeSent() {
        Bytes out(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return out;
    }
    static int Windows() {
        int n = 0;
        for (CGump* g = CGumpManager::pHead; g; g = g->pNext) {
            n += g->IsProfileGump();
        }
        return n;
    }
    // A click that starts editing: press, release, the double-click time passes.
    void ClickIn(CProfileGump* window) {
        window->HandleLButtonDown(100, 150);
        window->HandleLButtonUp(100, 150);
        // One past the double-click time, so the tick that follows can take the press and release
        // as a single click.
        clock.Advance(containertest::kDoubleClickTime + 1);
        window->HandleMouseTick();
    }
    static void Type(CProfileGump* window, const std::u16string& text) {
        for (char16_t c : text) {
            window->HandleKey(c);
        }
    }
};

TEST_F(ProfilePacketsTest, TheRequestAndTheUpdateAreLaidOutByteForByte) {
    uint8_t request[kProfileRequestLength];
    RequestProfile(request, 0x00001234);
    pClientSock->SendPacket(request);
    EXPECT_EQ(TakeSent(), (Bytes{0xB8, 0, 8, 0, 0, 0, 0x12, 0x34}));
    // The header is 12 bytes and the two units of "Hi" take 4, which gives the length of 16 in the
    // expected bytes. The last two bytes of the header are the number of units, 2, not of bytes.
    Bytes update(kProfileUpdateHeader + 4);
    BuildProfileUpdatePacket(update, 0x00001234, u"Hi");
    pClientSock->SendPacket(update);
    EXPECT_EQ(TakeSent(), (Bytes{0xB8, 0, 16, 1, 0, 0, 0x12, 0x34, 0, 1, 0, 2, 0, 'H', 0, 'i'}));
}

TEST_F(ProfilePacketsTest, OneWindowPerCharacterWithItsTextsCutToTheWindow) {
    Handle(Profile(kOtherSerial, "Brea the Bold", u"A fixed line.", u"Likes apples."));
    CProfileGump* window = FindProfileWindow(kOtherSerial);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title, u"Brea the Bold");
    EXPECT_EQ(window->fixedText, u"A fixed line.");
    EXPECT_EQ(window->profileText, u"Likes apples.");
    EXPECT_FALSE(window->own);
    EXPECT_EQ(window->x, CProfileGump::kX);
    Handle(Profile(kOtherSerial, "Another", u"", u"Changed"));
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(window->profileText, u"Likes apples.") << "no refresh either";
    // While this window is open another answer for the same serial is ignored, so it has to go
    // before the cases below can open theirs.
    delete window;

    const struct {
        const char* what;
        Bytes packet;
        std::u16string fixed;
        std::u16string text;
    } cases[] = {
        {"the texts end with the packet",
         Builder{}.B(0xB8).S(0).L(kOtherSerial).Narrow("T").Wide(u"fix", false).Var(), u"fix", u""},
        {"an odd byte at the end is no unit",
         [] {
             // The extra byte is added after Var, so the length field does not count it. It
             // follows the complete unit of "c" and has no second half, and the text must stay
             // "c".
             Bytes b = Builder{}.B(0xB8).S(0).L(kOtherSerial).Narrow("T").Wide(u"ab").Wide(u"c", false).Var();
             b.push_back(0x41);
             return b;
         }(),
         u"ab", u"c"},
        {"a long text is cut", Profile(kOtherSerial, "T", std::u16string(1500, u'x'), u"y"),
         std::u16string(CProfileGump::kMaxUnits, u'x'), u"y"},
    };
    for (const auto& c : cases) {
        Handle(c.packet);
        CProfileGump* w = FindProfileWindow(kOtherSerial);
        ASSERT_NE(w, nullptr) << c.what;
        EXPECT_EQ(w->fixedText, c.fixed) << c.what;
        EXPECT_EQ(w->profileText, c.text) << c.what;
        // Makes room for the next case; otherwise the lookup would find this window again with the
        // old texts.
        delete w;
    }
    // Six bytes hold three of the four serial bytes, so there is no character to open a window
    // for.
    Handle(Bytes{0xB8, 0, 6, 0, 0, 0x20});
    EXPECT_EQ(Windows(), 0) << "a packet without its serial";
}

TEST_F(ProfilePacketsTest, OnlyTheOwnProfileIsEditedAndItsTextGoesBackOnlyWhenChanged) {
    Handle(Profile(kOtherSerial, "Brea", u"", u"Theirs"));
    CProfileGump* theirs = FindProfileWindow(kOtherSerial);
    ASSERT_NE(theirs, nullptr);
    // The same click and keys that edit the player's own profile further down must leave this one
    // as it is, and closing it must send nothing.
    ClickIn(theirs);
    EXPECT_FALSE(theirs->editing);
    Type(theirs, u"zz");
    EXPECT_EQ(theirs->profileText, u"Theirs");
    delete theirs;
    EXPECT_TRUE(TakeSent().empty());

    Handle(Profile(kPlayerSerial, "Alden", u"Fixed", u"Mine"));
    CProfileGump* mine = FindProfileWindow(kPlayerSerial);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(mine->own);
    ClickIn(mine);
    ASSERT_TRUE(mine->editing);
    EXPECT_EQ(CGumpManager::pFocus, mine);
    Type(mine, u"!");
    // Backspace takes the "!" away again, so the text is back to "Mine". Closing must therefore go
    // by the text itself and not by whether a key was pressed.
    mine->HandleKey(8);
    delete mine;
    EXPECT_TRUE(TakeSent().empty()) << "typed and taken back: unchanged";

    Handle(Profile(kPlayerSerial, "Alden", u"Fixed", u"Mine"));
    mine = FindProfileWindow(kPlayerSerial);
    ClickIn(mine);
    // The caret goes before the M, so the A makes "AMine" and the delete key then removes the M
    // after the caret, leaving "Aine".
    mine->HandleKey(0xE024); // home
    Type(mine, u"A");
    mine->HandleKey(0xE02E); // delete the M
    EXPECT_EQ(mine->profileText, u"Aine");
    mine->HandleKey(27);
    EXPECT_FALSE(mine->editing) << "escape ends editing";
    delete mine;
    // Closing the window is what sends the update. It is 20 bytes long: 12 of header, whose last
    // field counts 4 units, and 8 of text without a terminator.
    EXPECT_EQ(TakeSent(),
              (Builder{}.B(0xB8).S(0).B(1).L(kPlayerSerial).S(1).S(4).Wide(u"Aine", false).Var()));
}

TEST_F(ProfilePacketsTest, AProfileOf511UnitsTakesNoMoreButBackspaceStillWorks) {
    // Starts exactly at the limit, so the first typed letter must be refused. Backspace brings the
    // text to 510 units, and the next letter fits again as the 511th.
    Handle(Profile(kPlayerSerial, "Alden", u"", std::u16string(511, u'a')));
    CProfileGump* mine = FindProfileWindow(kPlayerSerial);
    ASSERT_NE(mine, nullptr);
    ClickIn(mine);
    Type(mine, u"b");
    EXPECT_EQ(mine->profileText.size(), 511u);
    mine->HandleKey(8);
    EXPECT_EQ(mine->profileText.size(), 510u);
    Type(mine, u"b");
    EXPECT_EQ(mine->profileText.back(), u'b');
    // The caret is at the end of a text longer than the window shows, so the window must have
    // scrolled down to it.
    EXPECT_GT(mine->scroll, 0) << "the caret stays in sight";
}

TEST_F(ProfilePacketsTest, GoldenProfileWithAndWithoutAFixedText) {
    Handle(Profile(kOtherSerial, "Brea the Bold", u"Member of the guild of travellers.",
                   u"Brea walks the roads north of the crossing and trades in apples."));
    CProfileGump* window = FindProfileWindow(kOtherSerial);
    ASSERT_NE(window, nullptr);
    gumptest::ExpectGolden("profile_window.txt", *window->Frame(0));
    // The second picture uses the same serial, and its packet would change nothing while this
    // window is open.
    delete window;
    Handle(Profile(kOtherSerial, "Brea the Bold", u"", u"No fixed text: one divider."));
    window = FindProfileWindow(kOtherSerial);
    ASSERT_NE(window, nullptr);
    gumptest::ExpectGolden("profile_window_no_fixed_text.txt", *window->Frame(0));
}

} // namespace
