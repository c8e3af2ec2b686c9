#pragma once
// The window suites' fixture: the gump fixture (forged art, a 640 x 480 back buffer, a fake
// clock) with the forged install's fonts, the user folders in a temporary root, and the text
// manager, barks and world hooks reset around each test.
#include "tests/gump/GumpTestSupport.h"

#include "app/FileManager.h"
#include "app/Settings.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "render/UnicodeFont.h"
#include "windows/CBarkGump.h"
#include "windows/TextManager.h"
#include "world/WorldHooks.h"

#include <filesystem>

namespace windowstest {

class WindowsTest : public gumptest::GumpTest {
protected:
    void SetUp() override {
        gumptest::GumpTest::SetUp();
        platform::SetMessageBoxSink([](const std::string&, const std::string&) {});
        FileManager::ResetForTests();
        FontManager::ResetForTests();
        UnicodeResetForTests();
        ASSERT_TRUE(platform::Registry::Set("ExePath", (testsupport::FixtureDir() / "korvane").string()));
        FileManager::startup();
        FontManager::startup();
        settings = KVSettings{};
        TextManager::ResetForTests();
        TextManager::startup();
    }
    void TearDown() override {
        DeleteAllBarksForTests();
        TextManager::ResetForTests();
        ResetWorldHooks();
        UnicodeResetForTests();
        FontManager::ResetForTests();
        FileManager::ResetForTests();
        platform::SetMessageBoxSink(nullptr);
        settings = KVSettings{};
        gumptest::GumpTest::TearDown();
    }

    testsupport::ScopedUserFolders folders;
};

} // namespace windowstest
