// The status and combat packets, from their bytes to the world, the status windows and the
// hooks: a table of short, oversized and malformed packets, the status record's copies and the
// stat-change messages, the hits, mana and stamina updates, war mode, death, attack, swing,
// follow and group.
#include "handlers/StatusPackets.h"
#include "handlers/ObjectPackets.h"

#include "gump/CInputControlGump.h"
#include "render/GraphicManager.h"
#include "tests/support/ReportLog.h"
#include "tests/windows/StatusTestSupport.h"
#include "windows/CBarkGump.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using statustest::kPlayerSerial;

// The fixture's SetUp makes a mobile under this serial, so packets that carry it take the branches
// for a known object.
constexpr uint32_t kMobileSerial = 0x00000200;
// No object is made under this serial, so packets that carry it show what a handler leaves alone
// when the lookup finds nothing.
constexpr uint32_t kUnknownSerial = 0x00000FFF;

// A packet in wire order, type byte first; a variable packet's length field is filled in.
struct Bytes {
    // Byte 0 is the type. In a variable packet bytes 1 and 2 hold the length, and the payload
    // starts at byte 3 instead of byte 1.
    std::vector<uint8_t> b;
    // The flag given here and the one given to Done have to agree. With true only here the length
    // stays 0; with true only in Done the length is written over the first two payload bytes.
    explicit Bytes(uint8_t type, bool variable = false) {
        b.push_back(type);
        if (variable) {
            b.push_back(0);
            b.push_back(0);
        }
    }
    // The cast keeps the low eight bits, which is why U16 can pass its value unmasked: U16(0x1234)
    // appends 0x12 and then 0x34.
    Bytes& U8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    // High half first, so the payload is big-endian: 0x00000200 becomes 00 00 02 00.
    Bytes& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    // Writes exactly width bytes, padded with zeros or cut. A string as long as the field or
    // longer leaves no terminating zero in the packet, which the long-name case below depends on.
    Bytes& Text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        }
        return *this;
    }
    // Returns a copy of the bytes. The length it fills in counts the whole packet, with the type
    // byte and the length field itself.
    std::vector<uint8_t> Done(bool variable = false) {
        if (variable) {
            const uint16_t n = static_cast<uint16_t>(b.size());
            std::memcpy(&b[1], &n, 2); // host order, as the dispatch hands it over
        }
        return b;
    }
};

// The vector is taken by value, so the span stays valid for the length of the call and no longer.
// An empty vector gives a span of size 0, which the attack-clear case uses.
void Dispatch(void (*handler)(PacketSpan), std::vector<uint8_t> bytes) {
    handler(PacketSpan(bytes.data(), bytes.size()));
}

// The four defaults differ from one another, so a value that lands in the wrong field of the
// record shows up in the comparison.
struct StatusValues {
    uint16_t str = 50;
    uint16_t dex = 40;
    uint16_t intel = 30;
    uint32_t gold = 777;
};

// Packet 0x11; extended adds the values after byte 42.
std::vector<uint8_t> StatusPacket(uint32_t serial, const std::string& name, uint16_t hits, uint16_t hitsMax,
                                  bool extended, StatusValues v = {}, uint8_t rename = 0) {
    // The fixed part is 1 + 2 + 4 + 30 + 2 + 2 + 1 + 1 = 43 bytes, so the byte that announces the
    // extended values is byte 42.
    Bytes p(0x11, true);
    p.U32(serial).Text(name, 30).U16(hits).U16(hitsMax).U8(rename).U8(extended ? 1 : 0);
    if (extended) {
        // These values take 23 bytes: one single byte, nine of 16 bits and one of 32. That brings
        // the packet to 66, the size the handler names when it refuses a cut one. The tests read
        // the leading 1 back as sex and the closing 88 as weight.
        p.U8(1).U16(v.str).U16(v.dex).U16(v.intel).U16(70).U16(80).U16(20).U16(25).U32(v.gold).U16(9).U16(88);
    }
    return p.Done(true);
}

// The maximum goes before the current value on the wire. The packet has 1 + 4 + 2 + 2 = 9 bytes,
// which the hits, mana and stamina packets share.
std::vector<uint8_t> Pair(uint8_t type, uint32_t serial, uint16_t maximum, uint16_t current) {
    return Bytes(type).U32(serial).U16(maximum).U16(current).Done();
}

