/*
 * Builds login packets byte by byte and gives a test a running login road to feed them to. The Put
 * helpers write fixed-width text and numbers with the high byte first, the packet makers stack
 * those into whole packets, and Handle passes one to its registered handler. Results are read from
 * LoginFlow, from the counters and titles the hooks fill, and from the bytes queued on
 * pClientSock. Most of that state is global, so SetUp and TearDown both reset it, and the hooks
 * have to be in place before the main menu is opened.
 */
#pragma once
// The login-road fixture: fake sockets with a login connection up, the forged gump art, a back
// buffer, a main menu with its account panel, and hooks that record what the road asks of the
// screens that are not part of it (the shard choice, the character selection, the title).
#include "app/CharacterFolder.h"
#include "app/Config.h"
#include "app/FileManager.h"
#include "app/Settings.h"
#include "gump/CGumpManager.h"
#include "gump/CWaitingGump.h"
#include "gump/FramedBackground.h"
#include "gump/GumpHooks.h"
#include "gump/GumpScreen.h"
#include "gump/MouseManager.h"
#include "handlers/RegisterPacketHandlers.h"
#include "net/LoginConnect.h"
#include "net/PacketHandlers.h"
#include "platform/Registry.h"
#include "render/BackBuffer.h"
#include "render/FontManager.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/RecordSource.h"
#include "render/RenderReset.h"
#include "screens/CAcctLoginGump.h"
#include "screens/CMainMenuGump.h"
#include "screens/LoginFlow.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/ReportLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace logintest {

using Bytes = std::vector<uint8_t>;

