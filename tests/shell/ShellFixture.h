/*
 * Gives shell tests a common start state and a way to read back what the client tried to send.
 * SetUp and TearDown both go through ResetAll, so a test neither inherits state nor leaves it
 * behind. Sent turns the socket's raw send buffer back into separate packets, and SentOfType
 * filters that list. A derived fixture that overrides SetUp or TearDown has to call the versions
 * here.
 */
#pragma once
// A clean shell for each test: fake clock, temporary user folders, recorded packets and message
// boxes, and every global of the shell and its minimal managers back at its start value.
#include "app/CharData.h"
#include "app/Config.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "gump/CGumpManager.h"
#include "gump/Macros.h"
#include "gump/MouseManager.h"
#include "gump/WeatherManager.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "net/ClientSock.h"
#include "net/Packet.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "render/FontManager.h"
#include "shell/CApp.h"
#include "shell/MainLoop.h"
#include "shell/MouseTimer.h"
#include "tests/support/TestSupport.h"
#include "windows/SpeechQueue.h"
#include "windows/TextManager.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using Packet = std::vector<uint8_t>;

struct ShownBox {
    std::string caption;
    std::string text;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        // The order matters: the fake clock is already installed, so a reset that reads the time
        // gets the fake one, and the socket is created afterwards because ResetAll deletes the
        // current one.
        ResetAll();
        // An unconnected client socket keeps every packet it is given in its send buffer.
        pClientSock = new CClientSock();
        platform::SetMessageBoxSink([this](const std::string& caption, const std::string& text) {
            boxes.push_back({caption, text});
        });
    }

    // The player is deleted before the object manager and the world are reset. The message box
    // sink captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override {
        delete pPlayerObject;
        pPlayerObject = nullptr;
        ResetAll();
        platform::SetMessageBoxSink(nullptr);
        platform::SetClock(nullptr);
    }

    static void ResetAll() {
        CApp::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        ResetSettingsForTests();
        ResetConfigForTests();
        ResetCharDataForTests();
        FileManager::ResetForTests();
        ResetShellStateForTests();
        ResetQuitForTests();
        ResetMouseTimerForTests();
        CGumpManager::ResetForTests();
        MouseManager::ResetForTests();
        ResetMacrosForTests();
        MusicManager::ResetForTests();
        SoundManager::ResetForTests();
        TextManager::ResetForTests();
        CObjectManager::ResetForTests();
        MapManager::ResetForTests();
        WeatherManager::ResetForTests();
        ResetWorldServicesForTests();
    }

    // The packets queued on the client socket so far, cut at their lengths.
    static std::vector<Packet> Sent() {
        std::vector<Packet> out;
        if (!pClientSock) {
            return out;
        }
        const uint8_t* bytes = pClientSock->sendBuf;
        size_t end = static_cast<size_t>(pClientSock->sendLen);
        // Steps from packet to packet by length. A fixed length comes from the packet table; a
        // variable one is read from bytes 1 and 2, high byte first, so 0x00 0x12 means 18 bytes.
        for (size_t at = 0; at < end;) {
            size_t length = PacketManager::TableLength(bytes[at]);
            if (length == kPacketVariable && at + 3 <= end) {
                length = static_cast<size_t>(bytes[at + 1]) << 8 | bytes[at + 2];
            }
            // A zero length would keep the loop at the same place for ever, a length still marked
            // variable means the header is cut short, and the last check keeps the copy inside the
            // filled part of the buffer.
            if (length == 0 || length == kPacketVariable || at + length > end) {
                ADD_FAILURE() << "unframed bytes in the send buffer at " << at;
                break;
            }
            out.emplace_back(bytes + at, bytes + at + length);
            at += length;
        }
        return out;
    }

    // The forged install's fonts (system lines and the speech line need them).
    static void LoadForgedFonts() {
        std::ifstream in(testsupport::FixtureDir() / "fonts.mul", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(bytes.data(), bytes.size()));
    }

    // Packets of one type among those sent.
    static std::vector<Packet> SentOfType(uint8_t type) {
        // Indexes into the result count packets of this type only, not their place among
        // everything sent.
        std::vector<Packet> out;
        for (const Packet& p : Sent()) {
            if (!p.empty() && p[0] == type) {
                out.push_back(p);
            }
        }
        return out;
    }

    // The global owns the player; TearDown deletes it.
    void MakePlayer() { pPlayerObject = new CPlayerMobile(1, 400, 0); }

    platform::FakeClock clock{1000000};
    testsupport::ScopedUserFolders folders;
    std::vector<ShownBox> boxes;
};