// A null object or one without a bark gives an empty string, so a missing text fails the
// comparison instead of crashing the test.
std::string BarkText(const CObj* o) {
    return o && o->pBarks ? o->pBarks->text : std::string();
}

// Puts recorders in place of the hooks the handlers call. A test dispatches a packet and then
// compares the recorded vectors with what should have been reported, in number as well as in
// order.
class StatusPacketsTest : public statustest::StatusTest {
protected:
    // The recorders are installed after the base set-up and the reset, so neither of these can
    // undo them.
    void SetUp() override {
        StatusTest::SetUp();
        ResetStatusPacketsForTests();
        InstallBarkHooks();
        // A reference to the live hooks, not a copy: the assignments below take effect at once.
        StatusPacketHooks& h = GetStatusPacketHooks();
        h.targetBarHits = [this](uint32_t serial, int hits, int max) {
            targetBars.push_back({serial, hits, max});
        };
        h.renamePartyMember = [this](uint32_t serial, const char* name) {
            // The name arrives as a bare pointer, so it is copied into a string that can still be
            // read after the handler has returned.
            partyNames.emplace_back(serial, name);
        };
        h.shopGold = [this](uint32_t gold) { shopGold.push_back(gold); };
        h.setWarMode = [this](int mode) { warModes.push_back(mode); };
        h.requestWarMode = [this](int mode) { warRequests.push_back(mode); };
        h.openAttackTarget = [this](CMobile* m) { attackBars.push_back(m->serial); };
        h.playSong = [this](int song, int close, int force) { songs.push_back({song, close, force}); };
        GetWorldHooks().InvalidateObject = [this](CObj* o) { redrawn.push_back(o); };
        mobile = Mobile(kMobileSerial);
    }
    // The recorders capture this fixture and must not be called once it is gone, so the packet
    // state is reset before the base class takes the world down.
    void TearDown() override {
        ResetStatusPacketsForTests();
        StatusTest::TearDown();
    }
    // The defaulted comparison lets a test check a whole vector of reports at once, so an extra or
    // a missing report fails as well as a wrong value.
    struct Hits {
        uint32_t serial;
        int hits;
        int max;
        bool operator==(const Hits&) const = default;
    };
    struct Song {
        int song;
        int close;
        int force;
        bool operator==(const Song&) const = default;
    };
    // Made anew in SetUp for each test. The player is a separate object, pPlayerObject.
    CMobile* mobile = nullptr;
    // The recorders only append. A test that wants to look at a later packet by itself clears the
    // vector first.
    std::vector<Hits> targetBars;
    std::vector<std::pair<uint32_t, std::string>> partyNames;
    std::vector<uint32_t> shopGold;
    std::vector<int> warModes;
    std::vector<int> warRequests;
    std::vector<uint32_t> attackBars;
    std::vector<Song> songs;
    // Plain pointers in the order of the redraw requests, compared by address. The vector does not
    // own the objects.
    std::vector<CObj*> redrawn;
};

