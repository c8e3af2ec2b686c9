#include "shell/HookWiring.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
#include "handlers/SpeechPackets.h"
#include "net/NetHooks.h"
#include "net/PacketHandlers.h"
#include "render/RenderHooks.h"

#include <gtest/gtest.h>

namespace {

TEST(HookWiringTest, StartUpRegistersTheServerPacketHandlers) {
    ResetPacketHandlersForTests();
    InstallLayerHooks();
    EXPECT_NE(GetPacketHandler(0x1B), nullptr); // the login confirmation
    EXPECT_NE(GetPacketHandler(0x8C), nullptr); // the relay
    EXPECT_NE(GetPacketHandler(0xBF), nullptr); // the extended command
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

TEST(HookWiringTest, TheTipPacketsLinesOpenTheTipsWindow) {
    ResetPacketHandlersForTests();
    CGumpManager::ResetForTests();
    InstallLayerHooks();
    ASSERT_TRUE(GetSpeechWindowHooks().openTips);
    GetSpeechWindowHooks().openTips({"news"}, false); // a notice: closing it saves nothing
    ASSERT_NE(CGumpManager::pHead, nullptr);
    EXPECT_STREQ(CGumpManager::pHead->gumpName, "tips gump");
    CGumpManager::ResetForTests();
    ResetSpeechWindowHooks();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

} // namespace
