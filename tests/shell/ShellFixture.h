#pragma once
// A clean shell for each test: fake clock, temporary user folders, recorded packets and message
// boxes, and every global of the shell and its minimal managers back at its start value.
#include "app/CharData.h"
#include "app/Config.h"
#include "app/FileManager.h"
#include "app/KVReport.h"
#include "app/Settings.h"
#include "app/ShellState.h"
#include "app/shell/CApp.h"
#include "app/shell/MainLoop.h"
#include "app/shell/MouseTimer.h"
#include "app/shell/NetSeam.h"
#include "app/shell/SpeechQueue.h"
#include "gump/CGumpManager.h"
#include "gump/Macros.h"
#include "gump/MouseManager.h"
#include "media/MusicManager.h"
#include "media/SoundManager.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"
#include "windows/TextManager.h"
#include "world/CObjectManager.h"
#include "world/CPlayerMobile.h"
#include "world/MapManager.h"
#include "world/WeatherManager.h"
#include "world/WorldServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct ShownBox {
    std::string caption;
    std::string text;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        ResetAll();
        netseam::SetSendObserver([this](const netseam::Packet& p) { sent.push_back(p); });
        platform::SetMessageBoxSink([this](const std::string& caption, const std::string& text) {
            boxes.push_back({caption, text});
        });
    }

    void TearDown() override {
        delete pPlayerObject;
        pPlayerObject = nullptr;
        ResetAll();
        platform::SetMessageBoxSink(nullptr);
        platform::SetClock(nullptr);
    }

    static void ResetAll() {
        CApp::ResetForTests();
        netseam::ResetForTests();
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

    // Packets of one type among those sent.
    std::vector<netseam::Packet> SentOfType(uint8_t type) const {
        std::vector<netseam::Packet> out;
        for (const netseam::Packet& p : sent) {
            if (!p.empty() && p[0] == type) {
                out.push_back(p);
            }
        }
        return out;
    }

    void MakePlayer() { pPlayerObject = new CPlayerMobile(1, 400, 0); }

    platform::FakeClock clock{1000000};
    testsupport::ScopedUserFolders folders;
    std::vector<netseam::Packet> sent;
    std::vector<ShownBox> boxes;
};