// Each handler gets a packet that ends too early. It has to log exactly one line with the size it
// saw and leave the windows, the status record, the player and the hooks as they were.
TEST_F(StatusPacketsTest, ShortAndMalformedPacketsAreDroppedWithALogLine) {
    CStatusGump* bar = Open(mobile);
    // Recognisable values are put in before the packets go out, so that a handler which writes
    // before it checks the size is caught at the end of the test.
    Named(bar, "Before", 1, 2);
    pPlayerObject->hits = 5;
    const struct {
        void (*handler)(PacketSpan);
        std::vector<uint8_t> bytes;
        // The text includes the size, which counts the type byte and any length field. The first
        // row has 1 + 2 + 4 + 20 = 27 bytes; the cut extended one has 43 + 1 + 2 = 46.
        const char* logged;
    } cases[] = {
        {HandleMobileStatusPacket, Bytes(0x11, true).U32(kMobileSerial).Text("Short", 20).Done(true),
         "HandleMobileStatusPacket: packet of 27 bytes is too short."},
        // Extended, but the values stop early.
        {HandleMobileStatusPacket,
         Bytes(0x11, true)
             .U32(kMobileSerial)
             .Text("Cut", 30)
             .U16(9)
             .U16(9)
             .U8(0)
             .U8(1)
             .U8(0)
             .U16(5)
             .Done(true),
         "HandleMobileStatusPacket: packet of 46 bytes is too short for its extended values (66)."},
        {HandleMobileAttributesPacket, Bytes(0x2D).U32(kPlayerSerial).U16(1).Done(),
         "HandleMobileAttributesPacket: packet of 7 bytes is too short."},
        {HandleHitsPacket, Bytes(0xA1).U32(kPlayerSerial).U16(9).Done(),
         "HandleHitsPacket: packet of 7 bytes is too short."},
        {HandleManaPacket, Bytes(0xA2).Done(), "HandleManaPacket: packet of 1 bytes is too short."},
        {HandleStaminaPacket, Bytes(0xA3).U32(1).Done(),
         "HandleStaminaPacket: packet of 5 bytes is too short."},
        {HandleWarModePacket, Bytes(0x72).U8(1).Done(),
         "HandleWarModePacket: packet of 2 bytes is too short."},
        {HandleDeathStatePacket, Bytes(0x2C).Done(),
         "HandleDeathStatePacket: packet of 1 bytes is too short."},
        {HandleAttackTargetPacket, Bytes(0x30).U16(1).Done(),
         "HandleAttackTargetPacket: packet of 3 bytes is too short."},
        {HandleAttackClearPacket, {}, "HandleAttackClearPacket: packet of 0 bytes is too short."},
        {HandleAttackConfirmPacket, Bytes(0xAA).Done(),
         "HandleAttackConfirmPacket: packet of 1 bytes is too short."},
        {HandleSwingPacket, Bytes(0x2F).U8(0).U32(1).Done(),
         "HandleSwingPacket: packet of 6 bytes is too short."},
        {HandleFollowPacket, Bytes(0x15).U32(1).Done(),
         "HandleFollowPacket: packet of 5 bytes is too short."},
        {HandleGroupPacket, Bytes(0x39).U32(1).U16(0).Done(),
         "HandleGroupPacket: packet of 7 bytes is too short."},
    };
    for (const auto& c : cases) {
        // A new log for each row, so the count of 1 covers this packet alone.
        testsupport::ReportLog log;
        Dispatch(c.handler, c.bytes);
        EXPECT_EQ(log.Count(c.logged), 1) << c.logged << " / " << log.LastFull();
    }
    EXPECT_STREQ(bar->status.name, "Before");
    // The cut extended packet holds a complete basic part with the name "Cut". The record is still
    // empty, so the extended size is checked before anything is stored.
    EXPECT_STREQ(GetCombatState().status.name, "");
    EXPECT_EQ(pPlayerObject->hits, 5);
    EXPECT_TRUE(warModes.empty());
    EXPECT_TRUE(songs.empty());
    EXPECT_TRUE(targetBars.empty());
}