// Writes exactly width bytes: short text is padded with zeros and long text is cut with no
// terminator. "Velmora" in 32 bytes is 7 letters and 25 zeros.
inline void PutText(Bytes& p, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        p.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}
// High byte first: port 2593 is 0x0A21 and goes out as 0x0A, 0x21.
inline void PutShort(Bytes& p, uint16_t v) {
    p.push_back(static_cast<uint8_t>(v >> 8));
    p.push_back(static_cast<uint8_t>(v));
}
// High half first, so 0x7F000001 becomes 7F 00 00 01.
inline void PutLong(Bytes& p, uint32_t v) {
    PutShort(p, static_cast<uint16_t>(v >> 16));
    PutShort(p, static_cast<uint16_t>(v));
}
// A variable packet: type, its total length, then the body.
inline Bytes Variable(uint8_t type, const Bytes& body) {
    Bytes p{type};
    // The 3 counts the type byte and the two length bytes. A server list without rows has a 3-byte
    // body, so its length is 6.
    PutShort(p, static_cast<uint16_t>(body.size() + 3));
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// One row as a test writes it down. The zone is signed, and a negative one travels as its two's
// complement byte.
struct ServerRow {
    uint16_t index;
    std::string name;
    uint8_t full;
    int8_t zone;
};
// A row takes 2 + 32 + 1 + 1 + 4 = 40 bytes, and all rows carry the same local address.
inline Bytes ServerList(uint8_t key, const std::vector<ServerRow>& rows) {
    Bytes body{key};
    PutShort(body, static_cast<uint16_t>(rows.size()));
    for (const ServerRow& r : rows) {
        PutShort(body, r.index);
        PutText(body, r.name, 32);
        body.push_back(r.full);
        body.push_back(static_cast<uint8_t>(r.zone));
        PutLong(body, 0x7F000001);
    }
    return Variable(0xA8, body);
}
// A fixed packet of 1 + 4 + 2 + 4 = 11 bytes, with no length field.
inline Bytes Relay(uint32_t address, uint16_t port, uint32_t key) {
    Bytes p{0x8C};
    PutLong(p, address);
    PutShort(p, port);
    PutLong(p, key);
    return p;
}
inline Bytes CharacterList(const std::vector<std::string>& names,
                           const std::vector<std::pair<std::string, std::string>>& places) {
    // The count is the number of names passed in, blank ones included, but five slots are written
    // whatever it says. Pass no more than five names, or the count will exceed the slots.
    Bytes body{static_cast<uint8_t>(names.size())};
    for (size_t i = 0; i < 5; ++i) {
        PutText(body, i < names.size() ? names[i] : "", 30);
        PutText(body, "", 30);
    }
    body.push_back(static_cast<uint8_t>(places.size()));
    for (size_t i = 0; i < places.size(); ++i) {
        // A place is its index byte and two 31-byte texts, 63 bytes in all.
        body.push_back(static_cast<uint8_t>(i));
        PutText(body, places[i].first, 31);
        PutText(body, places[i].second, 31);
    }
    return Variable(0xA9, body);
}

// The gump must really be a waiting gump, since the cast is not checked. strnlen keeps the read
// inside the array when the text fills it without a terminator.
inline std::string BoxText(const CGump* box) {
    const auto* w = static_cast<const CWaitingGump*>(box);
    return std::string(reinterpret_cast<const char*>(w->text.data()),
                       strnlen(reinterpret_cast<const char*>(w->text.data()), w->text.size()));
}

// GoogleTest makes a new fixture object for each test, so the counters and titles start empty
// while the globals need the resets.
class LoginRoadTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        UseFakeSockets();
        FileManager::ResetForTests();
        ResetSettingsForTests();
        ResetConfigForTests();
        CharacterFolder::ResetForTests();
        // The empty last part gives the path a trailing separator.
        install = folders.Root() / "install" / "";
        std::filesystem::create_directories(install);
        ASSERT_TRUE(platform::Registry::Set("ExePath", install.string()));
        ASSERT_TRUE(platform::Registry::Set("InstCDPath", ""));
        FileManager::startup();
        settings.AcctID = "tester";
        ResetLoginFlowForTests();
        ResetAllGumps();
        const auto dir = testsupport::FixtureDir();
        ASSERT_TRUE(gumpArt.LoadIndexed(dir / "gumpidx.mul", dir / "gumpart.mul"));
        SetGumpArtRecordSource(&gumpArt);
        const auto fonts = testsupport::ReadFileBytes(dir / "fonts.mul");
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(fonts.data(), fonts.size()));
        GraphicManager::SetClientSize(640, 480);
        CreateBackBuffer();
        // A fixed answer in place of chance, so frames are drawn the same way on each run.
        SetFrameRandomSource([](int n) { return n / 3; });
        // The recording hooks below are laid over what this installs, so it has to run before
        // them.
        InstallLoginFlowHooks();
        RegisterPacketHandlers();
        GetNetHooks().loginConnected = [] { return loginConnected; };
        LoginFlowHooks& hooks = GetLoginFlowHooks();
        hooks.setWindowTitle = [this](const char* text) { titles.push_back(text ? text : "(none)"); };
        hooks.openShardChoice = [this] {
            // This hook adds its gump to the manager itself. The character list is split in two:
            // makeCharacterList builds the gump without adding it, and showCharacterList adds it.
            ++shardChoices;
            auto* g = new CGump(0, 0, nullptr, nullptr, 0, 640, 480);
            CGumpManager::AddGump(g, nullptr);
            return g;
        };
        hooks.makeCharacterList = [this](int& listed) {
            // Reports how many slots have a name: "Alden", "", "Brea" gives 2. A count of 0 is
            // what sends the flow to character creation.
            listed = 0;
            for (const std::string& name : LoginFlow.characterNames) {
                listed += name.empty() ? 0 : 1;
            }
            return new CGump(0, 0, nullptr, nullptr, 0, 640, 480);
        };
        hooks.showCharacterList = [this](CGump* list) {
            ++listsShown;
            CGumpManager::AddGump(list, nullptr);
        };
        hooks.startNewCharacter = [this] { ++newCharacters; };
        hooks.removeCharacter = [this](CGump*) { ++removedRows; };
        OpenMainMenu();
        pClientSock = new CClientSock();
        // The peer that relays are compared with, and the first of the connect attempts a test
        // counts.
        ASSERT_EQ(pClientSock->Connect(0x7F000001, 2593), 1);
        loginConnected = true;
    }
    // The gumps go first, while the art and fonts they draw with are still loaded, and the base
    // fixture goes last.
    void TearDown() override {
        ResetAllGumps();
        ResetLoginFlowForTests();
        ResetLoginStepsForTests();
        // The source is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        SetGumpArtRecordSource(nullptr);
        FontManager::ResetForTests();
        SetFrameRandomSource(nullptr);
        FileManager::ResetForTests();
        ResetSettingsForTests();
        NetTest::TearDown();
    }
    static void ResetAllGumps() {
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        ResetGumpHooks();
        ClearGumpArtPictures();
    }
    // Read from the flow on each call, so it follows the panel when a new main menu replaces the
    // old one.
    CGump* Panel() const { return LoginFlow.acctLoginGump; }
    // Runs a packet through the handler its type is registered with.
    void Handle(Bytes packet) {
        PacketHandler h = GetPacketHandler(packet[0]);
        // A failed assertion here leaves Handle but not the test that called it.
        ASSERT_NE(h, nullptr);
        h(PacketSpan(packet.data(), packet.size()));
    }
    // The bytes queued on the current socket (plain while the scrambler is bypassed).
    Bytes Queued() const { return Bytes(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen); }

    std::filesystem::path install;
    MemoryRecordSource gumpArt;
    std::vector<std::string> titles;
    int shardChoices = 0;
    int listsShown = 0;
    int newCharacters = 0;
    int removedRows = 0;
};

} // namespace logintest

namespace logintest {

inline void CopyTo(std::array<char, LoginFlowState::kBufferBytes>& buffer, const char* text) {
    // Clears the whole buffer and copies at most one byte less than its size, so the text stays
    // terminated even when it is cut.
    buffer.fill('\0');
    std::strncpy(buffer.data(), text, buffer.size() - 1);
}

// The 65-byte game login at the start of the queued bytes.
inline void ExpectGameLogin(const Bytes& queued, uint32_t key, const std::string& account,
                            const std::string& password) {
    // Stops before the comparison would read past the end. The 65 bytes are the type, a 4-byte key
    // and two 30-byte texts; anything queued behind them is ignored.
    ASSERT_GE(queued.size(), 65u);
    EXPECT_EQ(queued[0], 0x91);
    Bytes want{0x91};
    PutLong(want, key);
    PutText(want, account, 30);
    PutText(want, password, 30);
    EXPECT_EQ(Bytes(queued.begin(), queued.begin() + 65), want);
}

} // namespace logintest
