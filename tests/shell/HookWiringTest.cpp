#include "shell/HookWiring.h"
#include "gump/CGump.h"
#include "gump/CGumpManager.h"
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

TEST(HookWiringTest, StartUpLetsTheGumpManagerOpenTheJournal) {
    CGumpManager::ResetForTests();
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false), nullptr);
    InstallLayerHooks();
    // Even without any gump art loaded the window is made, empty.
    CGump* journal = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->IsTextGump());
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false), journal);
    CGumpManager::ResetForTests();
    ResetPacketHandlersForTests();
    ResetNetHooksForTests();
    ResetRenderHooks();
}

} // namespace