// One packet has to reach all the windows open for its serial, while the target bars get a single
// report whatever the number of windows.
TEST_F(StatusPacketsTest, MobileStatusCopiesTheRecordIntoEveryWindowOfTheMobile) {
    CStatusGump* bar = Open(mobile);
    // A second window on the same mobile, made directly and registered with the manager so that
    // the handler can find it beside the first.
    auto* second = new CStatusGump(mobile, true);
    CGumpManager::AddGump(second, nullptr);
    // An oversized packet: the extra bytes are not read.
    std::vector<uint8_t> p = StatusPacket(kMobileSerial, "Grim", 30, 60, true, {}, 0);
    // The packet grows from 66 to 106 bytes. The filler is not zero, so if it were read into a
    // field it would show.
    p.insert(p.end(), 40, 0xEE);
    const uint16_t n = static_cast<uint16_t>(p.size());
    // The length field still says 66 after the insert, so it is written again to agree with the
    // real size.
    std::memcpy(&p[1], &n, 2);
    Dispatch(HandleMobileStatusPacket, p);
    for (CStatusGump* w : {bar, second}) {
        EXPECT_STREQ(w->status.name, "Grim");
        EXPECT_EQ(w->status.hits, 30);
        EXPECT_EQ(w->status.hitsMax, 60);
        EXPECT_EQ(w->status.strength, 50);
        EXPECT_EQ(w->status.gold, 777u);
        EXPECT_EQ(w->status.weight, 88);
        EXPECT_EQ(w->status.sex, 1);
    }
    EXPECT_EQ(targetBars, (std::vector<Hits>{{kMobileSerial, 30, 60}}));
    EXPECT_TRUE(shopGold.empty()); // not the player's

    // Without the extended byte every extended value goes back to 0.
    Dispatch(HandleMobileStatusPacket, StatusPacket(kMobileSerial, "Grim", 31, 60, false));
    // The changed hits prove that the second packet arrived, so the zeros below come from it and
    // not from a window that was never filled.
    EXPECT_EQ(bar->status.hits, 31);
    EXPECT_EQ(bar->status.strength, 0);
    EXPECT_EQ(bar->status.stamina, 0);
    EXPECT_EQ(bar->status.gold, 0u);
    EXPECT_EQ(bar->status.armor, 0);

    // A name that fills its field is cut at the field's width.
    Dispatch(HandleMobileStatusPacket, StatusPacket(kMobileSerial, std::string(40, 'N'), 1, 1, false));
    // The field on the wire holds 30 letters and no zero, so the end of the string has to be
    // supplied by the receiving side. Ten of the 40 letters never enter the packet.
    EXPECT_EQ(std::string(bar->status.name), std::string(30, 'N'));

    // An unknown mobile still changes the record, and nothing else.
    targetBars.clear();
    Dispatch(HandleMobileStatusPacket, StatusPacket(kUnknownSerial, "Ghost", 2, 3, false));
    // The record always shows the last status received, even when no object matches. Code that
    // reads it cannot take it for the player's.
    EXPECT_STREQ(GetCombatState().status.name, "Ghost");
    EXPECT_TRUE(targetBars.empty());
    EXPECT_EQ(std::string(bar->status.name), std::string(30, 'N'));
}

// A change of flags reaches the player through a movement packet, not a status packet. The test
// compares pixels, so it notices a window that keeps an old picture although the flags themselves
// are stored correctly.
TEST_F(StatusPacketsTest, ThePlayersStatusWindowsAreRedrawnWhenItsFlagsChange) {
    CStatusGump* full = Open(pPlayerObject);
    ASSERT_NE(full, nullptr);
    auto* bar = new CStatusGump(pPlayerObject, true);
    CGumpManager::AddGump(bar, nullptr);
    for (CStatusGump* w : {full, bar}) {
        // Hits of 10 out of 40 leave a partly filled bar, so there is a fill whose look the poison
        // flag can change.
        Named(w, "Me", 10, 40);
    }
    // The pictures the windows show, and the ones a redraw would draw now.
    auto frames = [](CStatusGump* w) {
        // The pixels are copied out, so a snapshot taken earlier does not change when the window
        // is drawn again.
        std::vector<uint16_t> out;
        for (int i = 0; i < 3; ++i) {
            const Bitmap16* f = w->Frame(i);
            out.insert(out.end(), f->Pixels(), f->Pixels() + f->width * f->height);
        }
        return out;
    };
    // This lambda hides the fixture's vector of the same name. It draws the window again, so it
    // may be called only after the shown pictures have been copied; earlier it would repair the
    // very staleness the test looks for.
    auto redrawn = [&frames](CStatusGump* w) {
        w->Redraw();
        return frames(w);
    };
    // War mode changes the bar's art, poison its hits fill.
    for (const uint8_t flags : {uint8_t{0x40}, uint8_t{0x04}, uint8_t{0x00}}) {
        // The position and the other values are the same in all three rounds, so a difference in
        // the picture can come only from the flags. The rounds go from 0x40 to 0x04 to 0x00, so
        // each one changes them.
        const std::vector<uint8_t> moved = Bytes(0x77)
                                               .U32(kPlayerSerial)
                                               .U16(400)
                                               .U16(1000)
                                               .U16(1000)
                                               .U8(0)
                                               .U8(0)
                                               .U16(0)
                                               .U8(flags)
                                               .U8(1)
                                               .Done();
        // Has to be taken before the dispatch, since this is the picture the packet should
        // replace.
        const auto stale = frames(bar);
        Dispatch(HandleMobileMovedPacket, moved);
        ASSERT_EQ(pPlayerObject->statusFlags, flags);
        const auto shown = frames(bar);
        // Two checks are needed. The first shows that the picture changed at all, the second that
        // it changed to what the present flags call for.
        EXPECT_NE(shown, stale) << int(flags);
        EXPECT_EQ(shown, redrawn(bar)) << int(flags);
        const auto fullShown = frames(full);
        // The full window only has to match a fresh drawing. It is not required to look different
        // after each change of flags.
        EXPECT_EQ(fullShown, redrawn(full)) << int(flags);
    }
}

