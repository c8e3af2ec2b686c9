#pragma once
// The chat suites' fixture: the window fixture with the Unicode fonts, the English language
// files, a game connection object whose queued packets the tests take, and the chat's globals
// reset around each test.
#include "tests/windows/WindowsTestSupport.h"

#include "app/LanguageManager.h"
#include "app/ShellState.h"
#include "chat/ChatGump.h"
#include "net/ClientSock.h"
#include "net/Packet.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace chattest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFixtureFile(const char* name) {
    std::ifstream in(testsupport::FixtureDir() / name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Big-endian UTF-16 units.
inline void PutWide(Bytes& b, const std::u16string& s) {
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c));
    }
}

class ChatTest : public windowstest::WindowsTest {
protected:
    void SetUp() override {
        windowstest::WindowsTest::SetUp();
        for (int i = 0; i < 3; ++i) {
            unicodeFonts[i] = ReadFixtureFile(i == 0   ? "unifont.mul"
                                              : i == 1 ? "unifont1.mul"
                                                       : "unifont2.mul");
            ASSERT_FALSE(unicodeFonts[i].empty());
            UnicodeSetFontData(i, unicodeFonts[i].data(), unicodeFonts[i].size());
        }
        LanguageManager::ResetForTests();
        LanguageManager::SetSystemLanguageForTests(std::string("enu"));
        LanguageManager::SetConfiguredLanguageForTests(std::string());
        LanguageManager::startup();
        ChatGump::savedGeometry = ChatGeometry{};
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        delete ChatGump::instance;
        ChatGump::savedGeometry = ChatGeometry{};
        delete pClientSock;
        pClientSock = nullptr;
        inGameFlag = false;
        LanguageManager::ResetForTests();
        windowstest::WindowsTest::TearDown();
    }
    // The packets queued on the socket, cut at their lengths; the queue is emptied.
    std::vector<Bytes> TakeSent() {
        std::vector<Bytes> out;
        const uint8_t* bytes = pClientSock->sendBuf;
        const size_t end = static_cast<size_t>(pClientSock->sendLen);
        for (size_t at = 0; at < end;) {
            size_t length = PacketManager::TableLength(bytes[at]);
            if (length == kPacketVariable) {
                length = static_cast<size_t>(bytes[at + 1]) << 8 | bytes[at + 2];
            }
            if (length == 0 || at + length > end) {
                ADD_FAILURE() << "unframed bytes at " << at;
                break;
            }
            out.emplace_back(bytes + at, bytes + at + length);
            at += length;
        }
        pClientSock->sendLen = 0;
        return out;
    }
    // The 0xB3 chat command packet for a command text, as the client sends it.
    static Bytes CommandPacket(const std::u16string& command) {
        Bytes b{0xB3, 0, 0, 'e', 'n', 'u', 0};
        PutWide(b, command);
        b.push_back(0);
        b.push_back(0);
        b[1] = static_cast<uint8_t>(b.size() >> 8);
        b[2] = static_cast<uint8_t>(b.size());
        return b;
    }

    Bytes unicodeFonts[3];
};

} // namespace chattest
