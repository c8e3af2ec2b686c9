#pragma once
// The HTML and server-gump suites' fixture: the gump fixture plus the forged Unicode fonts, a
// client socket that only queues (so a test reads what was sent), a fake spawner, and the HTML
// globals reset.
#include "GumpTestSupport.h"

#include "app/ShellServices.h"
#include "gump/HTMLBox.h"
#include "gump/HTMLDocument.h"
#include "net/ClientSock.h"
#include "platform/Spawn.h"
#include "render/UnicodeFont.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gumptest {

class HtmlGumpTest : public GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        UnicodeResetForTests();
        const char* names[3] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
        for (int i = 0; i < 3; ++i) {
            std::ifstream in(testsupport::FixtureDir() / names[i], std::ios::binary);
            fonts[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            ASSERT_FALSE(fonts[i].empty()) << names[i];
            UnicodeSetFontData(i, fonts[i].data(), fonts[i].size());
        }
        HTMLVisitedRing::Shutdown();
        ResetHTMLBoxSharedForTests();
        ResetWebPageLimitsForTests();
        GetHTMLBoxShared().shiftHeld = [this] { return shift; };
        platform::SetSpawnerForTests(
            [this](const std::string& program, const std::vector<std::string>& args) {
                spawned.push_back(program);
                for (const std::string& a : args) {
                    spawned.push_back(a);
                }
                return std::optional<platform::ProcessId>(4242);
            });
        pClientSock = new CClientSock();
    }
    void TearDown() override {
        CGumpManager::ResetForTests();
        delete pClientSock;
        pClientSock = nullptr;
        platform::SetSpawnerForTests(nullptr);
        ResetWebPageLimitsForTests();
        ResetHTMLBoxSharedForTests();
        HTMLVisitedRing::Shutdown();
        UnicodeResetForTests();
        GumpTest::TearDown();
    }
    // What the gumps sent, and forget it.
    std::vector<uint8_t> TakeSent() {
        std::vector<uint8_t> sent(pClientSock->sendBuf, pClientSock->sendBuf + pClientSock->sendLen);
        pClientSock->sendLen = 0;
        return sent;
    }

    std::vector<uint8_t> fonts[3];
    std::vector<std::string> spawned;
    bool shift = false;
};

} // namespace gumptest