// The player keeps the last values seen, and a message reports the difference from them. The first
// status has nothing to compare with, so it fills them in silently.
TEST_F(StatusPacketsTest, StatChangesOfThePlayerAreReportedAfterTheFirstStatus) {
    CStatusGump* full = Open(pPlayerObject);
    Dispatch(HandleMobileStatusPacket, StatusPacket(kPlayerSerial, "Me", 10, 10, true, {50, 40, 30, 100}));
    EXPECT_TRUE(TextManager::Journal().empty());
    EXPECT_EQ(pPlayerObject->lastStr, 50);
    // Gold is passed on for the player's own status, unlike the other mobile's in the test above.
    EXPECT_EQ(shopGold, (std::vector<uint32_t>{100}));
    EXPECT_EQ(full->status.gold, 100u);

    // Strength goes from 50 to 52 and dexterity from 40 to 39, which gives +2 and -1. Intelligence
    // stays at 30 and gets no line.
    Dispatch(HandleMobileStatusPacket, StatusPacket(kPlayerSerial, "Me", 10, 10, true, {52, 39, 30, 100}));
    EXPECT_EQ(TextManager::Journal(),
              (std::vector<std::string>{"Your strength has changed by 2.  It is now 52.",
                                        "Your dexterity has changed by -1.  It is now 39."}));
    settings.StatReport = false;
    Dispatch(HandleMobileStatusPacket, StatusPacket(kPlayerSerial, "Me", 10, 10, true, {60, 39, 30, 100}));
    EXPECT_EQ(TextManager::Journal().size(), 2u);
    // The kept value moves on even while reports are switched off, so switching them on later does
    // not announce an old change.
    EXPECT_EQ(pPlayerObject->lastStr, 60);
}

TEST_F(StatusPacketsTest, RenameFlagAndPartyMembersName) {
    // The mobile must be in the party before the packet arrives, because the handler passes the
    // name on while it handles the status.
    party.insert(kMobileSerial);
    CStatusGump* bar = Open(mobile);
    Dispatch(HandleMobileStatusPacket, StatusPacket(kMobileSerial, "Pet", 5, 5, false, {}, 1));
    // Asserted, not just expected, because the next line goes through the pointer. The rename byte
    // of 1 is what gives the window this field.
    ASSERT_NE(bar->renameField, nullptr);
    EXPECT_STREQ(bar->renameField->GetText(), "Pet");
    EXPECT_EQ(partyNames, (std::vector<std::pair<uint32_t, std::string>>{{kMobileSerial, "Pet"}}));
}

// The same three packets go to the player, to a known mobile and to an unknown one, to show which
// copies of the values each of them changes.
TEST_F(StatusPacketsTest, HitsManaStaminaAndAttributesReachThePlayerAndTheFirstWindow) {
    CStatusGump* own = Open(pPlayerObject);
    CStatusGump* bar = Open(mobile);
    const struct {
        void (*handler)(PacketSpan);
        uint8_t type;
    } pairs[] = {{HandleHitsPacket, 0xA1}, {HandleManaPacket, 0xA2}, {HandleStaminaPacket, 0xA3}};
    for (const auto& c : pairs) {
        // The current value depends on the type: 40 for 0xA1, 41 for 0xA2 and 42 for 0xA3. A
        // handler that writes another one's field would therefore leave a wrong number.
        Dispatch(c.handler, Pair(c.type, kPlayerSerial, 100, 40 + c.type - 0xA1));
        Dispatch(c.handler, Pair(c.type, kMobileSerial, 0, 7));  // a hostile maximum of 0
        Dispatch(c.handler, Pair(c.type, kUnknownSerial, 9, 9)); // ignored
    }
    EXPECT_EQ(pPlayerObject->hits, 40);
    EXPECT_EQ(pPlayerObject->mana, 41);
    EXPECT_EQ(pPlayerObject->stamina, 42);
    EXPECT_EQ(pPlayerObject->staminaMax, 100);
    EXPECT_EQ(own->status.hits, 40);
    EXPECT_EQ(own->status.manaMax, 100);
    EXPECT_EQ(own->status.stamina, 42);
    EXPECT_EQ(bar->status.hits, 7);
    // The maximum of 0 is stored as it came, with 7 as the current value. Code that draws a bar
    // from these two must not divide by the maximum unchecked.
    EXPECT_EQ(bar->status.hitsMax, 0);
    // Only hits reach the target bars, and only for known mobiles.
    EXPECT_EQ(targetBars, (std::vector<Hits>{{kPlayerSerial, 40, 100}, {kMobileSerial, 7, 0}}));

    targetBars.clear();
    // Six different values in the order maximum, current for hits, mana and stamina, so a swapped
    // pair or a shifted read shows up.
    Dispatch(HandleMobileAttributesPacket,
             Bytes(0x2D).U32(kPlayerSerial).U16(90).U16(80).U16(70).U16(60).U16(50).U16(40).Done());
    Dispatch(HandleMobileAttributesPacket,
             Bytes(0x2D).U32(kUnknownSerial).U16(1).U16(1).U16(1).U16(1).U16(1).U16(1).Done());
    EXPECT_EQ(pPlayerObject->hitsMax, 90);
    EXPECT_EQ(pPlayerObject->hits, 80);
    EXPECT_EQ(pPlayerObject->manaMax, 70);
    EXPECT_EQ(pPlayerObject->mana, 60);
    EXPECT_EQ(pPlayerObject->staminaMax, 50);
    EXPECT_EQ(pPlayerObject->stamina, 40);
    EXPECT_EQ(own->status.hits, 80);
    EXPECT_EQ(own->status.stamina, 40);
    // One entry for two packets: the one with the unknown serial reported nothing.
    EXPECT_EQ(targetBars, (std::vector<Hits>{{kPlayerSerial, 80, 90}}));
}

// The byte after the type is the mode, and the three after it are kept as they are. The second
// packet replaces all three, so the echo belongs to the latest one.
TEST_F(StatusPacketsTest, WarModeKeepsItsEchoAndAppliesTheState) {
    Dispatch(HandleWarModePacket, Bytes(0x72).U8(1).U8(0).U8(0x32).U8(0).Done());
    Dispatch(HandleWarModePacket, Bytes(0x72).U8(0).U8(7).U8(8).U8(9).Done());
    EXPECT_EQ(warModes, (std::vector<int>{1, 0}));
    EXPECT_EQ(GetCombatState().warModeEcho, (std::array<uint8_t, 3>{7, 8, 9}));
}

// State 1 leaves the death screen and state 0 is the death itself. State 1 goes first, while there
// are still texts to lose, to show that it keeps them.
TEST_F(StatusPacketsTest, DeathClearsTextsAndStartsTheMusicButLeavingTheDeathScreenDoesNot) {
    pPlayerObject->AddBark("hello", 0, 3, nullptr, false);
    mobile->AddBark("grr", 0, 3, nullptr, false);
    ASSERT_NE(mobile->pBarks, nullptr);
    CStatusGump* bar = Open(mobile);

    Dispatch(HandleDeathStatePacket, Bytes(0x2C).U8(1).Done());
    EXPECT_EQ(BarkText(mobile), "grr");
    EXPECT_TRUE(songs.empty());
    EXPECT_FALSE(IsLiveGump(bar)); // closed with the other disposable windows

    // War mode is on before the death, so that the handler has something to switch off; the
    // request for mode 0 is checked below.
    pPlayerObject->warMode = 1;
    Dispatch(HandleDeathStatePacket, Bytes(0x2C).U8(0).Done());
    EXPECT_EQ(mobile->pBarks, nullptr);
    EXPECT_EQ(pPlayerObject->pBarks, nullptr);
    EXPECT_EQ(songs, (std::vector<Song>{{42, 1, 1}}));
    EXPECT_EQ(warRequests, (std::vector<int>{0}));
    EXPECT_TRUE(GraphicManager::DeathFadeRunning());
    // The death started a fade that lives in GraphicManager and not in the fixture, so it is ended
    // here to keep it out of the tests that follow.
    GraphicManager::ResetForTests();
}

TEST_F(StatusPacketsTest, AttackTargetConfirmAndSwing) {
    Dispatch(HandleAttackTargetPacket, Bytes(0x30).U32(kMobileSerial).Done());
    EXPECT_EQ(pPlayerObject->pCombatant, mobile);
    Dispatch(HandleAttackTargetPacket, Bytes(0x30).U32(kUnknownSerial).Done());
    // An unknown target clears the opponent instead of leaving the previous one in place.
    EXPECT_EQ(pPlayerObject->pCombatant, nullptr);
    // Set by hand because the step before left it null; otherwise the clear packet would have
    // nothing to clear.
    pPlayerObject->pCombatant = mobile;
    Dispatch(HandleAttackClearPacket, Bytes(0x31).Done());
    EXPECT_EQ(pPlayerObject->pCombatant, nullptr);

    // A confirmed target is stored, gets its bar opened and is drawn again. Serial 0 below takes
    // the confirmation back, which redraws the old target but opens no further bar.
    Dispatch(HandleAttackConfirmPacket, Bytes(0xAA).U32(kMobileSerial).Done());
    EXPECT_EQ(GetCombatState().attackConfirmed, kMobileSerial);
    EXPECT_EQ(attackBars, (std::vector<uint32_t>{kMobileSerial}));
    EXPECT_EQ(redrawn, (std::vector<CObj*>{mobile}));
    Dispatch(HandleAttackConfirmPacket, Bytes(0xAA).U32(0).Done());
    EXPECT_EQ(GetCombatState().attackConfirmed, 0u);
    EXPECT_EQ(redrawn, (std::vector<CObj*>{mobile, mobile})); // the old one is redrawn
    EXPECT_EQ(attackBars.size(), 1u);

    // One byte comes before the two serials. With the player in the first, the second is taken as
    // the opponent.
    Dispatch(HandleSwingPacket, Bytes(0x2F).U8(0).U32(kPlayerSerial).U32(kMobileSerial).Done());
    EXPECT_EQ(GetCombatState().swingOpponent, kMobileSerial);
}

// The first serial says who follows or is grouped and the second whom it concerns. The text may
// belong over either object, so each step names the one that should carry it.
TEST_F(StatusPacketsTest, FollowAndGroupShowTheirTextsOverTheRightObject) {
    Dispatch(HandleFollowPacket, Bytes(0x15).U32(kPlayerSerial).U32(kMobileSerial).Done());
    EXPECT_TRUE(GetCombatState().following);
    EXPECT_EQ(GetCombatState().followText, "???");
    EXPECT_EQ(BarkText(mobile), "Now following.");
    Dispatch(HandleFollowPacket, Bytes(0x15).U32(kPlayerSerial).U32(kUnknownSerial).Done());
    EXPECT_TRUE(GetCombatState().following); // nothing known to follow: unchanged
    // A first serial of 0 ends the following, although the second still names a known mobile. The
    // text then appears over the player.
    Dispatch(HandleFollowPacket, Bytes(0x15).U32(0).U32(kMobileSerial).Done());
    EXPECT_FALSE(GetCombatState().following);
    EXPECT_EQ(GetCombatState().followText, "");
    EXPECT_EQ(BarkText(pPlayerObject), "No longer following.");

    const struct {
        uint32_t first;
        uint32_t second;
        // The object that should carry the text: the other mobile when the player is grouped with
        // it, and the player when there is no one to show it over.
        const CObj* over;
        const char* text;
    } groups[] = {
        {kPlayerSerial, kMobileSerial, mobile, "Now grouped."},
        {0, 1, pPlayerObject, "Removed from group."},
        {0, 0, pPlayerObject, "Illegal group."},
    };
    for (const auto& g : groups) {
        Dispatch(HandleGroupPacket, Bytes(0x39).U32(g.first).U32(g.second).Done());
        // The player already carries texts from the steps before, so this also shows that the
        // newest one is at the head of pBarks.
        EXPECT_EQ(BarkText(g.over), g.text);
    }
    // Another mobile's grouping shows nothing.
    const CBarkGump* before = mobile->pBarks;
    Dispatch(HandleGroupPacket, Bytes(0x39).U32(kMobileSerial).U32(kPlayerSerial).Done());
    // Comparing the head pointer is enough, since a new text would have become the head, as the
    // rows above show.
    EXPECT_EQ(mobile->pBarks, before);
}

} // namespace
